#pragma once

#include <cstdint>
#include <limits>

namespace zandrel {

class CStateReader;
class CStateWriter;

/// The 80535's watchdog: a 16-bit counter of machine cycles that software starts by setting
/// SWDT (IEN1.6) and can never stop; starting it sets WDTS (IP0.6). It is refreshed (counts
/// from 0000h again) only by setting WDT (IEN0.6) and then SWDT with a one-cycle instruction
/// right after: WDT reads 1 in the cycle after it was set and clears itself in the second.
/// At counter state FFFCh it resets the controller, which stays in reset until the count
/// wraps to 0000h; the watchdog runs on through its own reset, and WDTS tells the program.
class CWatchdog {
public:
    static constexpr std::uint64_t kNever = std::numeric_limits<std::uint64_t>::max();
    /// Counter state at which the watchdog resets the controller.
    static constexpr std::uint64_t kResetState = 0xFFFC;
    /// Machine cycles of a full count.
    static constexpr std::uint64_t kPeriod = 0x10000;

    /// The reset pin stops it.
    void Reset() {
        m_running = false;
        m_wdtCycle = kNever;
    }
    /// WDT written as 1 by the instruction ending at `instructionEnd`.
    void WdtSet(std::uint64_t instructionEnd) { m_wdtCycle = instructionEnd; }
    /// True when WDT reads 1 in the machine cycle `cycle`: only in the one after the write.
    bool WdtReadsSet(std::uint64_t cycle) const { return cycle == m_wdtCycle; }
    /// SWDT written as 1 by the instruction from `instructionStart` to `instructionEnd`.
    /// Returns true when this started the watchdog.
    bool SwdtSet(std::uint64_t instructionStart, std::uint64_t instructionEnd) {
        const bool start = !m_running;
        // A refresh: the write falls into the cycle in which WDT still reads 1.
        if (start || (instructionStart == m_wdtCycle && instructionEnd == m_wdtCycle + 1)) {
            m_running = true;
            m_from = instructionEnd;
        }
        m_wdtCycle = kNever;
        return start;
    }
    bool Running() const { return m_running; }
    /// The cycle of the watchdog reset; kNever while it is stopped.
    std::uint64_t NextEvent() const { return m_running ? m_from + kResetState : kNever; }
    /// When the count wraps to 0000h, which ends the reset it caused.
    std::uint64_t WrapCycle() const { return m_from + kPeriod; }
    /// Its own reset leaves it running: the next count starts at the wrap.
    void RunOn() {
        m_from += kPeriod;
        m_wdtCycle = kNever;
    }

    /// Writes or reads back the state (emulator_state.cpp); load returns false when the
    /// buffer holds no valid state of this part.
    void Save(CStateWriter& out) const;
    bool Load(CStateReader& in);

private:
    bool m_running = false;
    std::uint64_t m_from = 0;
    std::uint64_t m_wdtCycle = kNever;
};

} // namespace zandrel
