// The simulator's requests: back in the program's history, and its UART as the console.
#include "dap/dap_server.h"

#include "debug/debug_result.h"

namespace zandrel {

std::string CDapServer::OnStepBack(const json& arguments, json&) {
    if (std::string error = CheckThread(arguments); !error.empty()) {
        return error;
    }
    if (std::string error = NeedStopped(); !error.empty()) {
        return error;
    }
    StopEvent stop;
    const LinkResult result = arguments.value("granularity", std::string()) == "instruction"
                                  ? m_engine->StepBack(stop)
                                  : m_engine->StepBackLine(stop);
    return BackStopped(result, stop);
}

std::string CDapServer::OnReverseContinue(const json& arguments, json&) {
    if (std::string error = CheckThread(arguments); !error.empty()) {
        return error;
    }
    if (std::string error = NeedStopped(); !error.empty()) {
        return error;
    }
    StopEvent stop;
    return BackStopped(m_engine->ReverseContinue(stop), stop);
}

std::string CDapServer::BackStopped(LinkResult result, const StopEvent& stop) {
    if (result < 0) {
        return DebugErrorText(result);
    }
    m_pc = stop.m_pc;
    if (stop.m_error < 0) {
        // The oldest point recorded: the program stands there, and the user is told why.
        Output(DebugErrorText(stop.m_error));
        SendStopped("step", DebugErrorText(stop.m_error));
    } else if (!stop.m_dataHits.empty()) {
        DataStopped(stop);
    } else if (stop.m_reason == StopReason::kBreakpoint) {
        SendStopped("breakpoint", "Programm an Breakpoint angehalten", HitIds(m_pc));
    } else {
        SendStopped("step");
    }
    return {};
}

void CDapServer::PollConsole() {
    // On a board the program shares the monitor's line: its bytes come between the reports.
    if (m_launched && m_engine) {
        if (std::string text = m_engine->TakeProgramOutput(); !text.empty()) {
            SendEvent("output", {{"category", "stdout"}, {"output", std::move(text)}});
        }
    }
}

} // namespace zandrel
