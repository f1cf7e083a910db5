#pragma once

#include <array>
#include <cstdint>

namespace zandrel {

/// The 128 SFR values of addresses 0x80..0xFF; byte i is the SFR at 0x80 + i.
using SfrBlock = std::array<std::uint8_t, 128>;

} // namespace zandrel
