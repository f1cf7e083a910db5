#pragma once

#include <cstdint>

namespace zandrel {

/// One frame the program transmitted, as it appears on TXD.
struct UartTxByte {
    std::uint64_t endCycle = 0; ///< machine cycle at which the stop bit ends on the line
    double bitCycles = 0;       ///< length of one bit in machine cycles (the baud rate in effect)
    std::uint8_t data = 0;
    std::uint8_t ninthBit = 0; ///< TB8 in modes 2 and 3, 1 (the stop bit) in mode 1
    std::uint8_t mode = 1;     ///< UART mode 0 to 3 it was sent in
};

} // namespace zandrel
