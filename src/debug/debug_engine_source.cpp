// The engine's source level: line steps and breakpoints on source lines.

#include "debug/debug_engine.h"

#include "debug/debug_result.h"
#include "debug/line_breakpoint.h"

namespace {

StepKind StepOf(CLineStepper::Kind kind) {
    switch (kind) {
    case CLineStepper::Kind::Over:
        return StepKind::kLineOver;
    case CLineStepper::Kind::Out:
        return StepKind::kLineOut;
    default:
        return StepKind::kLine;
    }
}

} // namespace

LinkResult CDebugEngine::LineStep(CLineStepper::Kind kind, std::uint16_t pc,
                                  std::optional<StopEvent>& stop) {
    stop.reset();
    m_lineStepNote.clear();
    if (m_running) {
        return debug_code::kRunning;
    }
    m_lineKind = kind;
    m_stepper = std::make_unique<CLineStepper>(m_source.Info(), *this, *this);
    std::uint16_t at = pc;
    const CLineStepper::Outcome outcome = m_stepper->Begin(kind, at);
    if (outcome == CLineStepper::Outcome::Running) {
        return 1;
    }
    if (outcome == CLineStepper::Outcome::Failed) {
        m_lineStepNote = m_stepper->Error();
        const LinkResult code = m_stepper->LinkError();
        m_stepper.reset();
        return code < 0 ? code : debug_code::kLineStepFailed;
    }
    stop = LineStepStop(outcome, at);
    return 1;
}

std::optional<StopEvent> CDebugEngine::ResumeLineStep(const StopEvent& stop) {
    std::uint16_t pc = stop.m_pc;
    const CLineStepper::Outcome outcome = m_stepper->Resume(pc);
    if (outcome == CLineStepper::Outcome::Running) {
        return std::nullopt;
    }
    if (outcome == CLineStepper::Outcome::Failed) {
        // The instructions stepped count: the stop is where the program stands now.
        StopEvent failed = LineStepStop(outcome, Pc());
        const LinkResult code = m_stepper->LinkError();
        failed.m_error = code < 0 ? code : debug_code::kLineStepFailed;
        m_lineStepNote = failed.m_note;
        return failed;
    }
    return LineStepStop(outcome, pc);
}

StopEvent CDebugEngine::LineStepStop(CLineStepper::Outcome, std::uint16_t pc) {
    StopEvent stop;
    stop.m_pc = pc;
    stop.m_step = StepOf(m_lineKind);
    stop.m_note = m_stepper != nullptr ? m_stepper->Error() : std::string();
    if (m_lineKind == CLineStepper::Kind::Out) {
        // Back at the return address: the caller's line goes on after the call.
        const CDebugInfo& info = m_source.Info();
        stop.m_atLineStart = info.LineAt(pc) == nullptr || info.IsLineStart(pc);
    }
    return stop;
}

LinkResult CDebugEngine::ToggleLineBreakpoint(const std::string& file, int line,
                                              std::string& error) {
    std::uint16_t address = 0;
    if (!CLineBreakpoint::Resolve(m_source.Info(), file, line, address, error)) {
        return debug_code::kNoLineCode;
    }
    return ToggleBreakpoint(address);
}
