#include "views/call_stack_wnd.h"

#include "ui/code_font.h"

#include <QListWidget>

namespace zandrel {

CCallStackWnd::CCallStackWnd() {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle("Aufrufkette");
    m_list = new QListWidget(this);
    setWidget(m_list);
    connect(m_list, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        const int row = m_list->row(item);
        if (row >= 0 && row < m_frames) {
            emit FrameActivated(row);
        }
    });
    // Room for a frame's line ("main(), sensor_log.c Zeile 120, 80F3h") at the desktop font.
    const QFontMetrics metrics(m_list->font());
    resize(TextWidth(metrics, 48), metrics.height() * 9);
}

CCallStackWnd::~CCallStackWnd() = default;

void CCallStackWnd::SetFrames(const std::vector<std::string>& lines, const std::string& note) {
    m_list->clear();
    for (const std::string& l : lines) {
        m_list->addItem(QString::fromStdString(l));
    }
    m_frames = static_cast<int>(lines.size());
    if (!note.empty()) {
        auto* item = new QListWidgetItem(QString::fromStdString("(" + note + ")"), m_list);
        item->setFlags(Qt::ItemIsEnabled);
    }
}

} // namespace zandrel
