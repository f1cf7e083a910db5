#include "views/source_wnd.h"

#include "ui/code_font.h"

#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QStyle>
#include <QTextBlock>

#include <algorithm>
#include <filesystem>

namespace zandrel {

namespace {

// The PC line's background: a pale yellow, apart from the red of the flags.
const QColor kPcBackground(255, 244, 170);
const QColor kPcArrow(200, 140, 0);
const QColor kBreakpoint(190, 0, 0);
const QColor kUnplanted(160, 160, 160);

} // namespace

// The text with the geometry of its lines open to the margin.
class CSourceWnd::Editor : public QPlainTextEdit {
public:
    using QPlainTextEdit::QPlainTextEdit;
    QRectF LineRect(const QTextBlock& b) const {
        return blockBoundingGeometry(b).translated(contentOffset());
    }
    QTextBlock FirstVisible() const { return firstVisibleBlock(); }
    void SetLeftMargin(int width) { setViewportMargins(width, 0, 0, 0); }
};

class CSourceWnd::Margin : public QWidget {
public:
    explicit Margin(CSourceWnd* owner) : QWidget(owner->m_editor), m_owner(owner) {}

protected:
    void paintEvent(QPaintEvent* event) override { m_owner->PaintMargin(event); }
    void mousePressEvent(QMouseEvent* event) override {
        const int line = m_owner->LineAtY(event->position().toPoint().y());
        if (line > 0 && event->button() == Qt::LeftButton) {
            emit m_owner->BreakpointToggleRequested(line);
        }
    }

private:
    CSourceWnd* m_owner;
};

CSourceWnd::CSourceWnd() {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle("Quelltext");
    m_editor = new Editor(this);
    m_editor->setReadOnly(true);
    m_editor->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_editor->setFont(CodeFont());
    m_editor->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setWidget(m_editor);
    m_margin = new Margin(this);
    m_editor->installEventFilter(this);
    connect(m_editor, &QPlainTextEdit::updateRequest, this, [this](const QRect& rect, int dy) {
        if (dy != 0) {
            m_margin->scroll(0, dy);
        } else {
            m_margin->update(0, rect.y(), m_margin->width(), rect.height());
        }
    });
    connect(m_editor, &QPlainTextEdit::blockCountChanged, this, [this] { UpdateMarginWidth(); });
    m_editor->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_editor, &QPlainTextEdit::customContextMenuRequested, this, [this](const QPoint& at) {
        QMenu* menu = MakeContextMenu(at);
        menu->exec(m_editor->viewport()->mapToGlobal(at));
        delete menu;
    });
    UpdateMarginWidth();
    FitColumns(kDefaultColumns);
}

void CSourceWnd::FitColumns(int columns) {
    // The code font follows the desktop's size: so does the window, as the disassembly does.
    const QFontMetrics fm(m_editor->font());
    const int frame = 2 * m_editor->frameWidth() +
                      2 * style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, this) +
                      m_editor->document()->documentMargin() * 2 + 8;
    const int scrollBar = m_editor->verticalScrollBar()->sizeHint().width();
    resize(m_margin->width() + TextWidth(fm, columns) + scrollBar + static_cast<int>(frame),
           fm.lineSpacing() * kDefaultLines + 60);
}

CSourceWnd::~CSourceWnd() = default;

QPlainTextEdit* CSourceWnd::TextEdit() const {
    return m_editor;
}

void CSourceWnd::SetSource(const std::string& path, const std::vector<std::string>& lines) {
    m_path = path;
    m_editor->setLineWrapMode(QPlainTextEdit::NoWrap);
    QString text;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) {
            text += '\n';
        }
        text += QString::fromUtf8(lines[i].data(), static_cast<qsizetype>(lines[i].size()));
    }
    m_editor->setPlainText(text);
    if (!m_fitted) {
        // The first source sets the width once; later files keep what the user made of it.
        std::size_t longest = 0;
        for (const QString& line : m_editor->toPlainText().split(QLatin1Char('\n'))) {
            longest = std::max(longest, static_cast<std::size_t>(line.size()));
        }
        UpdateMarginWidth();
        FitColumns(std::clamp(static_cast<int>(longest) + 1, kDefaultColumns, kMaxColumns));
        m_fitted = true;
    }
    setWindowTitle("Quelltext - " +
                   QString::fromStdString(std::filesystem::path(path).filename().string()));
    Highlight();
}

void CSourceWnd::SetMessage(const std::string& utf8) {
    m_path.clear();
    m_pcLine = 0;
    // A note wraps to the window; source lines never do.
    m_editor->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    m_editor->setPlainText(QString::fromStdString(utf8));
    setWindowTitle("Quelltext");
    Highlight();
}

int CSourceWnd::LineCount() const {
    return m_path.empty() ? 0 : m_editor->blockCount();
}

void CSourceWnd::SetPcLine(int line) {
    m_pcLine = line >= 1 && line <= LineCount() ? line : 0;
    Highlight();
    if (m_pcLine > 0) {
        QTextCursor cursor(m_editor->document()->findBlockByNumber(m_pcLine - 1));
        m_editor->setTextCursor(cursor);
        m_editor->centerCursor();
    }
    m_margin->update();
}

void CSourceWnd::SetBreakpointLines(const std::set<int>& lines) {
    m_breakpoints = lines;
    m_margin->update();
}

void CSourceWnd::SetUnplantedBreakpointLines(const std::set<int>& lines) {
    m_unplanted = lines;
    m_margin->update();
}

void CSourceWnd::Highlight() {
    QList<QTextEdit::ExtraSelection> selections;
    if (m_pcLine > 0) {
        QTextEdit::ExtraSelection s;
        s.format.setBackground(kPcBackground);
        s.format.setProperty(QTextFormat::FullWidthSelection, true);
        s.cursor = QTextCursor(m_editor->document()->findBlockByNumber(m_pcLine - 1));
        selections.append(s);
    }
    m_editor->setExtraSelections(selections);
}

void CSourceWnd::UpdateMarginWidth() {
    const int digits = QString::number(std::max(1, m_editor->blockCount())).size();
    const QFontMetrics fm(m_editor->font());
    const int width = fm.horizontalAdvance('9') * (digits + 1) + fm.height() + 6;
    m_editor->SetLeftMargin(width);
    const QRect cr = m_editor->contentsRect();
    m_margin->setGeometry(cr.left(), cr.top(), width, cr.height());
}

bool CSourceWnd::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_editor && event->type() == QEvent::Resize) {
        UpdateMarginWidth();
    }
    return QMdiSubWindow::eventFilter(watched, event);
}

void CSourceWnd::ShowLine(int line) {
    const QTextBlock b = m_editor->document()->findBlockByNumber(line - 1);
    if (b.isValid()) {
        m_editor->setTextCursor(QTextCursor(b));
        m_editor->centerCursor();
    }
}

QMenu* CSourceWnd::MakeContextMenu(const QPoint& point) {
    QTextCursor at = m_editor->cursorForPosition(point);
    const int line = m_path.empty() ? 0 : at.blockNumber() + 1;
    QString watched = m_editor->textCursor().selectedText().trimmed();
    if (watched.isEmpty()) {
        at.select(QTextCursor::WordUnderCursor);
        watched = at.selectedText().trimmed();
    }
    auto* menu = new QMenu(this);
    const bool onLine = line > 0;
    menu->addAction(QStringLiteral("Breakpoint ein/aus"), this,
                    [this, line] { emit BreakpointToggleRequested(line); })
        ->setEnabled(onLine);
    menu->addAction(QStringLiteral("Bedingung..."), this,
                    [this, line] { emit ConditionRequested(line); })
        ->setEnabled(onLine && m_breakpoints.count(line) > 0);
    menu->addAction(QStringLiteral("Bis hierher ausführen"), this,
                    [this, line] { emit RunToLineRequested(line); })
        ->setEnabled(onLine);
    menu->addAction(QStringLiteral("Zum PC"), this, [this] { ShowLine(m_pcLine); })
        ->setEnabled(m_pcLine > 0);
    menu->addSeparator();
    menu->addAction(QStringLiteral("Im Disassembler zeigen"), this,
                    [this, line] { emit DisassemblyRequested(line); })
        ->setEnabled(onLine);
    const QString watchText = watched.isEmpty()
                                  ? QStringLiteral("Beobachten")
                                  : QStringLiteral("Beobachten: %1").arg(watched.left(40));
    menu->addAction(watchText, this,
                    [this, watched] { emit WatchRequested(watched.toStdString()); })
        ->setEnabled(!watched.isEmpty());
    menu->addAction(QStringLiteral("Kopieren"), this, [this, line] {
        QString selected = m_editor->textCursor().selectedText();
        QApplication::clipboard()->setText(
            !selected.isEmpty() ? selected.replace(QChar::ParagraphSeparator, QLatin1Char('\n'))
                                : m_editor->document()->findBlockByNumber(line - 1).text());
    });
    return menu;
}

int CSourceWnd::LineAtY(int y) const {
    if (m_path.empty()) {
        return 0;
    }
    for (QTextBlock b = m_editor->document()->firstBlock(); b.isValid(); b = b.next()) {
        const QRectF r = m_editor->LineRect(b);
        if (y >= r.top() && y < r.bottom()) {
            return b.blockNumber() + 1;
        }
    }
    return 0;
}

bool CSourceWnd::IsLineVisible(int line) const {
    const QTextBlock b = m_editor->document()->findBlockByNumber(line - 1);
    if (!b.isValid()) {
        return false;
    }
    const QRectF r = m_editor->LineRect(b);
    return r.top() >= 0 && r.bottom() <= m_editor->viewport()->height();
}

void CSourceWnd::PaintMargin(QPaintEvent* event) {
    QPainter p(m_margin);
    p.fillRect(event->rect(), palette().color(QPalette::Window));
    if (m_path.empty()) {
        return;
    }
    const QFontMetrics fm(m_editor->font());
    p.setFont(m_editor->font());
    const int mark = fm.height() - 4;
    QTextBlock b = m_editor->FirstVisible();
    while (b.isValid()) {
        const QRectF r = m_editor->LineRect(b);
        if (r.top() > event->rect().bottom()) {
            break;
        }
        const int line = b.blockNumber() + 1;
        const int top = static_cast<int>(r.top());
        if (m_breakpoints.count(line) != 0 || m_unplanted.count(line) != 0) {
            p.setPen(Qt::NoPen);
            p.setBrush(m_breakpoints.count(line) != 0 ? kBreakpoint : kUnplanted);
            p.drawEllipse(2, top + 2, mark, mark);
        }
        if (line == m_pcLine) {
            p.setPen(Qt::NoPen);
            p.setBrush(kPcArrow);
            const QPoint arrow[] = {
                {4, top + 3}, {4 + mark - 2, top + 2 + mark / 2}, {4, top + mark + 1}};
            p.drawPolygon(arrow, 3);
        }
        p.setPen(palette().color(QPalette::WindowText));
        p.drawText(QRect(mark + 4, top, m_margin->width() - mark - 8, fm.height()),
                   Qt::AlignRight | Qt::AlignVCenter, QString::number(line));
        b = b.next();
    }
}

} // namespace zandrel
