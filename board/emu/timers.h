#pragma once

#include <cstdint>

namespace zandrel {

class CEmulator;

class CStateReader;
class CStateWriter;

/// Timers 0 and 1 (modes 0 to 3) and timer 2 (8052 or 80535 flavour). The counts live in their
/// SFRs and are brought up to date lazily: Sync() before any access, NextEvent() to know when an
/// overflow will set a flag that is clear now, so the CPU need not tick them per instruction.
class CTimers {
public:
    void Reset(std::uint64_t now) {
        m_synced = now;
        m_t2Phase = 0;
        m_t1Overflows = 0;
        m_t2Overflows = 0;
    }

    /// Advances every running timer from the last sync to `now`, setting flags and reloading.
    void Sync(CEmulator& cpu, std::uint64_t now);

    /// Earliest cycle at which an overflow sets a flag that is clear now; UINT64_MAX if none.
    std::uint64_t NextEvent(const CEmulator& cpu) const;

    /// A falling edge on a counter or trigger input: 0 = T0, 1 = T1, 2 = T2, 3 = T2EX.
    void InputEdge(CEmulator& cpu, int input);

    /// Machine cycles between two timer-1 overflows when it runs from the cycle clock with a
    /// fixed period (mode 2 reload, or the full count of modes 0 and 1); 0 when it is stopped or
    /// counts pin edges.
    double Timer1Period(const CEmulator& cpu) const;

    /// Machine cycles between two overflows of the 8052's timer 2 in baud-rate mode, 0 when it
    /// is stopped or counts pin edges.
    double Timer2BaudPeriod(const CEmulator& cpu) const;

    /// Overflows of timer 1, and of the 8052's timer 2 as a baud-rate generator, since reset:
    /// the serial port's bit clock divides them down. Valid after Sync().
    std::uint64_t Timer1Overflows() const { return m_t1Overflows; }
    std::uint64_t Timer2Overflows() const { return m_t2Overflows; }

    /// Machine cycles from the last sync to the next overflow of timer 1 (running from the cycle
    /// clock) or of timer 2 in baud-rate mode; 0 when it does not run so.
    double Timer1ToOverflow(const CEmulator& cpu) const;
    double Timer2ToOverflow(const CEmulator& cpu) const;

    /// The 80535's timer 2 prescaler phase (with T2PS): cycles counted towards the next step.
    std::uint8_t Timer2Phase() const { return m_t2Phase; }

    /// Writes or reads back the state (emulator_state.cpp); load returns false when the
    /// buffer holds no valid state of this part.
    void Save(CStateWriter& out) const;
    bool Load(CStateReader& in);

private:
    bool TimerRuns(const CEmulator& cpu, int timer) const;
    bool Timer2Runs(const CEmulator& cpu) const;
    void Advance01(CEmulator& cpu, std::uint64_t n);
    void Advance2(CEmulator& cpu, std::uint64_t n);
    /// Counts timer 2 on by `steps`, reloading as its mode says, and raises its overflow flag
    /// (except in the 8052's baud-rate mode); returns the overflows.
    static std::uint64_t Count2(CEmulator& cpu, std::uint64_t steps);

    std::uint64_t m_synced = 0;
    std::uint64_t m_t1Overflows = 0;
    std::uint64_t m_t2Overflows = 0;
    std::uint8_t m_t2Phase = 0; ///< the 80535's divide-by-two prescaler
};

} // namespace zandrel
