#pragma once

#include "debug/debug_result.h"

#include <cstdint>
#include <string>

namespace zandrel {

/// Why the user program stopped, as a front end reports it.
enum class StopReason : std::uint8_t {
    kBreakpoint, ///< a user breakpoint was reached
    kStep,       ///< a single step, step over or step out has finished
    kPause,      ///< the user stopped the program
    kEntry,      ///< the program stands at its start, nothing has run yet
    kTarget,     ///< a run to an address reached it
};

/// Which step ended with a stop of reason kStep, so that the front ends can name it.
enum class StepKind : std::uint8_t {
    kInstruction, ///< one instruction
    kOver,        ///< an instruction, a call run through
    kOut,         ///< to the return address of the routine
    kLine,        ///< a source line, into called functions
    kLineOver,    ///< a source line, calls run through
    kLineOut,     ///< to the calling line
};

/// One stop of the user program.
struct StopEvent {
    StopEvent() = default;
    StopEvent(StopReason reason, std::uint16_t pc, LinkResult error)
        : m_reason(reason), m_pc(pc), m_error(error) {}

    StopReason m_reason = StopReason::kStep;
    std::uint16_t m_pc = 0;
    /// 1, or the first negative result met after the stop itself (lifting a temporary
    /// breakpoint, reading SP): the program has stopped all the same.
    LinkResult m_error = 1;
    StepKind m_step = StepKind::kInstruction;
    /// False when a step out of a function stopped inside the caller's line, whose rest has
    /// not run yet.
    bool m_atLineStart = true;
    /// A line step's note: why it failed or where it gave up (German, empty when none).
    std::string m_note;

    /// What a front end shows for the stop's failure: a failed line step with its note.
    DebugResult Result() const {
        return m_error == debug_code::kLineStepFailed ? DebugResult(m_error, m_note)
                                                      : DebugResult(m_error);
    }
};

} // namespace zandrel
