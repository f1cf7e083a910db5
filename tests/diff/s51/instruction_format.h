#pragma once

#include <cstdint>
#include <string>

namespace zandrel {

/// The operand bytes of an MCS-51 instruction, worked out from the opcode's bit pattern
/// independently of the emulator's own table, so the differential test does not inherit its
/// faults. Each character stands for one byte after the opcode:
///   D direct address, S source / T destination of MOV direct,direct, B bit address,
///   I immediate data, H / L high / low byte of a 16-bit address or datum, R relative offset,
///   P low byte of an 11-bit page address.
std::string InstructionFormat(std::uint8_t opcode);

/// True for the opcodes that read or write external data memory.
bool TouchesExternalData(std::uint8_t opcode);

} // namespace zandrel
