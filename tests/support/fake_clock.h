#pragma once

#include "link/tick_clock.h"

#include <cstdint>

namespace zandrel {

/// A tick counter that moves only when told. Time is kept in 64 bits; NowMs() wraps at 2^32.
class FakeClock : public TickClock {
public:
    /// Returns the low 32 bits of the fake time.
    std::uint32_t NowMs() override { return static_cast<std::uint32_t>(m_time); }

    /// Returns the fake time in 64 bits (never wraps).
    std::uint64_t Time() const { return m_time; }

    /// Moves the fake time on by ms.
    void Advance(std::uint64_t ms) { m_time += ms; }

    /// Sets the fake time, e.g. just below the 32-bit wrap.
    void Set(std::uint64_t ms) { m_time = ms; }

private:
    std::uint64_t m_time = 0;
};

} // namespace zandrel
