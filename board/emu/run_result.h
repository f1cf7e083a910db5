#pragma once

#include <cstdint>

namespace zandrel {

/// Why CEmulator::run returned.
enum class StopReason : std::int8_t {
    kCycleLimit = 0,     ///< the cycle budget is used up
    kBreakpoint = 1,     ///< the PC reached a breakpoint; the instruction there has not run
    kReservedOpcode = 2, ///< the PC points at the undefined opcode A5h, which did not run
    kWatch = 3,          ///< the last instruction made a watched access (CEmulator::WatchHits)
};

/// Outcome of CEmulator::run.
struct RunResult {
    StopReason reason = StopReason::kCycleLimit;
    std::uint64_t cycles = 0; ///< machine cycles that this run consumed
};

} // namespace zandrel
