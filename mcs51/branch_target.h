#pragma once

#include <cstdint>

namespace zandrel {

/// The code address an instruction at address (opcode b0, operand bytes b1, b2) can go to
/// other than the next instruction: the target of a jump, a call or a conditional branch.
/// Returns false for an instruction without one (also JMP @A+DPTR and RET, whose targets the
/// bytes do not show).
bool BranchTarget(std::uint16_t address, std::uint8_t b0, std::uint8_t b1, std::uint8_t b2,
                  std::uint16_t& target);

} // namespace zandrel
