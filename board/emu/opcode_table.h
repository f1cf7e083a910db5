#pragma once

#include "emu/opcode_info.h"

#include <array>

/// The single 256-entry table of the MCS-51 instruction set, indexed by opcode. A5h is the
/// reserved opcode: its slot is filled (mnemonic "DB", 1 byte) and its handler stops the CPU.
const std::array<OpcodeInfo, 256>& OpcodeTable();

/// The reserved opcode.
inline constexpr std::uint8_t kReservedOpcode = 0xA5;
