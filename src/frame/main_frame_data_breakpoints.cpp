// Data breakpoints, where the target watches data: the list in the "&Programm" menu, the
// entries of the variables window and the memory dialog, and what a data breakpoint's stop
// says. The engine keeps the list and its rules; this only translates.
#include "frame/main_frame.h"

#include "debug/debug_engine.h"
#include "debug/debug_result.h"
#include "debug/stop_event.h"
#include "dialogs/data_breakpoint_dlg.h"
#include "dialogs/data_breakpoints_dlg.h"
#include "ui/command_ids.h"
#include "ui/error_box.h"

#include <QStatusBar>

#include <vector>

namespace zandrel {

void CMainFrame::OnProgramDataBreakpoints() {
    CDataBreakpointsDlg dialog(nullptr, m_engine->DataBreakpoints());
    if (dialog.DoModal() != IDOK) {
        return;
    }
    ReplaceDataBreakpoints(dialog.Watches());
}

void CMainFrame::ReplaceDataBreakpoints(const std::vector<MemoryWatch>& watches) {
    const std::vector<MemoryWatch> before = m_engine->DataBreakpoints();
    if (const LinkResult r = m_engine->SetDataBreakpoints(watches); r < 0) {
        ShowError(this, r);
        // A refused list leaves none set: what was set before stays.
        m_engine->SetDataBreakpoints(before);
    }
}

void CMainFrame::OnVariableDataBreakpoint(const std::string& expression, const std::string& name) {
    MemoryWatch watch;
    if (const DebugResult r = m_engine->WatchOfExpression(expression, watch); !r.Ok()) {
        ShowError(this, r);
        return;
    }
    watch.access = WatchAccess::kWrite;
    AddDataBreakpoint(QStringLiteral("Variable ") + QString::fromStdString(name), watch);
}

void CMainFrame::OnMemoryDataBreakpoint(MemorySpace space, std::uint16_t address) {
    MemoryWatch watch;
    watch.space = space == MemorySpace::ExternalData ? WatchSpace::kXdata
                  : space == MemorySpace::Program    ? WatchSpace::kCode
                                                     : WatchSpace::kIram;
    watch.first = address;
    watch.last = address;
    watch.access = WatchAccess::kWrite;
    AddDataBreakpoint(QString(), watch);
}

void CMainFrame::AddDataBreakpoint(const QString& what, const MemoryWatch& watch) {
    CDataBreakpointDlg dialog(nullptr, what, watch);
    if (dialog.DoModal() != IDOK) {
        return;
    }
    std::vector<MemoryWatch> watches = m_engine->DataBreakpoints();
    watches.push_back(dialog.Watch());
    ReplaceDataBreakpoints(watches);
}

void CMainFrame::ShowDataHits(const StopEvent& stop) {
    QString text;
    for (const WatchHit& hit : stop.m_dataHits) {
        if (!text.isEmpty()) {
            text += QStringLiteral("; ");
        }
        text += QString::fromStdString(CDebugEngine::DataHitText(hit));
    }
    if (!text.isEmpty()) {
        m_statusBar->showMessage(text);
    }
}

} // namespace zandrel
