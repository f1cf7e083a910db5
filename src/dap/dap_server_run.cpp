// Running and stopping: continue, pause, steps, breakpoints, and the board's reports.
#include "dap/dap_server.h"

#include "dap/dap_arguments.h"
#include "dap/dap_text.h"
#include "debug/debug_result.h"
#include "link/target_link.h"

namespace zandrel {

namespace {
std::string ErrorText(LinkResult code) {
    return DebugErrorText(code);
}

// Gives the protocol's word for a stop. A reached target has no word of its own here and is
// reported as a step.
const char* ReasonName(StopReason reason) {
    switch (reason) {
    case StopReason::kBreakpoint:
        return "breakpoint";
    case StopReason::kPause:
        return "pause";
    case StopReason::kEntry:
        return "entry";
    case StopReason::kStep:
    case StopReason::kTarget:
        break;
    }
    return "step";
}
} // namespace

// The guard for requests that need a standing program. An empty result also means that m_engine is
// set, so callers may use it without a test of their own.
std::string CDapServer::NeedStopped() const {
    if (!m_launched || !m_engine) {
        return "Keine Sitzung: zuerst launch";
    }
    if (Running()) {
        return "Das Programm läuft: zuerst anhalten";
    }
    return {};
}

// Only starts the program; the stop that follows reaches the client later, through Poll and
// HandleStop.
std::string CDapServer::RunFrom(std::uint16_t pc) {
    if (const LinkResult result = m_engine->Continue(pc); result < 0) {
        return ErrorText(result);
    }
    return {};
}

std::string CDapServer::OnContinue(const json& arguments, json& body) {
    if (std::string error = CheckThread(arguments); !error.empty()) {
        return error;
    }
    body = {{"allThreadsContinued", true}};
    // A program that runs already is what the client asked for, so this is a success and not the
    // error NeedStopped would give.
    if (m_launched && Running()) {
        return {};
    }
    if (std::string error = NeedStopped(); !error.empty()) {
        return error;
    }
    // A line step left unfinished must not claim the next stop as its own end.
    m_lineStepping = false;
    return RunFrom(m_pc);
}

std::string CDapServer::OnPause(const json& arguments, json&) {
    if (std::string error = CheckThread(arguments); !error.empty()) {
        return error;
    }
    // NeedStopped does not fit here, as it refuses a running program, which is the very case a
    // pause is for.
    if (!m_launched || !m_engine) {
        return "Keine Sitzung: zuerst launch";
    }
    if (!Running()) {
        return {}; // stopped already: the client has had its stopped event
    }
    StopEvent stop;
    if (const LinkResult result = m_engine->Pause(stop); result < 0) {
        return ErrorText(result);
    }
    // The pause ends a line step that was still under way, so HandleStop reports the pause or
    // breakpoint instead of the step's end.
    m_lineStepping = false;
    m_progress.SetStepping(false);
    // A breakpoint the program reached while the stop was on its way counts as the stop.
    if (m_engine->StopMetBreakpoint()) {
        stop.m_reason = StopReason::kBreakpoint;
    }
    // Asked to stop, it stops, whatever the breakpoint's condition says.
    HandleStop(stop);
    return {};
}

std::string CDapServer::OnStepIn(const json& arguments, json&) {
    return Step(CLineStepper::Kind::Into, arguments);
}

std::string CDapServer::OnNext(const json& arguments, json&) {
    return Step(CLineStepper::Kind::Over, arguments);
}

std::string CDapServer::OnStepOut(const json& arguments, json&) {
    return Step(CLineStepper::Kind::Out, arguments);
}

// Serves the three step requests. A step that ends at once is reported from here; one that turns
// into a run leaves stop empty, and Poll reports its end later.
std::string CDapServer::Step(CLineStepper::Kind kind, const json& arguments) {
    if (std::string error = CheckThread(arguments); !error.empty()) {
        return error;
    }
    if (std::string error = NeedStopped(); !error.empty()) {
        return error;
    }
    // C lines where the stop has them; instructions where it has none or the client asks.
    const bool byInstruction = arguments.value("granularity", std::string()) == "instruction" ||
                               Info().LineAt(m_pc) == nullptr || Info().FunctionAt(m_pc) == nullptr;
    if (!byInstruction) {
        // The engine's line step, as the GUI's: a run through a call goes on in the engine.
        std::optional<StopEvent> stop;
        const DebugResult result = m_engine->LineStep(kind, m_pc, stop);
        if (!result.Ok()) {
            return result.Text();
        }
        // An empty stop means the step is still going on in the engine. The flag tells HandleStop
        // that a later stop with reason kStep ends this step.
        m_lineStepping = !stop;
        if (stop) {
            m_pc = stop->m_pc;
            if (stop->m_dataHits.empty()) {
                SendStopped("step");
            } else {
                DataStopped(*stop); // the step's accesses of a watched address
            }
        }
        return {};
    }
    m_lineStepping = false;
    LinkResult result = 1;
    if (kind == CLineStepper::Kind::Into) {
        StopEvent stop;
        result = m_engine->StepInstruction(m_pc, stop);
        if (result > 0) {
            HandleStop(stop);
        }
    } else if (kind == CLineStepper::Kind::Over) {
        std::optional<StopEvent> stop;
        result = m_engine->StepOver(m_pc, stop);
        // A positive result without a stop means that the program is running towards the step's
        // end. Reporting a stop now would show the client a place the program has already left.
        if (result > 0 && stop) {
            HandleStop(*stop);
        }
    } else {
        std::optional<StopEvent> stop;
        result = m_engine->StepOut(m_pc, stop);
        if (result > 0 && stop) {
            HandleStop(*stop);
        }
    }
    return result < 0 ? ErrorText(result) : std::string();
}

// Turns an engine's stop into what the client sees. The order of the tests decides: a board reset
// comes before everything else, then accesses to watched addresses, then the end of a line step,
// then breakpoints, then the other reasons. m_pc is set first because the events and HitIds rely
// on it.
void CDapServer::HandleStop(const StopEvent& stop) {
    m_pc = stop.m_pc;
    if (stop.m_error == debug_code::kBoardReset || stop.m_error == debug_code::kProgramGone) {
        TellBoardReset();
        return;
    }
    // This code carries its own text in m_note; the other errors are worded from the code. Neither
    // returns, so the client still gets its stopped event.
    if (stop.m_error == debug_code::kLineStepFailed) {
        Output(stop.m_note, "stderr");
    } else if (stop.m_error < 0) {
        Output(ErrorText(stop.m_error), "stderr");
    }
    // The flag is cleared for any stop that gets this far, but its old value is still needed to
    // recognise the end of a line step.
    const bool stepping = m_lineStepping;
    m_lineStepping = false;
    if (!stop.m_dataHits.empty()) {
        DataStopped(stop);
        return;
    }
    if (stepping && stop.m_reason == StopReason::kStep) {
        SendStopped("step"); // the engine's line step has ended
        return;
    }
    if (stop.m_reason == StopReason::kBreakpoint) {
        Output("Programm an Breakpoint angehalten");
        SendStopped("breakpoint", "Programm an Breakpoint angehalten", HitIds(m_pc));
        return;
    }
    SendStopped(ReasonName(stop.m_reason),
                stop.m_reason == StopReason::kPause ? "Programm angehalten" : "");
}

// The request carries the complete list, so it replaces the old one and an address left out loses
// its breakpoint. The answers must come in the order of the request, one for each entry, which is
// why they are collected in a list apart from the map sorted by address.
std::string CDapServer::OnSetInstructionBreakpoints(const json& arguments, json& body) {
    const auto list = arguments.find("breakpoints");
    if (list == arguments.end() || !list->is_array()) {
        return "\"breakpoints\" fehlt";
    }
    std::map<std::uint16_t, int> wanted;
    std::map<std::uint16_t, BreakpointTexts> conditions;
    std::vector<std::pair<std::string, std::string>> refusals; // reference, why
    // reference, address; -1 no address, -2 - i the refusal i of a condition
    std::vector<std::pair<std::string, int>> answers;
    for (const auto& item : *list) {
        const auto ref = item.find("instructionReference");
        long long address = -1;
        std::string text = ref != item.end() && ref->is_string() ? ref->get<std::string>() : "";
        // The reference must lie in the 64 KB code space by itself, and the sum with the offset is
        // tested again below. FFFFh with offset 1 gives 65536 and is refused; 0010h with offset
        // -32 gives -16 and is refused too.
        if (ParseNumber(text, address) && address >= 0 && address <= 0xFFFF) {
            long long offset = 0;
            if (IntegerArgument(item, "offset", -0xFFFFLL, 0xFFFFLL, offset).empty()) {
                address += offset;
            } else {
                address = -1;
            }
        } else {
            address = -1;
        }
        if (address < 0 || address > 0xFFFF) {
            answers.emplace_back(text, -1);
            continue;
        }
        const auto a = static_cast<std::uint16_t>(address);
        const auto old = m_instructionBreakpoints.find(a);
        // An address that had a breakpoint keeps its id, so the client and the engine go on
        // speaking of the same one.
        wanted[a] = old != m_instructionBreakpoints.end() ? old->second : m_nextBreakpointId++;
        BreakpointTexts& condition = conditions[a];
        if (std::string refusal = TakeCondition(item, wanted[a], a, condition); !refusal.empty()) {
            wanted.erase(a);
            conditions.erase(a);
            refusals.emplace_back(text, refusal);
            // Refusals share the int with addresses. The second refusal has index 1 and is stored
            // as -2 - 1 = -3; the answer loop gets it back as -2 - (-3) = 1. Since -1 is taken for
            // a missing address, refusals start at -2.
            answers.emplace_back(text, -2 - static_cast<int>(refusals.size() - 1));
            continue;
        }
        answers.emplace_back(text, static_cast<int>(address));
    }
    // SyncBreakpoints works from the members, so they must be replaced before the call. wanted is
    // copied, not moved, because the answers below still take their ids from it.
    m_instructionBreakpoints = wanted;
    m_instructionTexts = std::move(conditions);
    std::string error = SyncBreakpoints();
    json breakpoints = json::array();
    for (const auto& [text, address] : answers) {
        if (address <= -2) {
            breakpoints.push_back(
                {{"verified", false},
                 {"message", refusals[static_cast<std::size_t>(-2 - address)].second},
                 {"reason", "failed"}});
            continue;
        }
        if (address < 0) {
            breakpoints.push_back({{"verified", false},
                                   {"message", "Keine Codeadresse: " + text},
                                   {"reason", "failed"}});
            continue;
        }
        const auto a = static_cast<std::uint16_t>(address);
        json bp = {{"id", wanted[a]},
                   {"instructionReference", AddressReference(a)},
                   {"verified", m_plantErrors.find(a) == m_plantErrors.end()}};
        // A planting error takes the place of a warning. With a warning alone the breakpoint stays
        // verified, as it really is planted.
        if (const auto e = m_plantErrors.find(a); e != m_plantErrors.end()) {
            bp["message"] = e->second;
            bp["reason"] = "failed";
        } else if (m_engine) {
            // An address the user chose is planted as asked, with the warning where it is
            // unsafe.
            if (std::string warning = PatchSafety().Check(a); !warning.empty()) {
                bp["message"] = "Warnung: " + warning;
            }
        }
        breakpoints.push_back(std::move(bp));
    }
    body = {{"breakpoints", std::move(breakpoints)}};
    return error;
}

// Brings the engine's breakpoints in line with the three lists: it gathers the addresses, hands
// over the conditions, pauses a running program, removes what is no longer wanted, plants what is
// new and lets the program run on. m_plantErrors is rebuilt each time, so the requests must read
// it after this call.
std::string CDapServer::SyncBreakpoints() {
    m_plantErrors.clear();
    // A set, because a line, a function and an instruction breakpoint may share one address, which
    // is planted once.
    std::set<std::uint16_t> wanted;
    for (const auto& [address, id] : m_instructionBreakpoints) {
        wanted.insert(address);
    }
    for (const auto& [file, list] : m_lineBreakpoints) {
        for (const LineBreakpoint& bp : list) {
            // A negative address marks a breakpoint that was refused or not found. Cast to 16
            // bits, -1 would become FFFFh and be planted there.
            if (bp.address >= 0) {
                wanted.insert(static_cast<std::uint16_t>(bp.address));
            }
        }
    }
    for (const FunctionBreakpoint& bp : m_functionBreakpoints) {
        if (bp.address >= 0) {
            wanted.insert(static_cast<std::uint16_t>(bp.address));
        }
    }
    if (!m_launched || !m_engine) {
        return {}; // planted at launch
    }
    GiveConditions();
    // The monitor plants only while the program is stopped; between two single steps it
    // stands, and the step goes on with the change.
    const bool wasRunning = Running() && !Stepping();
    if (wasRunning) {
        StopEvent stop;
        if (const LinkResult result = m_engine->Pause(stop); result < 0) {
            return ErrorText(result);
        }
        m_lineStepping = false;
        m_pc = stop.m_pc;
        if (stop.m_error == debug_code::kBoardReset || stop.m_error == debug_code::kProgramGone) {
            return {}; // it does not run on: the client hears of the restart
        }
    }
    std::string error;
    for (const UserBreakpoint& planted : m_engine->Breakpoints()) {
        if (!wanted.contains(planted.m_address)) {
            if (const LinkResult result = m_engine->RemoveBreakpoint(planted.m_address);
                result < 0) {
                error = ErrorText(result);
            }
        }
    }
    for (const std::uint16_t address : wanted) {
        if (m_engine->HasBreakpoint(address)) {
            continue;
        }
        // A failure here belongs to one address and is shown with that breakpoint; the others are
        // still tried. A failed removal has no entry in the answer to carry it, so it becomes the
        // error of the whole request.
        if (const LinkResult result = m_engine->AddBreakpoint(address); result < 0) {
            m_plantErrors[address] = ErrorText(result);
        }
    }
    if (wasRunning && error.empty()) {
        error = RunFrom(m_pc);
    }
    return error;
}

// Meant to be called again and again: it passes on output and finds out whether the program has
// stopped. Text from the board goes out first, so that it stands before the event that ends or
// stops the program.
void CDapServer::Poll() {
    for (const std::string& line : m_connection.TakeBoardLines()) {
        Output(line);
    }
    PollConsole();
    // EndSession destroys the engine, so the function must return here and not go on to ask it for
    // a report.
    if (m_launched && m_connection.BoardEnded()) {
        Output("Die virtuelle Platine hat sich beendet", "stderr");
        EndSession(false);
        SendEvent("terminated");
        return;
    }
    if (!Running() || (m_rxFd < 0 && !Stepping())) {
        return;
    }
    // While the program goes on by single steps, each call makes the next few.
    const std::optional<StopEvent> stop = m_engine->OnBreakReport();
    m_progress.SetStepping(Stepping());
    OutputBreakpointNotes();
    // Asked a second time because the report above may have brought program output with it. The
    // client then gets it before the stopped event.
    PollConsole();
    if (stop) {
        HandleStop(*stop);
    } else if (m_engine->TakeLostBoard()) {
        // The board went away under the program: the engine stands as after a failed
        // command, and the client hears of it as of a stop it cannot look into.
        m_lineStepping = false;
        const std::string text = ErrorText(link_code::kNoAnswer);
        Output(text, "important");
        SendStopped("exception", text);
    }
}

// Called by HandleStop when the engine reports a reset. TakeBoardReset gates the message; if it
// returns false, nothing is sent.
void CDapServer::TellBoardReset() {
    if (!m_engine || !m_engine->TakeBoardReset()) {
        return;
    }
    m_lineStepping = false;
    m_pc = m_engine->Pc();
    // Copied now, since EndSession below destroys the engine the text comes from.
    const std::string note = m_engine->BoardResetNote();
    Output(note, "important");
    if (!m_engine->ImageOnBoard()) {
        // The program went with the power: nothing of the session is left to debug.
        EndSession(false);
        SendEvent("terminated");
        return;
    }
    SendStopped("entry", note);
}

// Gathers the ids of the breakpoints at pc from the three lists, as one address can carry several.
// Refused entries hold -1 and cannot match: pc widens to an int from 0 to 65535, so even FFFFh
// compares as 65535.
std::vector<int> CDapServer::HitIds(std::uint16_t pc) const {
    std::vector<int> hit;
    if (const auto it = m_instructionBreakpoints.find(pc); it != m_instructionBreakpoints.end()) {
        hit.push_back(it->second);
    }
    for (const auto& [file, list] : m_lineBreakpoints) {
        for (const LineBreakpoint& bp : list) {
            if (bp.address == pc) {
                hit.push_back(bp.id);
            }
        }
    }
    for (const FunctionBreakpoint& bp : m_functionBreakpoints) {
        if (bp.address == pc) {
            hit.push_back(bp.id);
        }
    }
    return hit;
}

} // namespace zandrel
