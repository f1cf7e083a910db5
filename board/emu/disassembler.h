#pragma once

#include "emu/chip_type.h"

#include <cstdint>
#include <string>

/// Text of the instruction made of bytes b0 (opcode), b1, b2 at `address`, in assembler syntax:
/// upper-case mnemonic, a space, operands separated by ',', hex numbers as 0FFh, SFRs and SFR
/// bits by name for the chip (ACC, P1.0, TI), jump targets as absolute addresses.
/// Returns the instruction's length in bytes (1 to 3).
int DisassembleInstruction(ChipType chip, std::uint16_t address, std::uint8_t b0, std::uint8_t b1,
                           std::uint8_t b2, std::string& text);

/// Name of an SFR address (80h-FFh) on the chip, or nullptr when it has none.
const char* SfrName(ChipType chip, std::uint8_t address);

/// Name of an SFR bit (80h-FFh) that has its own name on the chip (TI, EA, CY), or nullptr.
const char* SfrBitName(ChipType chip, std::uint8_t bitAddress);
