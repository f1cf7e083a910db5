#pragma once

#include <cstdint>

namespace zandrel {

/// Something from outside the program that changed the machine between two instructions: the
/// history logs it at its cycle so that a replay does it again at the same point.
struct SimInput {
    enum class Kind : std::uint8_t {
        kReset,     ///< the reset button, then the PC at the program start
        kSetPc,     ///< m_address is the new PC
        kSfr,       ///< an SFR write with its side effects
        kIdata,     ///< internal RAM, indirect
        kXdata,     ///< external data
        kCode,      ///< code memory
        kPortInput, ///< m_address is the port, m_value the levels driven onto it
        kAnalog,    ///< m_address is the 80535's analog channel
        kUartByte,  ///< a frame onto RXD at m_baud
    };
    std::uint64_t m_cycle = 0;
    Kind m_kind = Kind::kReset;
    std::uint16_t m_address = 0;
    std::uint8_t m_value = 0;
    double m_baud = 0;
};

} // namespace zandrel
