#pragma once

#include <cstdint>

namespace zandrel {

/// The kinds of operand an MCS-51 instruction can have, as the disassembler prints them.
enum class OperandKind : std::uint8_t {
    kNone,
    kA,
    kAB,
    kC,
    kDptr,
    kAtDptr,    ///< @DPTR
    kAtADptr,   ///< @A+DPTR
    kAtAPc,     ///< @A+PC
    kReg,       ///< Rn, n = opcode & 7
    kAtReg,     ///< @Ri, i = opcode & 1
    kImm,       ///< #data, the next operand byte
    kImm16,     ///< #data16, two operand bytes high first
    kDirect,    ///< direct address, the next operand byte
    kDirectSrc, ///< MOV direct,direct: the source sits in the first operand byte
    kDirectDst, ///< MOV direct,direct: the destination sits in the second operand byte
    kBit,       ///< bit address
    kNotBit,    ///< /bit
    kRel,       ///< relative target, shown as the absolute address
    kAddr11,    ///< AJMP/ACALL page address
    kAddr16,    ///< LJMP/LCALL address
};

} // namespace zandrel
