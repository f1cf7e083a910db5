/*
 * Finds where a jump, call or conditional branch leads by walking the operand kinds in the
 * opcode's table row. The first code address among them ends the walk, and target is written only
 * then.
 */
#include "mcs51/branch_target.h"

#include "mcs51/opcode_table.h"

namespace zandrel {

bool BranchTarget(std::uint16_t address, std::uint8_t b0, std::uint8_t b1, std::uint8_t b2,
                  std::uint16_t& target) {
    const OpcodeInfo& info = kOpcodeTable[b0];
    const auto after = static_cast<std::uint16_t>(address + info.length);
    const std::uint8_t operands[2] = {b1, b2};
    int next = 0; // the operand byte the next operand kind takes
    for (const OperandKind kind : info.operands) {
        switch (kind) {
        case OperandKind::kRel:
            if (next > 1) {
                return false;
            }
            // The displacement is signed and counts from the following instruction: 80h FEh at
            // 0100h gives 0102h - 2 = 0100h.
            target = static_cast<std::uint16_t>(after + static_cast<std::int8_t>(operands[next]));
            return true;
        case OperandKind::kAddr11:
            // The upper five bits come from the following instruction: E1h 10h at 07FEh gives
            // 0800h + 0700h + 10h = 0F10h.
            target = static_cast<std::uint16_t>((after & 0xF800) | ((b0 & 0xE0) << 3) | b1);
            return true;
        case OperandKind::kAddr16:
            target = static_cast<std::uint16_t>(b1 << 8 | b2);
            return true;
        case OperandKind::kImm:
        case OperandKind::kDirect:
        case OperandKind::kDirectSrc:
        case OperandKind::kDirectDst:
        case OperandKind::kBit:
        case OperandKind::kNotBit:
            ++next;
            break;
        case OperandKind::kImm16:
            next += 2;
            break;
        default:
            break;
        }
    }
    return false;
}

} // namespace zandrel
