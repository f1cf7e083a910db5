#include "views/status_wnd.h"

#include "dialogs/change_dlg.h"
#include "files/number_text.h"
#include "ui/command_ids.h"
#include "ui/window_messages.h"
#include "views/window_font.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QMdiArea>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>

#include <cstddef>

namespace zandrel {

namespace {
const QColor kBlack(0, 0, 0);
const QColor kRed(255, 0, 0);

// The client area: paints through the window and passes clicks on to it.
class StatusClient : public QWidget {
public:
    StatusClient(CStatusWnd* window) : QWidget(window), m_window(window) {
        setAttribute(Qt::WA_OpaquePaintEvent, false);
        setAutoFillBackground(true);
        QPalette colours = palette();
        colours.setColor(QPalette::Window, Qt::white);
        colours.setColor(QPalette::WindowText, kBlack);
        setPalette(colours);
        setFont(ChildWindowFont());
        setMinimumSize(0, 0);
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        m_window->OnPaint(painter);
    }
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() != Qt::LeftButton) {
            QWidget::mousePressEvent(event);
            return;
        }
        QPointer<QWidget> self(this);
        m_window->OnLButtonDown(event->position().toPoint());
        if (self) {
            QWidget::mousePressEvent(event);
            repaint();
        }
    }

private:
    CStatusWnd* m_window;
};

const QColor kChangedBackground(190, 220, 255);

QString Hex(unsigned value, int digits) {
    return QString::fromStdString(HexText(value, digits));
}

// A line as the display draws it: the end point itself is left out.
void DrawGridLine(QPainter& painter, const GridLine& line) {
    const int x2 = line.m_x2 > line.m_x1 ? line.m_x2 - 1 : line.m_x2;
    const int y2 = line.m_y2 > line.m_y1 ? line.m_y2 - 1 : line.m_y2;
    painter.drawLine(line.m_x1, line.m_y1, x2, y2);
}
} // namespace

CStatusWnd::CStatusWnd() {
    // The title bar too: the window's outer size is fixed, so its client keeps its height.
    setFont(ChildWindowFont());
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Status"));
    m_client = new StatusClient(this);
    setWidget(m_client);
}

CStatusWnd::~CStatusWnd() {
    if (m_shown) {
        emit Closed();
    }
}

bool CStatusWnd::Create(const WndRect& rect, QMdiArea* parent) {
    if (parent == nullptr) {
        return false;
    }
    m_lineHeight = static_cast<std::int16_t>(QFontMetrics(m_client->font()).height());
    m_fields = BuildRegisterFields(m_lineHeight);
    setWindowFlags(Qt::SubWindow | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    parent->addSubWindow(this);
    setGeometry(rect.m_left, rect.m_top, kStatusWndOuterWidth, StatusWndOuterHeight(m_lineHeight));
    show();
    m_shown = true;
    return true;
}

void CStatusWnd::closeEvent(QCloseEvent* event) {
    QMdiSubWindow::closeEvent(event);
    // The window is gone for the main window from here on, even though the object is
    // deleted a moment later.
    if (event->isAccepted() && m_shown) {
        m_shown = false;
        emit Closed();
    }
}

void CStatusWnd::RepaintNow() {
    m_client->repaint();
}

void CStatusWnd::SetFileName(const QString& name) {
    m_fileName = name;
    RepaintNow();
}

void CStatusWnd::SetFileSize(std::int32_t size) {
    m_sizeText = QString::number(size);
    RepaintNow();
}

void CStatusWnd::SetStatusText(const QString& text) {
    m_stateText = text;
    RepaintNow();
}

void CStatusWnd::SetPC(std::uint16_t pc) {
    m_pc = pc;
    m_pcText = Hex(pc, 4);
    RepaintNow();
}

void CStatusWnd::SetRegisters(TargetRegisters registers) {
    m_registers = registers;
    RepaintNow();
}

void CStatusWnd::SetChangedFields(std::bitset<kRegisterFieldCount> changed) {
    m_changed = changed;
    RepaintNow();
}

void CStatusWnd::OnPaint(QPainter& painter) {
    const int h = m_lineHeight;
    const int ascent = painter.fontMetrics().ascent();
    auto text = [&](int x, int y, const QString& s) { painter.drawText(x, y + ascent, s); };

    // Values that the last stop changed lie on a pale blue, apart from the red of the flags.
    for (std::size_t i = 0; i < m_changed.size(); ++i) {
        if (m_changed[i]) {
            const RegisterField& f = m_fields[i];
            painter.fillRect(
                QRect(QPoint(f.m_left + 1, f.m_top + 1), QPoint(f.m_right - 1, f.m_bottom - 1)),
                kChangedBackground);
        }
    }

    painter.setPen(kBlack);
    for (const GridLine& line : StatusGridLines(h)) {
        DrawGridLine(painter, line);
    }

    text(5, 0, QStringLiteral("Datei"));
    text(185, 0, QString::fromUtf8("Größe"));
    text(5, h, m_fileName);
    text(185, h, m_sizeText);
    text(5, 3 * h, m_stateText);
    text(5, 4 * h, QStringLiteral("PC:  ") + m_pcText + QStringLiteral("H"));

    text(10, 6 * h, QStringLiteral("A"));
    text(40, 6 * h, QStringLiteral("B"));
    text(65, 6 * h, QStringLiteral("SP"));
    text(95, 6 * h, QStringLiteral("DPTR"));
    text(155, 6 * h, QStringLiteral("PSW"));
    text(5, 7 * h, Hex(m_registers.m_a, 2));
    text(35, 7 * h, Hex(m_registers.m_b, 2));
    text(65, 7 * h, Hex(m_registers.m_sp, 2));
    text(95, 7 * h, Hex(m_registers.m_dptr, 4));
    text(155, 7 * h, Hex(m_registers.m_psw, 2));

    for (int n = 0; n < 8; ++n) {
        text(5 + 30 * n, 9 * h, QStringLiteral("R%1").arg(n));
        text(5 + 30 * n, 10 * h, Hex(m_registers.m_r[static_cast<std::size_t>(n)], 2));
    }
    for (int bit = 7; bit >= 0; --bit) {
        text(220 - 30 * bit, 12 * h, QString::number(bit));
    }

    struct Flag {
        const char* m_name;
        int m_x;
    };
    static constexpr Flag kFlags[8] = {{"CY", 5},    {"AC", 35},  {"F0", 65},   {"RS1", 91},
                                       {"RS0", 121}, {"OV", 155}, {"---", 185}, {"P", 220}};
    const QPen before = painter.pen();
    for (int i = 0; i < 8; ++i) {
        const bool set = (m_registers.m_psw & (0x80 >> i)) != 0;
        painter.setPen(set ? kRed : kBlack);
        text(kFlags[i].m_x, 13 * h, QString::fromLatin1(kFlags[i].m_name));
    }
    painter.setPen(before);
}

void CStatusWnd::OnLButtonDown(const QPoint& point) {
    const int index = HitTestRegisterFields(m_fields, point.x(), point.y());
    if (index >= 0) {
        EditField(index);
    }
}

void CStatusWnd::EditField(int index) {
    std::uint8_t* byte = nullptr;
    std::uint16_t* word = nullptr;
    switch (index) {
    case kFieldA:
        byte = &m_registers.m_a;
        break;
    case kFieldB:
        byte = &m_registers.m_b;
        break;
    case kFieldSp:
        byte = &m_registers.m_sp;
        break;
    case kFieldDptr:
        word = &m_registers.m_dptr;
        break;
    case kFieldPsw:
        byte = &m_registers.m_psw;
        break;
    case kFieldPc:
        word = &m_pc;
        break;
    default:
        byte = &m_registers.m_r[static_cast<std::size_t>(index - kFieldR0)];
        break;
    }

    CChangeDlg dialog(nullptr);
    if (word != nullptr) {
        dialog.SetWord(*word);
    } else {
        dialog.SetByte(*byte);
    }
    QPointer<CStatusWnd> self(this);
    const int result = dialog.DoModal();
    if (!self || result != IDOK) {
        return;
    }
    if (word != nullptr) {
        std::uint16_t value = 0;
        dialog.GetWord(value);
        if (!self) {
            return;
        }
        if (index == kFieldPc) {
            SetPC(value);
        } else {
            *word = value;
        }
    } else {
        std::uint8_t value = 0;
        dialog.GetByte(value);
        if (!self) {
            return;
        }
        *byte = value;
    }
    if (index == kFieldPsw) {
        emit PswChanged();
    } else {
        emit RegistersChanged();
    }
}

} // namespace zandrel
