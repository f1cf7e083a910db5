#pragma once

#include <cstdint>

namespace zandrel {

/// Why a simulated run ended.
enum class SimStopReason : std::uint8_t {
    kBreakpoint,     ///< the PC reached a breakpoint; the instruction there has not run
    kPause,          ///< Stop was asked for
    kCycleLimit,     ///< the run's cycle budget is used up
    kStep,           ///< one instruction ran
    kReservedOpcode, ///< A5h at the PC, which does not run
    kPowerDown,      ///< the program powered the controller down: only a reset wakes it
    kSelfLoop,       ///< a jump to itself with interrupts off: the program has ended
    kHistoryStart,   ///< a run backwards reached the oldest recorded point
};

/// The end of a run: why, where and when.
struct SimStop {
    SimStopReason m_reason = SimStopReason::kPause;
    std::uint16_t m_pc = 0;
    std::uint64_t m_cycle = 0; ///< machine cycles since the simulator was made
};

} // namespace zandrel
