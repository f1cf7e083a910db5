#pragma once

#include <array>
#include <cstdint>

namespace zandrel {

/// The 8051 register set the monitor reads and writes in one block. On the wire the order is
/// A, B, SP, DPH, DPL, PSW, R0..R7; the program counter is not part of it.
struct TargetRegisters {
    std::uint8_t m_a = 0;
    std::uint8_t m_b = 0;
    std::uint8_t m_sp = 0;
    std::uint16_t m_dptr = 0;
    std::array<std::uint8_t, 8> m_r{}; // the bank that PSW selects
    std::uint8_t m_psw = 0;
};

} // namespace zandrel
