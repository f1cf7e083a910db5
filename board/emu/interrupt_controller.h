#pragma once

#include <cstdint>

namespace zandrel {

class CEmulator;

class CStateReader;
class CStateWriter;

/// Interrupt sources, enables and priorities: two levels on the 8051 and 8052 (IP), four on the
/// 80535 (IP0/IP1 per source pair). A request is taken at an instruction boundary when its level
/// is above every level in service, but never right after RETI or a write to IE or IP: one more
/// instruction runs first.
class CInterruptController {
public:
    void Reset();

    /// Recomputes the pending request from flags, enables, priorities and levels in service,
    /// after a change at the current cycle.
    void Update(CEmulator& cpu);
    /// The same after a change at cycle `since`: a flag set in one machine cycle is polled in the
    /// next, so the request can be taken at an instruction boundary from since + 1 on.
    void Update(CEmulator& cpu, std::uint64_t since);

    /// True when a request is waiting to be taken.
    bool Pending() const { return m_pending; }
    /// True when the pending request may be taken at the instruction boundary `now`.
    bool Ready(std::uint64_t now) const { return m_pending && !m_hold && now >= m_eligible; }

    /// Takes the pending request: clears the flags the hardware clears, marks its level in
    /// service and returns its vector address.
    std::uint16_t Accept(CEmulator& cpu);

    /// RETI: the highest level in service ends.
    void Reti(CEmulator& cpu);

    /// Holds requests off for one instruction (after RETI, IE or IP writes).
    void Hold() { m_hold = true; }
    bool Held() const { return m_hold; }
    void ReleaseHold() { m_hold = false; }

    /// Bit mask of the priority levels in service (bit 0 = lowest).
    std::uint8_t LevelsInService() const { return m_inService; }

    /// Writes or reads back the state (emulator_state.cpp); load returns false when the
    /// buffer holds no valid state of this part.
    void Save(CStateWriter& out) const;
    bool Load(CStateReader& in);

private:
    void Recompute(CEmulator& cpu, std::uint64_t since);

    bool m_pending = false;
    bool m_hold = false;
    std::uint8_t m_inService = 0;
    int m_source = -1;
    std::uint8_t m_level = 0;     ///< priority level of the pending request
    std::uint64_t m_eligible = 0; ///< first boundary at which it may be taken
};

} // namespace zandrel
