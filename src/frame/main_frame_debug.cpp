// The debugger's own commands: step over, step out, run to cursor, the disassembly window,
// and what every stop the engine reports does to the views.

#include "frame/main_frame.h"

#include "debug/debug_engine.h"
#include "debug/debug_result.h"
#include "debug/disassembly.h"
#include "debug/memory_page.h"
#include "dialogs/goto_dlg.h"
#include "files/sfr_file.h"
#include "frame/source_views.h"
#include "link/link_error_text.h"
#include "link/target_link.h"
#include "ui/command_ids.h"
#include "ui/error_box.h"
#include "ui/message_boxes.h"
#include "views/disasm_wnd.h"
#include "views/status_wnd.h"

#include <QMdiArea>

#include <QStatusBar>
#include <cstdio>

#include <set>

namespace zandrel {

namespace {

// The literals must be compiled as UTF-8 for this to work: "ü" is then the two bytes C3 BC, which
// a Latin-1 conversion would turn into two wrong characters.
QString Text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// Only asked when the stop's reason is kStep. A step kind without a case of its own is reported as
// a finished Prozedurschritt, so a new StepKind needs a case here if that wording does not fit.
const char* StepText(const StopEvent& stop) {
    switch (stop.m_step) {
    case StepKind::kOut:
        return "Rücksprung beendet";
    case StepKind::kLine:
    case StepKind::kLineOver:
        return "Zeilenschritt beendet";
    case StepKind::kLineOut:
        // Back at the return address, the rest of the calling line has not run yet.
        return stop.m_atLineStart ? "Funktion verlassen" : "Aufrufende Zeile nicht beendet";
    case StepKind::kInstruction:
        return "Single-Step";
    default:
        return "Prozedurschritt beendet";
    }
}

const char* StopText(const StopEvent& stop) {
    switch (stop.m_reason) {
    case StopReason::kStep:
        return StepText(stop);
    case StopReason::kTarget:
        return "Programm am Cursor angehalten"; // fits the status window's width
    case StopReason::kPause:
        return "Programm angehalten";
    // Any reason not listed above is reported as a breakpoint; for data breakpoints, ShowDataHits
    // adds the details in the status bar.
    default:
        return "Programm an Breakpoint angehalten";
    }
}

} // namespace

CDisasmWnd* CMainFrame::DisasmWnd() const {
    return m_disasmWnd;
}

// The order matters: m_pc is set before RefreshViews so that whatever is drawn from it shows the
// new address, and the boxes come last, when the views already show the stop.
void CMainFrame::TakeStop(const StopEvent& stop) {
    SetStatusLine(StopText(stop));
    m_pc = stop.m_pc;
    // While the status window is open, the step and run commands read the PC back from it. Without
    // this update, a stop at 0x0103 would leave 0x0100 in the window and the next step would start
    // from there.
    if (m_statusWndOpen != 0) {
        m_statusWnd->SetPC(m_pc);
    }
    RefreshViews();
    ShowDataHits(stop);
    if (stop.m_reason == StopReason::kStep) {
        ShowTimerHint();
    }
    // An error takes precedence: a stop with both an error and a note shows the error only.
    if (stop.m_error < 0) {
        ShowError(this, stop.Result());
    } else if (!stop.m_note.empty()) {
        ShowMessageBox(this, QString::fromStdString(stop.m_note), QStringLiteral("Zeilenschritt"),
                       BoxIcon::Information);
    }
}

// A successful StepOver has three outcomes: a stop of another kind than kInstruction means a call
// was stepped through, a kInstruction stop means there was no call, and an empty stop means the
// program is still running and KeepStepping takes over.
void CMainFrame::OnProgramStepOver() {
    if (m_statusWndOpen != 0) {
        m_pc = m_statusWnd->GetPC();
    }
    std::optional<StopEvent> stop;
    const LinkResult r = m_engine->StepOver(m_pc, stop);
    if (r < 0) {
        ShowError(this, r);
        return;
    }
    if (stop && stop->m_step != StepKind::kInstruction) {
        TakeStop(*stop); // the call was stepped through: no temporary may stand after it
        return;
    }
    if (stop) {
        // Not a call: one step, as the single-step command makes it.
        m_pc = stop->m_pc;
        if (m_statusWndOpen != 0) {
            m_statusWnd->SetPC(m_pc);
            m_statusWnd->SetStatusText(Text("Single-Step"));
        }
        RefreshViews();
        return;
    }
    SetStatusLine("Programm läuft");
    KeepStepping();
}

// Unlike in step over, a stop that is already there goes to TakeStop whatever its kind; an empty
// one means the program is running.
void CMainFrame::OnProgramStepOut() {
    if (m_statusWndOpen != 0) {
        m_pc = m_statusWnd->GetPC();
    }
    std::optional<StopEvent> stop;
    const LinkResult r = m_engine->StepOut(m_pc, stop);
    if (r < 0) {
        ShowError(this, r);
        return;
    }
    if (stop) {
        TakeStop(*stop); // got there by single steps
        return;
    }
    SetStatusLine("Programm läuft");
    KeepStepping();
}

void CMainFrame::OnProgramRunToCursor() {
    // Both checks are needed before the dereference below: there may be no disassembly window, or
    // one without a selected line.
    if (!m_disasmWnd || !m_disasmWnd->SelectedAddress()) {
        return;
    }
    RunToAddress(*m_disasmWnd->SelectedAddress());
}

void CMainFrame::RunToAddress(std::uint16_t target) {
    if (m_downloaded == 0 || m_engine->IsRunning()) {
        return; // only a downloaded, stopped program runs to a place
    }
    if (m_statusWndOpen != 0) {
        m_pc = m_statusWnd->GetPC();
    }
    std::optional<StopEvent> stop;
    const LinkResult r = m_engine->RunToAddress(m_pc, target, stop);
    if (r < 0) {
        ShowError(this, r);
        return;
    }
    if (stop) {
        TakeStop(*stop); // got there by single steps
        return;
    }
    SetStatusLine("Programm läuft");
    KeepStepping();
}

void CMainFrame::OnWatchDisassembly() {
    if (m_disasmWnd) {
        m_mdiArea->setActiveSubWindow(m_disasmWnd);
        return;
    }
    auto* window = new CDisasmWnd();
    // Set before the connections and show(), because ShowDisassemblyAt does nothing while
    // m_disasmWnd is null. A second call of this command finds it set and only activates the
    // window.
    m_disasmWnd = window;
    connect(window, &CDisasmWnd::TopRequested, this, &CMainFrame::ShowDisassemblyAt);
    connect(window, &CDisasmWnd::ScrollRequested, this, &CMainFrame::ScrollDisassembly);
    connect(window, &CDisasmWnd::BreakpointToggleRequested, this,
            &CMainFrame::OnDisasmBreakpointToggle);
    // Its key works at once, not only after the next command.
    connect(window, &CDisasmWnd::LineSelected, this, &CMainFrame::UpdateCommands);
    connect(window, &CDisasmWnd::LinesWanted, this,
            [this] { ShowDisassemblyAt(m_disasmWnd ? m_disasmWnd->Top() : m_pc); });
    connect(window, &CDisasmWnd::RunToCursorRequested, this,
            [this] { RunCommand(ID_PROGRAM_RUN_TO_CURSOR); });
    connect(window, &CDisasmWnd::PcRequested, this, [this] { ShowDisassemblyAt(m_pc); });
    connect(window, &CDisasmWnd::GoToRequested, this, &CMainFrame::OnDisasmGoTo);
    connect(window, &CDisasmWnd::ConditionRequested, this, &CMainFrame::OnAddressCondition);
    connect(window, &CDisasmWnd::SourceRequested, this,
            [this](std::uint16_t address) { SourceViews().ShowAddress(address); });
    m_mdiArea->addSubWindow(window);
    window->show();
    ShowDisassemblyAt(m_pc);
}

void CMainFrame::OnDisasmGoTo() {
    CGoToDlg dialog(nullptr);
    // The window is checked after the dialog, as it may have gone while the dialog was open.
    if (dialog.DoModal() != IDOK || !m_disasmWnd) {
        return;
    }
    const auto target =
        CMemoryPage::ParseTarget(dialog.m_target.toStdString(), m_engine->Symbols());
    if (!target) {
        ShowMessageBox(this, Text("Ungültige Adresse"), Text("Fehler"), BoxIcon::Stop);
        return;
    }
    ShowDisassemblyAt(static_cast<std::uint16_t>(*target));
}

void CMainFrame::RefreshDisassembly() {
    if (!m_disasmWnd) {
        return;
    }
    // The view moves only if a stopped, downloaded program's PC is out of sight. With 0x0100 to
    // 0x0120 on show, a PC of 0x0110 leaves the top alone, while 0x0200 becomes the new top.
    const bool follow = !m_engine->IsRunning() && m_downloaded != 0 && !m_disasmWnd->Shows(m_pc);
    ShowDisassemblyAt(follow ? m_pc : m_disasmWnd->Top());
}

void CMainFrame::ShowDisassemblyAt(std::uint16_t top) {
    if (!m_disasmWnd) {
        return;
    }
    std::vector<DisasmLine> lines;
    // Fetches one line more than fits: with 20 visible lines it asks for 21, so scrolling by a
    // full page finds its new top at index 20 of the lines already held.
    const LinkResult r =
        Disassemble(*m_engine, m_chip, top, m_disasmWnd->VisibleLines() + 1, lines);
    // A read that fails partway still shows the lines it got; the error text appears only when
    // there are none.
    if (r < 0 && lines.empty()) {
        m_disasmWnd->SetMessage(QString::fromStdString(DebugResult(r).Text()));
    } else {
        m_disasmWnd->SetLines(std::move(lines));
    }
    std::set<std::uint16_t> marks;
    for (const UserBreakpoint& b : m_engine->Breakpoints()) {
        marks.insert(b.m_address);
    }
    m_disasmWnd->SetBreakpoints(std::move(marks));
    // The PC mark is taken away while the program runs or none is downloaded, since m_pc then
    // names no current place.
    m_disasmWnd->SetPc(m_engine->IsRunning() || m_downloaded == 0
                           ? std::nullopt
                           : std::optional<std::uint16_t>(m_pc));
}

// Scrolling counts instructions, not bytes, because 8051 instructions are one to three bytes long.
// Going down by 3 takes the address of shown[3]; beyond the lines held, it disassembles lines + 1
// from the top and takes the last. If nothing comes back, the top stays.
void CMainFrame::ScrollDisassembly(int lines) {
    if (!m_disasmWnd) {
        return;
    }
    std::uint16_t top = m_disasmWnd->Top();
    if (lines > 0) {
        const auto& shown = m_disasmWnd->Lines();
        const auto n = static_cast<std::size_t>(lines);
        if (n < shown.size()) {
            top = shown[n].m_address;
        } else {
            std::vector<DisasmLine> ahead;
            Disassemble(*m_engine, m_chip, top, lines + 1, ahead);
            if (!ahead.empty()) {
                top = ahead.back().m_address;
            }
        }
    }
    // Runs only for negative counts: -2 gives i = 0 and -1, two steps back, each starting from the
    // address the last one found.
    for (int i = 0; i > lines; --i) {
        top = PreviousInstruction(*m_engine, top);
    }
    ShowDisassemblyAt(top);
}

void CMainFrame::OnDisasmBreakpointToggle(std::uint16_t address) {
    if (m_downloaded == 0 || !m_engine->MayChangeBreakpoints()) {
        // Breakpoints go into the downloaded program, and only while it stands still.
        m_statusBar->showMessage(Text("Breakpoints erst nach dem Download und bei angehaltenem "
                                      "Programm"));
        return;
    }
    const LinkResult r = m_engine->ToggleBreakpoint(address);
    if (r < 0) {
        ShowError(this, r);
    }
    // Redrawn after a failure too, from the same top, so the marks follow the engine's list and
    // not the click.
    if (m_disasmWnd) {
        ShowDisassemblyAt(m_disasmWnd->Top());
    }
    ShowSourceBreakpoints();
}

void CMainFrame::LoadSessionNames() {
    SfrTable table{};
    std::int16_t line = 0;
    std::vector<Symbol> names;
    if (LoadSfrFile(m_programDir + std::string(Describe(m_chip).m_sfrFile), table, line) ==
        sfr_code::kOk) {
        for (const SfrEntry& e : table) {
            // The first empty name ends the table: three filled entries give three names. If the
            // file cannot be loaded, the engine is handed an empty list.
            if (e.m_name.empty()) {
                break;
            }
            names.push_back({e.m_name, e.m_address, SymbolKind::kSfr, ""});
        }
    }
    m_engine->SetControllerNames(names);
    if (!m_engine->SymbolNote().empty()) {
        // Said once, when the file is opened; the session goes on without names.
        m_statusBar->showMessage(QString::fromStdString(m_engine->SymbolNote()));
    }
}

} // namespace zandrel
