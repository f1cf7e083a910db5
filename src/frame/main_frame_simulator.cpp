// The simulator as the session's target: choosing it and going back to the port, step back
// and reverse continue in the "&Programm" menu, the console and the cycles in "&Watch".
#include "frame/main_frame.h"

#include "debug/debug_engine.h"
#include "debug/debug_result.h"
#include "debug/monitor_target.h"
#include "debug/sim_target.h"
#include "debug/stop_event.h"
#include "debug/target_connection.h"
#include "frame/file_open_dialog.h"
#include "frame/simulator_views.h"
#include "frame/source_views.h"
#include "ui/command_ids.h"
#include "ui/error_box.h"
#include "views/status_wnd.h"

#include <QFile>
#include <QMdiSubWindow>
#include <QStatusBar>

#include <memory>

namespace zandrel {

// Null means that no simulator is connected; the callers use this as their test for which target
// is in use.
CSimTarget* CMainFrame::Simulator() const {
    return m_simConnection != nullptr ? m_simConnection->Simulator() : nullptr;
}

CSimulatorViews& CMainFrame::SimulatorViews() {
    // Created on first use. RefreshViews and OnCommNotify test m_simViews themselves, so they do
    // not create it.
    if (m_simViews == nullptr) {
        m_simViews = new CSimulatorViews(m_mdiArea, this);
    }
    return *m_simViews;
}

void CMainFrame::UseSimulator(bool on) {
    // The old connection is held here until the engine has changed over. The move leaves
    // m_simConnection null, so if no simulator is wanted or opening one fails, the board's target
    // is chosen below.
    std::unique_ptr<CTargetConnection> previous = std::move(m_simConnection);
    std::string note;
    if (on) {
        TargetChoice choice;
        choice.m_kind = TargetChoice::Kind::kSimulator;
        choice.m_chip = m_chip;
        // Megabytes to bytes: 16 becomes 16777216. The cast comes first so that the shift is done
        // in size_t.
        choice.m_historyBytes = static_cast<std::size_t>(m_historyMb) << 20;
        auto connection = std::make_unique<CTargetConnection>();
        std::vector<std::string> notes;
        bool noAnswer = false;
        // An empty text means success; otherwise it is the reason, which ends up in the status
        // bar.
        note = connection->Open(choice, m_programDir, notes, noAnswer);
        if (note.empty()) {
            m_simConnection = std::move(connection);
            note = notes.empty() ? std::string() : notes.front();
        }
    }
    // The engine leaves the old target before that goes.
    m_engine->ChangeTarget(m_simConnection != nullptr ? m_simConnection->Target()
                                                      : static_cast<DebugTarget&>(*m_target));
    SimulatorViews().SetEngine(m_engine->Capabilities().m_programUart ? m_engine.get() : nullptr);
    // Released only now, after the engine and the simulator views have been given their new
    // target; earlier, the engine would still refer to a destroyed one.
    previous.reset();

    // A new machine: the program open, nothing downloaded, nothing planted.
    m_downloaded = 0;
    m_pc = CTargetLink::kProgramStart;
    // The program is loaded into the engine again for the new target, followed by its session
    // names and the source views, in the same order as in OnFileOpen.
    if (m_fileOpened != 0) {
        m_engine->LoadProgram(m_objectPath);
        LoadSessionNames();
        SetStatusLine("Objektdatei geöffnet");
        ShowPc();
        SourceViews().ProgramOpened();
    }
    // RefreshViews fetches registers from the target. On the way back to the board OnSettingsPort
    // opens the port only after this call, so there the disassembly alone is redrawn.
    if (Simulator() != nullptr) {
        if (m_statusWndOpen != 0) {
            OnWatchCycles();
        }
        RefreshViews();
    } else {
        RefreshDisassembly();
    }
    // A pending history note goes in front, joined by "; " when there is another, and is cleared
    // so that it appears once.
    if (!m_historyNote.empty()) {
        note = m_historyNote + (note.empty() ? std::string() : "; " + note);
        m_historyNote.clear();
    }
    m_statusBar->showMessage(QString::fromStdString(note));
    UpdateCommands();
}

void CMainFrame::OnWatchConsole() {
    SimulatorViews().OpenConsole();
}

void CMainFrame::OnWatchCycles() {
    // Below the register window, whose size is fixed.
    QPoint where(0, 0);
    // QRect's bottom is the last row inside: a window at top 0 with height 200 has bottom 199, so
    // 1 is added. Without a register window the cycles open at the corner.
    if (m_statusWndOpen != 0) {
        where = QPoint(m_statusWnd->geometry().left(), m_statusWnd->geometry().bottom() + 1);
    }
    SimulatorViews().OpenCycles(where);
}

void CMainFrame::OnProgramStepBack() {
    GoBack(BackKind::kInstruction);
}

void CMainFrame::OnProgramLineBack() {
    GoBack(BackKind::kLine);
}

void CMainFrame::OnProgramReverseContinue() {
    GoBack(BackKind::kBreakpoint);
}

// The three commands differ only in the engine call and the status text. A negative result leaves
// m_pc and the views as they were.
void CMainFrame::GoBack(BackKind kind) {
    StopEvent stop;
    const LinkResult r = kind == BackKind::kBreakpoint ? m_engine->ReverseContinue(stop)
                         : kind == BackKind::kLine     ? m_engine->StepBackLine(stop)
                                                       : m_engine->StepBack(stop);
    if (r < 0) {
        ShowError(this, r);
        return;
    }
    m_pc = stop.m_pc;
    ShowPc();
    // The stop reason is tested first, so a step back that ends with a breakpoint reported says so
    // instead of naming the step.
    SetStatusLine(stop.m_reason == StopReason::kBreakpoint ? "Programm an Breakpoint angehalten"
                  : kind == BackKind::kBreakpoint          ? "Programm angehalten"
                  : kind == BackKind::kLine                ? "Zeile zurück"
                                                           : "Schritt zurück");
    RefreshViews();
    ShowDataHits(stop);
    // This error comes with a call that succeeded: the program did move, so the new position has
    // been shown before the message.
    if (stop.m_error < 0) {
        // The oldest point recorded: the program stands there, and the status bar says why.
        m_statusBar->showMessage(QString::fromStdString(DebugErrorText(stop.m_error)));
    }
}

namespace {

/// Asks for the state file's name; an empty text when the user cancelled.
std::string AskMachineFile(QWidget* owner, bool save) {
    FileOpenRequest request;
    request.m_owner = owner;
    request.m_initialName = QStringLiteral("*.zms");
    request.m_filter = QStringLiteral("Maschinenzustand (*.zms)|*.zms|Alle (*.*)|*.*||");
    request.m_save = save;
    QString chosen;
    // An empty name is treated as a cancel, because the callers know a cancel only by the empty
    // text.
    if (!FileOpenDialog::Show(request, chosen) || chosen.isEmpty()) {
        return {};
    }
    return QFile::encodeName(chosen).toStdString();
}

} // namespace

void CMainFrame::OnProgramSaveMachine() {
    const std::string path = AskMachineFile(this, true);
    if (path.empty()) {
        return;
    }
    // On failure the error box appears and the status line keeps its text.
    if (const LinkResult r = m_engine->SaveMachine(path); r < 0) {
        ShowError(this, r);
        return;
    }
    SetStatusLine("Maschinenzustand gespeichert");
}

void CMainFrame::OnProgramLoadMachine() {
    const std::string path = AskMachineFile(this, false);
    if (path.empty()) {
        return;
    }
    StopEvent stop;
    if (const LinkResult r = m_engine->LoadMachine(path, stop); r < 0) {
        ShowError(this, r);
        return;
    }
    // The machine holds the program it had when saved: it stands stopped there.
    m_downloaded = 1;
    // The program goes on from where the saved machine stood, not from kProgramStart as after a
    // download.
    m_pc = stop.m_pc;
    ShowPc();
    SetStatusLine("Maschinenzustand geladen");
    RefreshViews();
    UpdateCommands();
}

} // namespace zandrel
