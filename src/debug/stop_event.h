#pragma once

#include "link/link_result.h"

#include <cstdint>

/// Why the user program stopped, as a front end reports it.
enum class StopReason : std::uint8_t {
    kBreakpoint, ///< a user breakpoint was reached
    kStep,       ///< a single step, step over or step out has finished
    kPause,      ///< the user stopped the program
    kEntry,      ///< the program stands at its start, nothing has run yet
    kTarget,     ///< a run to an address reached it
};

/// One stop of the user program.
struct StopEvent {
    StopReason m_reason = StopReason::kStep;
    std::uint16_t m_pc = 0;
    /// 1, or the first negative result met after the stop itself (lifting a temporary
    /// breakpoint, reading SP): the program has stopped all the same.
    LinkResult m_error = 1;
};
