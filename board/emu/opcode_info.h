#pragma once

#include "emu/operand_kind.h"

#include <array>
#include <cstdint>

class CEmulator;

/// Executes one instruction; the PC already points behind it, b1 and b2 are the bytes after
/// the opcode (whether the instruction uses them or not).
using OpHandler = void (*)(CEmulator& cpu, std::uint8_t op, std::uint8_t b1, std::uint8_t b2);

/// One slot of the opcode table: everything execution, cycle counting and disassembly need.
struct OpcodeInfo {
    const char* mnemonic = nullptr;
    std::uint8_t length = 0; ///< bytes, 1 to 3
    std::uint8_t cycles = 0; ///< machine cycles, 1, 2 or 4
    std::array<OperandKind, 3> operands{OperandKind::kNone, OperandKind::kNone, OperandKind::kNone};
    OpHandler handler = nullptr;
};
