#include "views/sfr_wnd.h"

#include "dialogs/value_dlg.h"
#include "logic/sfr_view_logic.h"
#include "ui/command_ids.h"
#include "ui/cp1252_qstring.h"
#include "ui/window_messages.h"
#include "views/window_font.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QMdiArea>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>
#include <QWheelEvent>

namespace zandrel {

namespace {
constexpr int kNameX = 5;
constexpr int kValueGap = 30;
constexpr int kWidthInM = 18;
// Values that the last stop changed lie on a pale blue, apart from any red.
const QColor kChangedBackground(190, 220, 255);
} // namespace

CSfrWnd::CSfrWnd() {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("SFR"));
    // The title bar too, so the client's height does not follow the desktop font.
    setFont(ChildWindowFont());

    auto* frame = new QWidget(this);
    auto* layout = new QHBoxLayout(frame);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // The client area keeps the default window colours: black text on white.
    m_client = new QWidget(frame);
    QPalette palette = m_client->palette();
    palette.setColor(QPalette::Window, Qt::white);
    palette.setColor(QPalette::WindowText, Qt::black);
    m_client->setPalette(palette);
    m_client->setAutoFillBackground(true);
    // Kept whatever the frame around it uses: the text is measured with it before the window
    // joins the client area.
    m_client->setFont(ChildWindowFont());
    m_client->installEventFilter(this);
    layout->addWidget(m_client, 1);

    m_scrollBar = new QScrollBar(Qt::Vertical, frame);
    m_scrollBar->setRange(0, 0);
    m_scrollBar->setSingleStep(1);
    m_scrollBar->installEventFilter(this);
    layout->addWidget(m_scrollBar);
    connect(m_scrollBar, &QScrollBar::actionTriggered, this, &CSfrWnd::OnScrollAction);
    connect(m_scrollBar, &QScrollBar::sliderReleased, this, &CSfrWnd::OnScrollReleased);

    setWidget(frame);
}

CSfrWnd::~CSfrWnd() {
    OnDestroy();
}

bool CSfrWnd::Create(const SfrTable& table, const WndRect& rect, QMdiArea* parent) {
    if (parent == nullptr) {
        return false;
    }
    m_count = CopySfrEntries(table, m_entries);

    // Measured before the window exists, with the font its client area paints with.
    const QFontMetrics metrics(m_client->font());
    const std::string& longest =
        m_entries[static_cast<std::size_t>(LongestSfrName(m_entries, m_count))].m_name;
    m_lineHeight = static_cast<std::int16_t>(std::max(1, metrics.height()));
    m_nameWidth = static_cast<std::int16_t>(metrics.horizontalAdvance(Cp1252ToQString(longest)));
    m_mWidth = static_cast<std::int16_t>(metrics.horizontalAdvance(QStringLiteral("M")));
    m_valueX = static_cast<std::int16_t>(m_nameWidth + kValueGap);
    m_top = 0;

    const int right = rect.m_left + kWidthInM * m_mWidth + m_nameWidth;
    setWindowFlags(Qt::SubWindow | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    parent->addSubWindow(this);
    setGeometry(rect.m_left, rect.m_top, right - rect.m_left, rect.m_bottom - rect.m_top);

    // A scroll bar without range is hidden, as the window system does it.
    m_scrollBar->setRange(0, m_count);
    m_scrollBar->setVisible(m_count > 0);
    show();

    m_shown = true;
    return true;
}

void CSfrWnd::Refresh(const SfrTable& table) {
    m_count = CopySfrEntries(table, m_entries);
    RepaintNow();
}

std::int16_t CSfrWnd::GetEditedEntry(std::uint8_t& value) const {
    value = m_entries[static_cast<std::size_t>(m_editedIndex)].m_value;
    return m_editedIndex;
}

void CSfrWnd::OnSize(int /*cx*/, int cy) {
    m_visibleLines = static_cast<std::int16_t>(cy / m_lineHeight);
    m_scrollBar->setPageStep(std::max<int>(1, m_visibleLines));
}

void CSfrWnd::OnVScroll(int code, int position) {
    const std::int16_t top = SfrScrollTop(code, position, m_top, m_visibleLines, m_count);
    if (top == m_top) {
        return;
    }
    m_top = top;
    m_scrollBar->setSliderPosition(m_top);
    RepaintNow();
}

void CSfrWnd::OnLButtonDown(const QPoint& point) {
    const int index = point.y() / m_lineHeight + m_top;
    if (point.y() >= 0 && index < m_count) {
        SfrEntry& entry = m_entries[static_cast<std::size_t>(index)];
        CValueDlg dialog(nullptr);
        dialog.SetValue(entry.m_value);
        if (dialog.DoModal() == IDOK) {
            const std::uint8_t value = dialog.GetValue();
            if (value != entry.m_value) {
                m_editedIndex = static_cast<std::int16_t>(index);
                entry.m_value = value;
                emit SfrChanged();
            }
        }
    }
    RepaintNow();
}

bool CSfrWnd::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_client) {
        switch (event->type()) {
        case QEvent::Paint:
            OnPaint();
            return true;
        case QEvent::Resize: {
            const QSize size = static_cast<QResizeEvent*>(event)->size();
            OnSize(size.width(), size.height());
            break;
        }
        case QEvent::MouseButtonPress: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() == Qt::LeftButton) {
                if (mdiArea() != nullptr) {
                    mdiArea()->setActiveSubWindow(this);
                }
                OnLButtonDown(mouse->position().toPoint());
                return true;
            }
            break;
        }
        default:
            break;
        }
    }
    if ((watched == m_client || watched == m_scrollBar) && event->type() == QEvent::Wheel) {
        // The wheel scrolls line by line, as the arrows of the scroll bar do.
        const int delta = static_cast<QWheelEvent*>(event)->angleDelta().y();
        const int lines = std::max(1, std::abs(delta) / 40);
        for (int i = 0; i < lines && delta != 0; ++i) {
            OnVScroll(delta > 0 ? sfr_scroll::kLineUp : sfr_scroll::kLineDown, 0);
        }
        return true;
    }
    return QMdiSubWindow::eventFilter(watched, event);
}

void CSfrWnd::closeEvent(QCloseEvent* event) {
    QMdiSubWindow::closeEvent(event);
    if (event->isAccepted()) {
        OnDestroy();
    }
}

void CSfrWnd::SetChangedAddresses(std::bitset<256> changed) {
    m_changed = changed;
    m_client->repaint();
}

void CSfrWnd::OnPaint() {
    QPainter painter(m_client);
    painter.setPen(m_client->palette().color(QPalette::WindowText));
    const QFontMetrics metrics(m_client->font());
    const int ascent = metrics.ascent();
    // One line more than fits entirely: the last one is cut at the bottom edge.
    for (int row = 0; row <= m_visibleLines; ++row) {
        const int i = m_top + row;
        if (i >= m_count) {
            break;
        }
        const SfrEntry& entry = m_entries[static_cast<std::size_t>(i)];
        const int y = row * m_lineHeight + ascent;
        if (m_changed[entry.m_address]) {
            painter.fillRect(m_valueX - 2, row * m_lineHeight, m_client->width() - m_valueX + 2,
                             m_lineHeight, kChangedBackground);
        }
        painter.drawText(QPoint(kNameX, y), Cp1252ToQString(entry.m_name));
        painter.drawText(QPoint(m_valueX, y),
                         QString::fromLatin1(SfrValueText(entry.m_value).c_str()));
    }
}

void CSfrWnd::OnDestroy() {
    if (m_shown) {
        m_shown = false;
        emit Closed();
    }
}

void CSfrWnd::OnScrollAction(int action) {
    int code = sfr_scroll::kEndScroll;
    switch (action) {
    case QAbstractSlider::SliderSingleStepSub:
        code = sfr_scroll::kLineUp;
        break;
    case QAbstractSlider::SliderSingleStepAdd:
        code = sfr_scroll::kLineDown;
        break;
    case QAbstractSlider::SliderPageStepSub:
        code = sfr_scroll::kPageUp;
        break;
    case QAbstractSlider::SliderPageStepAdd:
        code = sfr_scroll::kPageDown;
        break;
    case QAbstractSlider::SliderToMinimum:
        code = sfr_scroll::kTop;
        break;
    case QAbstractSlider::SliderToMaximum:
        code = sfr_scroll::kBottom;
        break;
    case QAbstractSlider::SliderMove:
        // While the thumb is dragged the list stays; the release places it.
        if (m_scrollBar->isSliderDown()) {
            return;
        }
        code = sfr_scroll::kThumbPosition;
        break;
    default:
        break;
    }
    const int position = m_scrollBar->sliderPosition();
    OnVScroll(code, position);
    // The window, not the bar, decides where the thumb stands.
    m_scrollBar->setSliderPosition(m_top);
}

void CSfrWnd::OnScrollReleased() {
    OnVScroll(sfr_scroll::kThumbPosition, m_scrollBar->sliderPosition());
}

void CSfrWnd::RepaintNow() {
    m_client->repaint();
}

} // namespace zandrel
