// Source-level debugging: the source, variables and call stack windows in the "&Watch" menu
// and the line steps in the "&Programm" menu.
#include "frame/main_frame.h"

#include "debug/debug_engine.h"
#include "debug/line_stepper.h"
#include "debug/source_session.h"
#include "frame/source_views.h"
#include "ui/command_ids.h"
#include "ui/message_boxes.h"
#include "views/status_wnd.h"

CSourceViews& CMainFrame::SourceViews() {
    if (m_sourceViews == nullptr) {
        m_sourceViews = new CSourceViews(*m_link, *m_engine, m_engine->Previous(), m_pc, m_running,
                                         m_mdiArea, this);
        connect(m_sourceViews, &CSourceViews::ValuesChanged, this, [this] { RefreshViews(); });
        connect(m_sourceViews, &CSourceViews::BreakpointsChanged, this,
                [this] { RefreshDisassembly(); });
    }
    return *m_sourceViews;
}

void CMainFrame::ShowSourceBreakpoints() {
    if (m_sourceViews != nullptr) {
        m_sourceViews->ShowBreakpoints();
    }
}

void CMainFrame::OnWatchSource() {
    SourceViews().OpenSource(m_running != 0);
}

void CMainFrame::OnWatchExpressions() {
    SourceViews().OpenWatch(m_running != 0);
}

void CMainFrame::OnWatchVariables() {
    SourceViews().OpenVariables(m_running != 0);
}

void CMainFrame::OnWatchCallStack() {
    SourceViews().OpenCallStack(m_running != 0);
}

bool CMainFrame::IsSourceCommandEnabled(int id) const {
    switch (id) {
    case ID_PROGRAM_LINE_STEP:
    case ID_PROGRAM_LINE_OVER:
    case ID_PROGRAM_LINE_OUT:
        return m_downloaded != 0 && m_running == 0 && m_sourceViews != nullptr &&
               m_sourceViews->Session().HasLines();
    default:
        return true;
    }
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
    std::uint16_t pc = m_pc;
    const CLineStepper::Outcome o =
        SourceViews().BeginLineStep(static_cast<CLineStepper::Kind>(kind), *m_engine, pc);
    TakeLineStep(static_cast<int>(o), pc);
}

void CMainFrame::TakeLineStep(int outcome, std::uint16_t pc) {
    switch (static_cast<CLineStepper::Outcome>(outcome)) {
    case CLineStepper::Outcome::Running:
        SetStatusLine("Programm läuft");
        m_running = 1;
        return;
    case CLineStepper::Outcome::Stopped:
        TakeStop(StopEvent{StopReason::kStep, pc, 1});
        SetStatusLine("Zeilenschritt beendet");
        if (!m_sourceViews->LineStepError().empty()) {
            ShowMessageBox(this, QString::fromStdString(m_sourceViews->LineStepError()),
                           QStringLiteral("Zeilenschritt"), BoxIcon::Information);
        }
        return;
    case CLineStepper::Outcome::Failed: {
        // Instructions already stepped count: the views show where the program stands.
        TakeStop(StopEvent{StopReason::kStep, m_engine->Pc(), 1});
        const LinkResult code =
            m_sourceViews->LineStep() != nullptr ? m_sourceViews->LineStep()->LinkError() : 0;
        if (code < 0) {
            ShowDebugError(code);
        } else {
            ShowMessageBox(this, QString::fromStdString(m_sourceViews->LineStepError()),
                           QStringLiteral("Fehler"), BoxIcon::Exclamation);
        }
        return;
    }
    }
}
