#pragma once

#include <array>
#include <cstdint>

namespace zandrel {

/// One slot of the breakpoint table: a planted breakpoint, or the end mark (address -1).
struct BreakpointSlot {
    std::int32_t m_address = -1;           // code address in the low 16 bits, -1 = end mark
    std::array<std::uint8_t, 3> m_saved{}; // code bytes at address, address+1, address+2
};

} // namespace zandrel
