#pragma once

#include "link/link_result.h"
#include "mcs51/chip_type.h"

#include <cstdint>
#include <string>
#include <vector>

namespace zandrel {

class CDebugEngine;

/// One line of the disassembly window.
struct DisasmLine {
    std::uint16_t m_address = 0;
    std::uint8_t m_length = 1;
    std::string m_bytes; ///< "12 80 54"
    std::string m_label; ///< the code label at the address, empty if none
    std::string m_text;  ///< "LCALL add_entry"
};

/// Disassembles count instructions from address with the session's names in the operands and
/// code as the program has it (never the monitor's patches). Stops after FFFFh. Returns 1 with
/// lines filled, or the link's failure (lines up to there).
LinkResult Disassemble(CDebugEngine& engine, ChipType chip, std::uint16_t address, int count,
                       std::vector<DisasmLine>& lines);

/// Returns the start of the instruction that ends at address: the nearest of address-3 ..
/// address-1 whose instruction is that long, else address-1; 0 stays 0.
std::uint16_t PreviousInstruction(CDebugEngine& engine, std::uint16_t address);

} // namespace zandrel
