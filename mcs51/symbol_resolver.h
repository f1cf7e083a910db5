#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace zandrel {

/// Names a debugger knows for the operands of an instruction. Each hook may be empty; a hook
/// that returns an empty text has no name for the address, and the disassembler prints what it
/// prints without symbols (the SFR name or the hex number).
struct SymbolResolver {
    /// Label at a code address (jump and call targets).
    std::function<std::string(std::uint16_t)> codeLabel;
    /// Name of a direct address (00h-FFh: variables in internal RAM, SFRs).
    std::function<std::string(std::uint8_t)> directName;
    /// Name of a bit address (00h-FFh).
    std::function<std::string(std::uint8_t)> bitName;
};

} // namespace zandrel
