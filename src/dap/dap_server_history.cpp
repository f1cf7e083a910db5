// The simulator's requests: back in the program's history, and its UART as the console.
#include "dap/dap_server.h"

#include "debug/debug_result.h"
#include "debug/sim_target.h"
#include "sim/sim_result.h"

#include <functional>

namespace zandrel {

namespace {

/// A source line as one number: the file's name and the line in it.
long LineKey(const CdbLine* line) {
    if (line == nullptr) {
        return -1;
    }
    return static_cast<long>((std::hash<std::string>()(line->file) & 0x7FFFFF) << 24) + line->line;
}

} // namespace

std::string CDapServer::HistoryTarget(const json& arguments, CSimTarget*& sim) {
    if (std::string error = CheckThread(arguments); !error.empty()) {
        return error;
    }
    if (std::string error = NeedStopped(); !error.empty()) {
        return error;
    }
    sim = m_connection.Simulator();
    return sim == nullptr ? DebugErrorText(debug_code::kNotSupported) : std::string();
}

std::string CDapServer::OnStepBack(const json& arguments, json&) {
    CSimTarget* sim = nullptr;
    if (std::string error = HistoryTarget(arguments, sim); !error.empty()) {
        return error;
    }
    const bool byInstruction = arguments.value("granularity", std::string()) == "instruction" ||
                               Info().LineAt(m_pc) == nullptr;
    std::uint16_t pc = m_pc;
    const LinkResult result =
        byInstruction
            ? sim->StepBack(pc)
            : sim->StepBackLine([this](std::uint16_t a) { return LineKey(Info().LineAt(a)); }, pc);
    return BackStopped(result, pc, "step");
}

std::string CDapServer::OnReverseContinue(const json& arguments, json&) {
    CSimTarget* sim = nullptr;
    if (std::string error = HistoryTarget(arguments, sim); !error.empty()) {
        return error;
    }
    std::uint16_t pc = m_pc;
    const LinkResult result = sim->ReverseContinue(pc);
    return BackStopped(result, pc, "breakpoint");
}

std::string CDapServer::BackStopped(LinkResult result, std::uint16_t pc, const char* reason) {
    if (result < 0 && result != sim_code::kHistoryStart) {
        return DebugErrorText(result);
    }
    m_pc = pc;
    m_engine->NoteStop(result == 1 && std::string(reason) == "breakpoint" ? StopReason::kBreakpoint
                                                                          : StopReason::kStep,
                       pc);
    if (result == sim_code::kHistoryStart) {
        // The oldest point recorded: the program stands there, and the user is told why.
        Output(DebugErrorText(result));
        SendStopped("step", DebugErrorText(result));
        return {};
    }
    if (std::string(reason) == "breakpoint") {
        SendStopped("breakpoint", "Programm an Breakpoint angehalten", HitIds(m_pc));
    } else {
        SendStopped("step");
    }
    return {};
}

void CDapServer::PollConsole() {
    if (CSimTarget* sim = m_connection.Simulator()) {
        if (std::string text = sim->TakeConsoleOutput(); !text.empty()) {
            Output(text, "stdout");
        }
    }
}

} // namespace zandrel
