#pragma once

#include <cstdint>

namespace zandrel {

/// A millisecond tick counter of 32 bits that wraps; differences are taken modulo 2^32.
class TickClock {
public:
    virtual ~TickClock() = default;

    /// Returns the current tick in milliseconds.
    virtual std::uint32_t NowMs() = 0;
};

} // namespace zandrel
