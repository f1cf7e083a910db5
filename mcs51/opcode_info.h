#pragma once

#include "mcs51/operand_kind.h"

#include <array>
#include <cstdint>

namespace zandrel {

/// One opcode of the instruction set: what cycle counting and disassembly need.
struct OpcodeInfo {
    const char* mnemonic = nullptr;
    std::uint8_t length = 0; ///< bytes, 1 to 3
    std::uint8_t cycles = 0; ///< machine cycles, 1, 2 or 4
    std::array<OperandKind, 3> operands{OperandKind::kNone, OperandKind::kNone, OperandKind::kNone};
};

} // namespace zandrel
