#pragma once

#include "link/tick_clock.h"

namespace zandrel {

/// The program's tick counter: the monotonic clock in milliseconds, cut to 32 bits.
class SteadyTickClock : public TickClock {
public:
    /// Returns the milliseconds of std::chrono::steady_clock modulo 2^32.
    std::uint32_t NowMs() override;
};

} // namespace zandrel
