// Source-level debugging: the source, variables and call stack windows in the "&Watch" menu
// and the line steps in the "&Programm" menu.
#include "frame/main_frame.h"

#include "debug/debug_engine.h"
#include "debug/debug_result.h"
#include "debug/line_stepper.h"
#include "debug/source_session.h"
#include "frame/source_views.h"
#include "ui/command_ids.h"
#include "ui/error_box.h"
#include "ui/message_boxes.h"
#include "views/status_wnd.h"

namespace zandrel {

CSourceViews& CMainFrame::SourceViews() {
    if (m_sourceViews == nullptr) {
        m_sourceViews = new CSourceViews(*m_engine, m_pc, m_mdiArea, this);
        connect(m_sourceViews, &CSourceViews::ValuesChanged, this, [this] { RefreshViews(); });
        connect(m_sourceViews, &CSourceViews::BreakpointsChanged, this,
                [this] { RefreshDisassembly(); });
        connect(m_sourceViews, &CSourceViews::RunToAddressRequested, this,
                &CMainFrame::RunToAddress);
        connect(m_sourceViews, &CSourceViews::ConditionRequested, this,
                &CMainFrame::OnBreakpointCondition);
        connect(m_sourceViews, &CSourceViews::DataBreakpointRequested, this,
                &CMainFrame::OnVariableDataBreakpoint);
        connect(m_sourceViews, &CSourceViews::DisassemblyRequested, this,
                [this](std::uint16_t address) {
                    OnWatchDisassembly();
                    ShowDisassemblyAt(address);
                });
    }
    return *m_sourceViews;
}

void CMainFrame::ShowSourceBreakpoints() {
    if (m_sourceViews != nullptr) {
        m_sourceViews->ShowBreakpoints();
    }
}

void CMainFrame::OnWatchSource() {
    SourceViews().OpenSource(m_engine->IsRunning());
}

void CMainFrame::OnWatchExpressions() {
    SourceViews().OpenWatch(m_engine->IsRunning());
}

void CMainFrame::OnWatchVariables() {
    SourceViews().OpenVariables(m_engine->IsRunning());
}

void CMainFrame::OnWatchCallStack() {
    SourceViews().OpenCallStack(m_engine->IsRunning());
}

void CMainFrame::OnProgramLineStep() {
    LineStep(static_cast<int>(CLineStepper::Kind::Into));
}

void CMainFrame::OnProgramLineOver() {
    LineStep(static_cast<int>(CLineStepper::Kind::Over));
}

void CMainFrame::OnProgramLineOut() {
    LineStep(static_cast<int>(CLineStepper::Kind::Out));
}

void CMainFrame::LineStep(int kind) {
    if (m_statusWndOpen != 0) {
        m_pc = m_statusWnd->GetPC();
    }
    std::optional<StopEvent> stop;
    const DebugResult r = m_engine->LineStep(static_cast<CLineStepper::Kind>(kind), m_pc, stop);
    if (r < 0) {
        // Instructions already stepped count: the views show where the program stands.
        StopEvent where;
        where.m_pc = m_engine->Pc();
        where.m_step = StepKind::kLine;
        TakeStop(where);
        ShowError(this, r);
        return;
    }
    if (stop) {
        TakeStop(*stop);
        return;
    }
    SetStatusLine("Programm läuft");
    KeepStepping();
}

} // namespace zandrel
