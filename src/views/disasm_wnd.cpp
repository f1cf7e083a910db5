#include "views/disasm_wnd.h"

#include "ui/code_font.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QEvent>
#include <QFontMetrics>
#include <QGridLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

namespace zandrel {

namespace {

// Marks of their own, apart from the red of the flags: the PC line pale yellow with an amber
// arrow, breakpoints a dark purple dot, the selected line a pale blue.
const QColor kPcBackground(255, 244, 170);
const QColor kPcArrow(200, 140, 0);
const QColor kBreakpoint(120, 30, 120);
const QColor kSelected(205, 225, 250);
const QColor kLabel(0, 90, 0);
const QColor kBytes(110, 110, 110);

QString Hex4(std::uint16_t value) {
    return QStringLiteral("%1").arg(value, 4, 16, QLatin1Char('0')).toUpper();
}

} // namespace

CDisasmWnd::CDisasmWnd() {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Disassembler"));
    auto* body = new QWidget(this);
    auto* layout = new QGridLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_client = new QWidget(body);
    m_client->setFont(CodeFont());
    m_client->setAutoFillBackground(true);
    QPalette palette = m_client->palette();
    palette.setColor(QPalette::Window, Qt::white);
    m_client->setPalette(palette);
    m_client->installEventFilter(this);
    m_client->setFocusPolicy(Qt::StrongFocus);
    m_scrollBar = new QScrollBar(Qt::Vertical, body);
    m_scrollBar->setRange(0, 0xFFFF);
    m_scrollBar->setSingleStep(1);
    m_scrollBar->setPageStep(32);
    // Where the window is narrower than its lines (a large desktop font), they scroll sideways.
    m_hScrollBar = new QScrollBar(Qt::Horizontal, body);
    m_hScrollBar->hide();
    connect(m_hScrollBar, &QScrollBar::valueChanged, m_client, [this] { m_client->update(); });
    layout->addWidget(m_client, 0, 0);
    layout->addWidget(m_scrollBar, 0, 1);
    layout->addWidget(m_hScrollBar, 1, 0);
    setWidget(body);
    m_lineHeight = QFontMetrics(m_client->font()).height() + 2;
    // The marks' column grows with the line, so neither dot nor arrow reaches the address.
    m_margin = m_lineHeight + 4;
    connect(m_scrollBar, &QScrollBar::actionTriggered, this, [this](int action) {
        switch (action) {
        case QAbstractSlider::SliderSingleStepAdd:
            emit ScrollRequested(1);
            break;
        case QAbstractSlider::SliderSingleStepSub:
            emit ScrollRequested(-1);
            break;
        case QAbstractSlider::SliderPageStepAdd:
            emit ScrollRequested(std::max(1, VisibleLines() - 1));
            break;
        case QAbstractSlider::SliderPageStepSub:
            emit ScrollRequested(-std::max(1, VisibleLines() - 1));
            break;
        default:
            break;
        }
    });
    connect(m_scrollBar, &QScrollBar::sliderReleased, this,
            [this] { emit TopRequested(static_cast<std::uint16_t>(m_scrollBar->value())); });
    // Wide enough for an address, three bytes, a label and an instruction with two names.
    const QFontMetrics metrics(m_client->font());
    resize(m_margin + TextWidth(metrics, 6 + 10 + 13 + 30) + m_scrollBar->sizeHint().width() + 16,
           m_lineHeight * 20 + 40);
}

CDisasmWnd::~CDisasmWnd() = default;

void CDisasmWnd::SetLines(std::vector<DisasmLine> lines) {
    m_lines = std::move(lines);
    m_message.clear();
    if (!m_lines.empty()) {
        m_top = m_lines.front().m_address;
    }
    m_settingScroll = true;
    m_scrollBar->setValue(m_top);
    m_settingScroll = false;
    UpdateHorizontalBar();
    m_client->repaint();
}

int CDisasmWnd::TextColumn(const QFontMetrics& metrics) const {
    return m_margin + metrics.horizontalAdvance(QStringLiteral("0000  00 00 00  0123456789ab "));
}

int CDisasmWnd::ContentWidth() const {
    const QFontMetrics metrics(m_client->font());
    int text = 0;
    for (const DisasmLine& line : m_lines) {
        text = std::max(text, metrics.horizontalAdvance(QString::fromStdString(line.m_text)));
    }
    if (!m_message.isEmpty()) {
        return m_margin + metrics.horizontalAdvance(m_message) + 4;
    }
    return TextColumn(metrics) + text + 4;
}

void CDisasmWnd::UpdateHorizontalBar() {
    const int hidden = ContentWidth() - m_client->width();
    m_hScrollBar->setRange(0, std::max(0, hidden));
    m_hScrollBar->setPageStep(std::max(1, m_client->width() - m_margin));
    m_hScrollBar->setSingleStep(QFontMetrics(m_client->font()).averageCharWidth());
    m_hScrollBar->setVisible(hidden > 0);
}

void CDisasmWnd::SetPc(std::optional<std::uint16_t> pc) {
    m_pc = pc;
    m_client->repaint();
}

void CDisasmWnd::SetBreakpoints(std::set<std::uint16_t> addresses) {
    m_breakpoints = std::move(addresses);
    m_client->repaint();
}

void CDisasmWnd::SetMessage(const QString& text) {
    m_message = text;
    UpdateHorizontalBar();
    m_client->repaint();
}

int CDisasmWnd::VisibleLines() const {
    return std::max(1, m_client->height() / m_lineHeight);
}

bool CDisasmWnd::Shows(std::uint16_t address) const {
    const int visible = VisibleLines();
    for (std::size_t i = 0; i < m_lines.size() && static_cast<int>(i) < visible; ++i) {
        if (m_lines[i].m_address == address) {
            return true;
        }
    }
    return false;
}

int CDisasmWnd::LineAt(const QPoint& point) const {
    const int line = point.y() / m_lineHeight;
    return point.y() >= 0 && line < static_cast<int>(m_lines.size()) ? line : -1;
}

void CDisasmWnd::OnLButtonDown(const QPoint& point) {
    const int line = LineAt(point);
    if (line >= 0) {
        m_selected = m_lines[static_cast<std::size_t>(line)].m_address;
        m_client->repaint();
        emit LineSelected();
    }
}

void CDisasmWnd::OnLButtonDblClk(const QPoint& point) {
    const int line = LineAt(point);
    if (line >= 0) {
        emit BreakpointToggleRequested(m_lines[static_cast<std::size_t>(line)].m_address);
    }
}

void CDisasmWnd::Select(std::size_t index) {
    m_selected = m_lines[index].m_address;
    m_client->repaint();
    emit LineSelected();
}

QString CDisasmWnd::SelectedText() const {
    for (const DisasmLine& line : m_lines) {
        if (m_selected && line.m_address == *m_selected) {
            QString text = Hex4(line.m_address) + QStringLiteral("  ") +
                           QString::fromStdString(line.m_bytes).leftJustified(10);
            if (!line.m_label.empty()) {
                text += QString::fromStdString(line.m_label) + QStringLiteral(": ");
            }
            return text + QString::fromStdString(line.m_text);
        }
    }
    return {};
}

QMenu* CDisasmWnd::MakeContextMenu(const QPoint& point) {
    const int line = LineAt(point);
    if (line >= 0) {
        Select(static_cast<std::size_t>(line));
    }
    auto* menu = new QMenu(this);
    const bool onLine = line >= 0;
    const std::uint16_t address = onLine ? m_lines[static_cast<std::size_t>(line)].m_address : 0;
    menu->addAction(QStringLiteral("Breakpoint ein/aus"), this,
                    [this, address] { emit BreakpointToggleRequested(address); })
        ->setEnabled(onLine);
    menu->addAction(QStringLiteral("Bedingung..."), this,
                    [this, address] { emit ConditionRequested(address); })
        ->setEnabled(onLine && m_breakpoints.count(address) > 0);
    menu->addAction(QStringLiteral("Bis hierher ausführen"), this,
                    [this] { emit RunToCursorRequested(); })
        ->setEnabled(onLine);
    menu->addAction(QStringLiteral("Zum PC"), this, [this] { emit PcRequested(); });
    menu->addAction(QStringLiteral("Gehe zu Adresse..."), this, [this] { emit GoToRequested(); });
    menu->addSeparator();
    menu->addAction(QStringLiteral("Im Quelltext zeigen"), this,
                    [this, address] { emit SourceRequested(address); })
        ->setEnabled(onLine);
    menu->addAction(QStringLiteral("Kopieren"), this,
                    [this] { QApplication::clipboard()->setText(SelectedText()); })
        ->setEnabled(onLine);
    return menu;
}

void CDisasmWnd::OnKey(int key) {
    std::size_t index = m_lines.size();
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
        if (m_selected && m_lines[i].m_address == *m_selected) {
            index = i;
        }
    }
    const auto visible = static_cast<std::size_t>(VisibleLines());
    switch (key) {
    case Qt::Key_Down:
        if (index + 1 < std::min(m_lines.size(), visible)) {
            Select(index + 1);
        } else if (index < m_lines.size()) {
            // At the bottom the window moves on and the selection with it.
            emit ScrollRequested(1);
            if (!m_lines.empty()) {
                Select(std::min(index, m_lines.size() - 1));
            }
        } else if (!m_lines.empty()) {
            Select(0);
        }
        break;
    case Qt::Key_Up:
        if (index < m_lines.size() && index > 0) {
            Select(index - 1);
        } else if (index == 0) {
            emit ScrollRequested(-1);
            Select(0);
        } else if (!m_lines.empty()) {
            Select(0);
        }
        break;
    case Qt::Key_PageDown:
        emit ScrollRequested(std::max(1, VisibleLines() - 1));
        break;
    case Qt::Key_PageUp:
        emit ScrollRequested(-std::max(1, VisibleLines() - 1));
        break;
    case Qt::Key_Home:
        emit TopRequested(0x0000);
        break;
    case Qt::Key_End:
        // Every instruction has a byte at least: the last lines fit from there.
        emit TopRequested(static_cast<std::uint16_t>(0x10000 - VisibleLines()));
        break;
    default:
        break;
    }
}

void CDisasmWnd::ScrollLines(int lines) {
    emit ScrollRequested(lines);
}

bool CDisasmWnd::eventFilter(QObject* watched, QEvent* event) {
    if (watched != m_client) {
        return QMdiSubWindow::eventFilter(watched, event);
    }
    switch (event->type()) {
    case QEvent::Paint: {
        QPainter painter(m_client);
        Paint(painter);
        return true;
    }
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton) {
            OnLButtonDown(mouse->position().toPoint());
        }
        return true;
    }
    case QEvent::MouseButtonDblClick: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton) {
            OnLButtonDblClk(mouse->position().toPoint());
        }
        return true;
    }
    case QEvent::Wheel: {
        const int steps = static_cast<QWheelEvent*>(event)->angleDelta().y() / 40;
        if (steps != 0) {
            ScrollLines(-steps);
        }
        return true;
    }
    case QEvent::Resize:
        UpdateHorizontalBar();
        emit LinesWanted();
        return false;
    case QEvent::ContextMenu: {
        QMenu* menu = MakeContextMenu(static_cast<QContextMenuEvent*>(event)->pos());
        menu->exec(static_cast<QContextMenuEvent*>(event)->globalPos());
        delete menu;
        return true;
    }
    case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_PageUp ||
            key == Qt::Key_PageDown || key == Qt::Key_Home || key == Qt::Key_End) {
            OnKey(key);
            return true;
        }
        return false;
    }
    default:
        return false;
    }
}

void CDisasmWnd::Paint(QPainter& painter) {
    painter.fillRect(m_client->rect(), Qt::white);
    const QFontMetrics metrics(m_client->font());
    const int shift = m_hScrollBar->value();
    if (!m_message.isEmpty()) {
        painter.setPen(Qt::black);
        painter.drawText(m_margin - shift, metrics.ascent() + 1, m_message);
        return;
    }
    const int addressX = m_margin - shift;
    const int bytesX = addressX + metrics.horizontalAdvance(QStringLiteral("0000  "));
    const int labelX = bytesX + metrics.horizontalAdvance(QStringLiteral("00 00 00  "));
    const int textX = TextColumn(metrics) - shift;
    const int width = m_client->width();
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
        const DisasmLine& line = m_lines[i];
        const int y = static_cast<int>(i) * m_lineHeight;
        if (y > m_client->height()) {
            break;
        }
        const bool pc = m_pc && *m_pc == line.m_address;
        if (pc) {
            painter.fillRect(0, y, width, m_lineHeight, kPcBackground);
        } else if (m_selected && *m_selected == line.m_address) {
            painter.fillRect(0, y, width, m_lineHeight, kSelected);
        }
        if (m_breakpoints.count(line.m_address) != 0) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(kBreakpoint);
            const int d = m_lineHeight - 6;
            painter.drawEllipse(3, y + 3, d, d);
            painter.setBrush(Qt::NoBrush);
        }
        if (pc) {
            painter.setPen(QPen(kPcArrow, 2));
            const int mid = y + m_lineHeight / 2;
            painter.drawLine(4, mid, m_margin - 4, mid);
            painter.drawLine(m_margin - 8, mid - 4, m_margin - 4, mid);
            painter.drawLine(m_margin - 8, mid + 4, m_margin - 4, mid);
        }
        const int base = y + 1 + metrics.ascent();
        // The marks' column stays; the text scrolls under it.
        painter.setClipRect(m_margin, y, width - m_margin, m_lineHeight);
        painter.setPen(Qt::black);
        painter.drawText(addressX, base, Hex4(line.m_address));
        painter.setPen(kBytes);
        painter.drawText(bytesX, base, QString::fromStdString(line.m_bytes));
        if (!line.m_label.empty()) {
            painter.setPen(kLabel);
            painter.drawText(labelX, base,
                             metrics.elidedText(QString::fromStdString(line.m_label) + ':',
                                                Qt::ElideRight, textX - labelX - 4));
        }
        painter.setPen(Qt::black);
        painter.drawText(textX, base, QString::fromStdString(line.m_text));
        painter.setClipping(false);
    }
}

} // namespace zandrel
