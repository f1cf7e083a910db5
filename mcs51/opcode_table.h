#pragma once

#include "mcs51/opcode_info.h"

#include <array>

/// The single 256-entry description of the MCS-51 instruction set, indexed by opcode. A5h is the
/// reserved opcode: its slot is filled (mnemonic "DB", 1 byte).
const std::array<OpcodeInfo, 256>& OpcodeTable();

/// The reserved opcode.
inline constexpr std::uint8_t kReservedOpcode = 0xA5;
