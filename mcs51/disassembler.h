#pragma once

#include "mcs51/chip_type.h"
#include "mcs51/sfr_names.h"
#include "mcs51/symbol_resolver.h"

#include <cstdint>
#include <string>

namespace zandrel {

/// Text of the instruction made of bytes b0 (opcode), b1, b2 at `address`, in assembler syntax:
/// upper-case mnemonic, a space, operands separated by ',', hex numbers as 0FFh, SFRs and SFR
/// bits by name for the chip (ACC, P1.0, TI), jump targets as absolute addresses.
/// Returns the instruction's length in bytes (1 to 3).
int DisassembleInstruction(ChipType chip, std::uint16_t address, std::uint8_t b0, std::uint8_t b1,
                           std::uint8_t b2, std::string& text);

/// The same with the names `symbols` knows in the operands (LCALL add_entry, MOV counter,A);
/// an address it has no name for prints as above.
int DisassembleInstruction(ChipType chip, std::uint16_t address, std::uint8_t b0, std::uint8_t b1,
                           std::uint8_t b2, std::string& text, const SymbolResolver& symbols);

} // namespace zandrel
