// Source-level debugging in the "&Watch" menu: the source, variables and call stack windows.
#include "frame/main_frame.h"

#include "frame/source_views.h"

CSourceViews& CMainFrame::SourceViews() {
    if (m_sourceViews == nullptr) {
        m_sourceViews = new CSourceViews(*m_link, m_pc, m_mdiArea, this);
        connect(m_sourceViews, &CSourceViews::ValuesChanged, this, [this] { RefreshViews(); });
    }
    return *m_sourceViews;
}

void CMainFrame::OnWatchSource() {
    SourceViews().OpenSource(m_running != 0);
}

void CMainFrame::OnWatchVariables() {
    SourceViews().OpenVariables(m_running != 0);
}

void CMainFrame::OnWatchCallStack() {
    SourceViews().OpenCallStack(m_running != 0);
}
