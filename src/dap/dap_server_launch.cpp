// The session's beginning and end: launch, the board, configurationDone.
#include "dap/dap_server.h"

#include "dap/left_running_mark.h"
#include "debug/debug_engine.h"
#include "debug/debug_result.h"
#include "files/sfr_file.h"
#include "link/target_link.h"

#include <fstream>
#include <iterator>

namespace zandrel {

namespace {
std::string LinkText(LinkResult code) {
    return DebugErrorText(code);
}
} // namespace

// Nothing is kept from a launch that fails: m_args and m_launched are set once OpenBoard has
// succeeded, so until then NeedStopped answers that there is no session. A second launch is
// refused while one lasts.
std::string CDapServer::OnLaunch(const json& arguments, json&) {
    if (m_launched) {
        return "Die Sitzung läuft schon";
    }
    LaunchArguments args;
    if (std::string error = CheckLaunchArguments(arguments, args); !error.empty()) {
        return error;
    }
    // OpenBoard can fail after the connection is open and the engine exists. EndSession copes with
    // either state, as it tests for both, and leaves the members ready for another launch.
    if (std::string error = OpenBoard(args); !error.empty()) {
        EndSession(false);
        return error;
    }
    // The steps below depend on this order: LoadSfrNames takes the chip from m_args, and
    // LoadDebugInfo uses the engine OpenBoard made.
    m_args = args;
    m_launched = true;
    StartCoverage();
    m_pc = CTargetLink::kProgramStart;
    LoadDebugInfo();
    // Without the SFR names the session still starts; the user gets the text as a warning.
    if (std::string warning = LoadSfrNames(); !warning.empty()) {
        Output(warning, "stderr");
    }
    return {};
}

// Connects, makes the engine, loads the program and downloads it if asked. An early return leaves
// what was made so far in place, so the caller must clean up with EndSession.
std::string CDapServer::OpenBoard(const LaunchArguments& args) {
    TargetChoice choice;
    // The simulator wins if both flags are set; a port is used when neither is.
    choice.m_kind = args.m_simulator      ? TargetChoice::Kind::kSimulator
                    : args.m_virtualBoard ? TargetChoice::Kind::kVirtualBoard
                                          : TargetChoice::Kind::kPort;
    choice.m_port = args.m_port;
    choice.m_chip = args.m_chip;
    choice.m_baud = args.m_baud;
    choice.m_baudIndex = args.m_baudIndex;
    choice.m_boardArgs = args.m_boardArgs;
    // Megabytes to bytes: 2 gives 2 << 20 = 2097152. The cast comes first so that the shift is
    // done in the width of size_t.
    choice.m_historyBytes = static_cast<std::size_t>(args.m_historyMb) << 20;
    std::vector<std::string> notes;
    bool noAnswer = false;
    const bool realBoard = !args.m_simulator && !args.m_virtualBoard;
    if (std::string error = m_connection.Open(choice, m_programDir, notes, noAnswer);
        !error.empty()) {
        if (noAnswer && realBoard && CLeftRunningMark::IsSet(args.m_port)) {
            return error + " Das Programm lief beim letzten Trennen weiter: bitte die "
                           "Reset-Taste der Platine drücken.";
        }
        return error;
    }
    // The board has answered, so a mark from an earlier session no longer applies. Left in place,
    // it would add the advice about the reset key to a later, unrelated failure.
    if (realBoard) {
        CLeftRunningMark::Clear(args.m_port);
    }
    for (const std::string& note : notes) {
        Output(note);
    }
    m_engine =
        std::make_unique<CDebugEngine>(m_connection.Target(), static_cast<RxNotifyObserver*>(this));
    m_engine->SetBusyObserver(&m_progress);
    m_engine->SetBoardChecks(true); // a board restarted under the session is told
    std::uint32_t total = 0;
    // LoadProgram runs only if the check returned 1. The check also fills total, which the
    // download message reports below.
    if (CTargetLink::CheckHexFile(args.m_program, total) != 1 ||
        !m_engine->LoadProgram(args.m_program)) {
        return LinkText(link_code::kNotIntelHex) + ": " + args.m_program;
    }
    if (!m_engine->SymbolNote().empty()) {
        Output(m_engine->SymbolNote());
    }
    if (args.m_download) {
        if (const LinkResult result = m_engine->Download(args.m_program, &m_progress); result < 0) {
            return LinkText(result);
        }
        Output("Download beendet: " + std::to_string(total) + " Bytes");
    }
    // What the target can do is known only now that it is open, so the client is told by an event.
    if (m_engine->Capabilities().m_stepBack) {
        SendEvent("capabilities",
                  {{"capabilities",
                    {{"supportsStepBack", true},
                     {"supportsDataBreakpoints", m_engine->Capabilities().m_dataBreakpoints}}}});
    }
    if (!args.m_uartIn.empty() && m_engine->Capabilities().m_programUart) {
        std::ifstream in(args.m_uartIn, std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(in),
                                std::istreambuf_iterator<char>()};
        m_engine->SendProgramInput(bytes);
    }
    return {};
}

// Here the program starts, after the client has sent its breakpoints. It ends in one of three
// ways: running without the debugger, standing at the entry, or running under it. A repeated
// request succeeds and does nothing.
std::string CDapServer::OnConfigurationDone(const json&, json&) {
    if (!m_launched) {
        return "Zuerst launch";
    }
    if (m_configured) {
        return {};
    }
    m_configured = true;
    if (std::string error = SyncBreakpoints(); !error.empty()) {
        return error;
    }
    if (m_args.m_noDebug) {
        // Run without debugging: every SFR to its reset value, the board deaf until reset.
        if (const LinkResult result = m_engine->StartPlain(); result < 0) {
            return LinkText(result);
        }
        Output("Programm läuft ohne Debugger");
        m_connection.Target().DisableRxNotify();
        SendEvent("terminated");
        return {};
    }
    // Nothing has run yet: m_pc is still the program start set by OnLaunch, and the engine records
    // the stop there.
    if (m_args.m_stopOnEntry) {
        m_engine->NoteStop(StopReason::kEntry, m_pc);
        SendStopped("entry");
        return {};
    }
    if (const LinkResult result = m_engine->Restart(); result < 0) {
        return LinkText(result);
    }
    Output("Programm läuft");
    return {};
}

// Also serves a launch that failed halfway and a board that went away, so each part is tested
// before use. A running program is paused first, since coverage and breakpoints are handled only
// when it is stopped.
void CDapServer::EndSession(bool leaveRunning) {
    m_lineStepping = false;
    if (m_engine && m_connection.IsOpen() && m_connection.Target().IsOpen()) {
        bool stopped = !m_engine->IsRunning();
        if (!stopped) {
            StopEvent stop;
            stopped = m_engine->Pause(stop) == 1;
            m_pc = stop.m_pc;
        }
        if (stopped) {
            WriteCoverageAtEnd();
            // The program keeps its own code bytes, whether it runs on or stays stopped.
            m_engine->SetBreakpoints({});
            if (leaveRunning && m_engine->Continue(m_pc) == 1) {
                Output("Programm läuft weiter");
                // OpenBoard looks for this mark if the same port gives no answer next time. The
                // simulator and the virtual board have no reset key to press, so they get none.
                if (!m_args.m_simulator && !m_args.m_virtualBoard) {
                    CLeftRunningMark::Set(m_args.m_port);
                }
            }
        }
        m_connection.Target().DisableRxNotify();
    }
    // The engine was built on the connection's target, so it goes before the connection is closed.
    m_engine.reset();
    m_rxFd = -1;
    m_nodes.clear();
    m_connection.Close();
    m_launched = false;
    m_configured = false;
}

std::string CDapServer::LoadSfrNames() {
    const std::string name(Describe(m_args.m_chip).m_sfrFile);
    std::int16_t line = 0;
    const SfrLoadResult result = LoadSfrFile(m_programDir + name, m_sfrs, line);
    m_sfrsLoaded = result == sfr_code::kOk;
    return m_sfrsLoaded ? std::string() : SfrLoadErrorText(result, name, line);
}

} // namespace zandrel
