#include "views/download_wnd.h"

#include "views/window_font.h"

#include <QMdiArea>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <limits>

namespace zandrel {

namespace {
constexpr int kBarLeft = 20;
constexpr int kBarTop = 70;
constexpr int kBarRight = 180;
constexpr int kBarBottom = 90;
constexpr int kBarWidth = kBarRight - kBarLeft;

class DownloadClient : public QWidget {
public:
    explicit DownloadClient(CDownloadWnd* window) : QWidget(window), m_window(window) {
        setAutoFillBackground(true);
        QPalette colours = palette();
        colours.setColor(QPalette::Window, Qt::white);
        colours.setColor(QPalette::WindowText, Qt::black);
        setPalette(colours);
        setFont(ChildWindowFont());
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        m_window->OnPaint(painter);
    }

private:
    CDownloadWnd* m_window;
};

// A rectangle as the display draws one: a one-pixel border in the pen's colour inside the
// edges (right and bottom exclusive), the inside in the brush's colour.
void DrawFrameRect(QPainter& painter, int left, int top, int right, int bottom, const QColor& pen,
                   const QColor& brush) {
    if (right <= left || bottom <= top) {
        return;
    }
    painter.fillRect(left, top, right - left, bottom - top, pen);
    if (right - left > 2 && bottom - top > 2) {
        painter.fillRect(left + 1, top + 1, right - left - 2, bottom - top - 2, brush);
    }
}

std::int32_t Clamp32(std::uint32_t value) {
    return static_cast<std::int32_t>(
        std::min<std::uint32_t>(value, std::numeric_limits<std::int32_t>::max()));
}
} // namespace

CDownloadWnd::CDownloadWnd() {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Download"));
    // The title bar too: the window's outer size is fixed, so its client keeps its height.
    setFont(ChildWindowFont());
    m_client = new DownloadClient(this);
    setWidget(m_client);
}

CDownloadWnd::~CDownloadWnd() = default;

bool CDownloadWnd::Create(QMdiArea* client, int left, int top, int right, int bottom) {
    if (client == nullptr) {
        return false;
    }
    // A caption with the close box only: no sizing border, no minimise or maximise box.
    setWindowFlags(Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    client->addSubWindow(this);
    setGeometry(left, top, right - left, bottom - top);
    setFixedSize(right - left, bottom - top);
    show();
    return true;
}

int CDownloadWnd::FillWidth(std::int32_t total, std::int32_t sent) {
    if (total <= 0) {
        return 0;
    }
    const double width = static_cast<double>(sent) / static_cast<double>(total) * kBarWidth;
    return std::clamp(static_cast<int>(width), 0, kBarWidth);
}

void CDownloadWnd::SetTotal(std::uint32_t total) {
    m_total = Clamp32(total);
}

void CDownloadWnd::SetSent(std::uint32_t sent) {
    m_sent = Clamp32(sent);
}

void CDownloadWnd::RepaintNow() {
    m_client->repaint();
}

void CDownloadWnd::OnPaint(QPainter& painter) {
    const QColor blue(0, 0, 255);
    const int ascent = painter.fontMetrics().ascent();
    auto text = [&](int x, int y, const QString& s) { painter.drawText(x, y + ascent, s); };
    painter.setPen(Qt::black);
    text(20, 10, QStringLiteral("Bytes gesamt: %1").arg(m_total));
    text(20, 30, QString::fromUtf8("Bytes übertragen: %1").arg(m_sent));
    text(20, 50, QStringLiteral("0%"));
    text(140, 50, QStringLiteral("100%"));
    DrawFrameRect(painter, kBarLeft, kBarTop, kBarRight, kBarBottom, Qt::black, Qt::white);
    DrawFrameRect(painter, kBarLeft, kBarTop, kBarLeft + FillWidth(m_total, m_sent), kBarBottom,
                  Qt::black, blue);
}

} // namespace zandrel
