/*
 * Shows a flat list of watched expressions with value and type, and a line edit above it for new
 * ones. Row n of the tree belongs to m_lines[n], and both are replaced together in SetLines.
 * Adding, changing or removing a line just emits a signal; the list itself follows with the next
 * SetLines.
 */
#include "views/watch_wnd.h"

#include "ui/edit_after_close.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace zandrel {

namespace {
constexpr int kExpression = 0;
constexpr int kValue = 1;
constexpr int kType = 2;
const QColor kChangedBackground(190, 220, 255);

QString Utf8(const std::string& s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}
} // namespace

CWatchWnd::CWatchWnd() {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Beobachten"));
    auto* body = new QWidget(this);
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    m_new = new QLineEdit(body);
    m_new->setPlaceholderText(QStringLiteral("Neuer Ausdruck, mit Enter hinzufügen"));
    layout->addWidget(m_new);
    m_tree = new QTreeWidget(body);
    m_tree->setColumnCount(3);
    m_tree->setHeaderLabels(
        {QStringLiteral("Ausdruck"), QStringLiteral("Wert"), QStringLiteral("Typ")});
    m_tree->setRootIsDecorated(false);
    m_tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tree->header()->setSectionResizeMode(QHeaderView::Interactive);
    m_tree->installEventFilter(this);
    layout->addWidget(m_tree, 1);
    setWidget(body);
    m_edits = new CEditAfterClose(m_tree);

    connect(m_new, &QLineEdit::returnPressed, this, [this] {
        // The text is taken before the field is cleared, and an empty entry is ignored.
        const std::string text = m_new->text().toStdString();
        m_new->clear();
        if (!text.empty()) {
            emit ExpressionAdded(text);
        }
    });
    connect(m_tree, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item, int c) {
        const int row = m_tree->indexOfTopLevelItem(item);
        if (row < 0) {
            return;
        }
        // The item flags cannot tell here, as SetLines makes each row editable for the sake of its
        // expression; whether the value may change is kept in m_lines. A double click on the type
        // counts as one on the value.
        const bool value = c != kExpression && m_lines[static_cast<std::size_t>(row)].editable;
        if (c == kExpression || value) {
            m_edits->Begin();
            m_tree->editItem(item, value ? kValue : kExpression);
        }
    });
    connect(m_tree, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int column) {
        if (!m_filling) {
            OnChanged(m_tree->indexOfTopLevelItem(item), column, item->text(column));
        }
    });
    resize(420, 240);
}

CWatchWnd::~CWatchWnd() = default;

void CWatchWnd::SetLines(const std::vector<VariableNode>& lines) {
    m_filling = true;
    // Kept as a row number, because clear deletes the items; without a current item it is -1.
    const int current = m_tree->indexOfTopLevelItem(m_tree->currentItem());
    m_lines = lines;
    m_tree->clear();
    for (const VariableNode& n : lines) {
        auto* item = new QTreeWidgetItem(m_tree, {Utf8(n.expression), Utf8(n.value), Utf8(n.type)});
        // Item flags hold for the whole row, so the choice between columns is left to the
        // double-click handler.
        item->setFlags(item->flags() | Qt::ItemIsEditable);
        item->setToolTip(kValue, Utf8(n.value));
        if (n.changed) {
            item->setBackground(kValue, kChangedBackground);
        }
    }
    // If the last of five rows was current and four come back, row 4 no longer exists and no row
    // is chosen.
    if (current >= 0 && current < m_tree->topLevelItemCount()) {
        m_tree->setCurrentItem(m_tree->topLevelItem(current));
    }
    for (const int column : {kExpression, kValue, kType}) {
        m_tree->resizeColumnToContents(column);
    }
    m_filling = false;
}

void CWatchWnd::OnChanged(int row, int column, const QString& text) {
    if (row < 0 || static_cast<std::size_t>(row) >= m_lines.size()) {
        return;
    }
    const std::string typed = text.toStdString();
    if (column == kExpression) {
        // An expression is reported by its row, since its text is just what changed; a value is
        // reported by the expression from m_lines. Edits to the type column are ignored.
        m_edits->Take([this, row, typed] { emit ExpressionChanged(row, typed); });
    } else if (column == kValue) {
        m_edits->Take([this, expression = m_lines[static_cast<std::size_t>(row)].expression,
                       typed] { emit ValueEdited(expression, typed); });
    }
}

bool CWatchWnd::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_tree && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
        const int row = m_tree->indexOfTopLevelItem(m_tree->currentItem());
        if (row >= 0) {
            emit ExpressionRemoved(row);
            // Delete is consumed when it removes a line; with no current row it goes on to the
            // base class.
            return true;
        }
    }
    return QMdiSubWindow::eventFilter(watched, event);
}

} // namespace zandrel
