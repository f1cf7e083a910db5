#pragma once

#include <cstdint>

namespace zandrel {

/// The controller fitted to the board; the values match the debugger's controller type codes.
enum class ChipType : std::uint8_t {
    k8051 = 1,  ///< 8031/8051: 128 bytes internal RAM, timers 0 and 1, two priority levels
    k8052 = 2,  ///< 8032/8052: 256 bytes internal RAM, timer 2 with baud-rate mode
    k80535 = 3, ///< 80535: 256 bytes, its own timer 2, ports 4 to 6, A/D, four priority levels
};

} // namespace zandrel
