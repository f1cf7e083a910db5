#pragma once

#include <cstdint>
#include <limits>

class CStateReader;
class CStateWriter;

/// The 80535's watchdog: a 16-bit counter of machine cycles that software starts by setting
/// SWDT (IEN1.6) and can never stop. It is refreshed (counts from 0000h again) only by setting
/// WDT (IEN0.6) and then, in the very next instruction, SWDT; both bits read 0. When it runs
/// over, the controller is reset and WDTS (IP0.6) tells the program so.
class CWatchdog {
public:
    static constexpr std::uint64_t kNever = std::numeric_limits<std::uint64_t>::max();
    /// Machine cycles from a start or refresh to the reset.
    static constexpr std::uint64_t kPeriod = 65536;

    /// A reset stops it.
    void reset() {
        m_running = false;
        m_armEnd = kNever;
    }
    /// WDT written as 1 by the instruction ending at `instructionEnd`.
    void wdtSet(std::uint64_t instructionEnd) { m_armEnd = instructionEnd; }
    /// SWDT written as 1 by the instruction from `instructionStart` to `instructionEnd`.
    void swdtSet(std::uint64_t instructionStart, std::uint64_t instructionEnd) {
        if (!m_running || m_armEnd == instructionStart) {
            m_running = true;
            m_from = instructionEnd;
        }
        m_armEnd = kNever;
    }
    bool running() const { return m_running; }
    /// The cycle of the watchdog reset; kNever while it is stopped.
    std::uint64_t nextEvent() const { return m_running ? m_from + kPeriod : kNever; }

    /// Writes or reads back the state (emulator_state.cpp); load returns false when the
    /// buffer holds no valid state of this part.
    void save(CStateWriter& out) const;
    bool load(CStateReader& in);

private:
    bool m_running = false;
    std::uint64_t m_from = 0;
    std::uint64_t m_armEnd = kNever;
};
