#include "views/variables_wnd.h"

#include "ui/code_font.h"
#include "ui/edit_after_close.h"

#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <functional>
#include <set>

namespace zandrel {

namespace {

constexpr int kName = 0;
constexpr int kValue = 1;
constexpr int kType = 2;
constexpr int kExpression = Qt::UserRole;
constexpr int kLoaded = Qt::UserRole + 1;
// A value that differs from the previous stop lies on a pale blue, as in the other windows.
const QColor kChangedBackground(190, 220, 255);

QString Utf8(const std::string& s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

std::string ExpressionOf(const QTreeWidgetItem* item) {
    return item->data(kName, kExpression).toString().toStdString();
}

} // namespace

CVariablesWnd::CVariablesWnd() {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle("Variablen");
    auto* body = new QWidget(this);
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // A note (no debug information) wraps to the window's width instead of being cut.
    m_note = new QLabel(body);
    m_note->setWordWrap(true);
    m_note->setTextFormat(Qt::PlainText);
    m_note->setMargin(4);
    m_note->hide();
    layout->addWidget(m_note);
    m_tree = new QTreeWidget(body);
    layout->addWidget(m_tree);
    m_tree->setColumnCount(3);
    m_tree->setHeaderLabels({"Name", "Wert", "Typ"});
    // Only the value column is edited, by a double click on it.
    m_tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tree->header()->setSectionResizeMode(QHeaderView::Interactive);
    // Columns take their texts' width; the tree scrolls sideways where the window is smaller.
    m_tree->header()->setStretchLastSection(false);
    m_locals = new QTreeWidgetItem(m_tree, {"Lokale Variablen"});
    m_globals = new QTreeWidgetItem(m_tree, {"Globale Variablen"});
    m_locals->setExpanded(true);
    m_globals->setExpanded(true);
    setWidget(body);
    connect(m_tree, &QTreeWidget::itemExpanded, this, &CVariablesWnd::OnExpanded);
    connect(m_tree, &QTreeWidget::itemChanged, this, &CVariablesWnd::OnChanged);
    m_edits = new CEditAfterClose(m_tree);
    connect(m_tree, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item, int) {
        if ((item->flags() & Qt::ItemIsEditable) != 0) {
            m_edits->Begin();
            m_tree->editItem(item, kValue);
        }
    });
    m_tree->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_tree, &QTreeWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        QMenu* menu = MakeContextMenu(at);
        menu->exec(m_tree->viewport()->mapToGlobal(at));
        delete menu;
    });
    const QFontMetrics metrics(m_tree->font());
    resize(TextWidth(metrics, 60), metrics.height() * 20);
}

QMenu* CVariablesWnd::MakeContextMenu(const QPoint& point) {
    QTreeWidgetItem* item = m_tree->itemAt(point);
    const bool onVariable = item != nullptr && item != m_locals && item != m_globals;
    auto* menu = new QMenu(this);
    const std::string expression = onVariable ? ExpressionOf(item) : std::string();
    const std::string name = onVariable ? item->text(kName).toStdString() : std::string();
    menu->addAction(QStringLiteral("Datenbreakpoint..."), this,
                    [this, expression, name] { emit DataBreakpointRequested(expression, name); })
        ->setEnabled(onVariable && m_dataBreakpoints);
    return menu;
}

CVariablesWnd::~CVariablesWnd() = default;

void CVariablesWnd::Fill(QTreeWidgetItem* parent, const std::vector<VariableNode>& nodes) {
    m_filling = true;
    qDeleteAll(parent->takeChildren());
    for (const VariableNode& n : nodes) {
        auto* item = new QTreeWidgetItem(parent, {Utf8(n.name), Utf8(n.value), Utf8(n.type)});
        item->setData(kName, kExpression, Utf8(n.expression));
        Qt::ItemFlags flags = item->flags();
        item->setFlags(n.editable ? flags | Qt::ItemIsEditable : flags & ~Qt::ItemIsEditable);
        if (n.expandable) {
            item->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
        }
        if (n.changed) {
            item->setBackground(kValue, kChangedBackground);
        }
    }
    parent->setData(kName, kLoaded, true);
    m_filling = false;
}

void CVariablesWnd::SetVariables(const std::vector<VariableNode>& locals,
                                 const std::vector<VariableNode>& globals) {
    // What was open stays open: collected before, asked for again after.
    std::vector<std::string> open;
    std::function<void(QTreeWidgetItem*)> collect = [&](QTreeWidgetItem* item) {
        for (int i = 0; i < item->childCount(); ++i) {
            QTreeWidgetItem* c = item->child(i);
            if (c->isExpanded()) {
                open.push_back(ExpressionOf(c));
                collect(c);
            }
        }
    };
    collect(m_locals);
    collect(m_globals);
    // The chosen line stays chosen across the rebuild.
    QTreeWidgetItem* current = m_tree->currentItem();
    const bool onVariable = current != nullptr && current != m_locals && current != m_globals;
    const std::string chosen = onVariable ? ExpressionOf(current) : std::string();
    m_note->hide();
    Fill(m_locals, locals);
    Fill(m_globals, globals);
    FitColumns();
    for (const std::string& e : open) {
        if (QTreeWidgetItem* item = Find(e)) {
            item->setExpanded(true);
        }
    }
    if (onVariable) {
        if (QTreeWidgetItem* item = Find(chosen)) {
            m_tree->setCurrentItem(item, kValue);
        }
    }
}

void CVariablesWnd::SetChildren(const std::string& expression,
                                const std::vector<VariableNode>& children) {
    if (QTreeWidgetItem* item = Find(expression)) {
        Fill(item, children);
        FitColumns();
    }
}

void CVariablesWnd::FitColumns() {
    for (const int column : {kName, kValue, kType}) {
        m_tree->resizeColumnToContents(column);
    }
}

void CVariablesWnd::SetMessage(const std::string& utf8) {
    Fill(m_locals, {});
    Fill(m_globals, {});
    m_noteText = Utf8(utf8);
    // A label wraps only between words: a long path or file name may also break after each
    // slash, dot, underscore or hyphen, so that it never widens the window past the screen.
    QString shown;
    for (const QChar c : m_noteText) {
        shown += c;
        if (c == QLatin1Char('/') || c == QLatin1Char('.') || c == QLatin1Char('_') ||
            c == QLatin1Char('-')) {
            shown += QChar(0x200B);
        }
    }
    m_note->setText(shown);
    m_note->show();
}

QString CVariablesWnd::Note() const {
    return m_note->isHidden() ? QString() : m_noteText;
}

QTreeWidgetItem* CVariablesWnd::Find(const std::string& expression) const {
    std::function<QTreeWidgetItem*(QTreeWidgetItem*)> search =
        [&](QTreeWidgetItem* item) -> QTreeWidgetItem* {
        for (int i = 0; i < item->childCount(); ++i) {
            QTreeWidgetItem* c = item->child(i);
            if (ExpressionOf(c) == expression) {
                return c;
            }
            if (QTreeWidgetItem* found = search(c)) {
                return found;
            }
        }
        return nullptr;
    };
    QTreeWidgetItem* found = search(m_locals);
    return found != nullptr ? found : search(m_globals);
}

void CVariablesWnd::OnExpanded(QTreeWidgetItem* item) {
    if (item == m_locals || item == m_globals || m_filling) {
        return;
    }
    emit ChildrenRequested(ExpressionOf(item));
}

void CVariablesWnd::OnChanged(QTreeWidgetItem* item, int column) {
    if (m_filling || column != kValue || item == m_locals || item == m_globals) {
        return;
    }
    m_edits->Take([this, expression = ExpressionOf(item), text = item->text(kValue).toStdString()] {
        emit ValueEdited(expression, text);
    });
}

} // namespace zandrel
