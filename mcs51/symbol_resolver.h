#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace zandrel {

/// A name for an address and how far the address lies inside the object of that name (0 at its
/// start); an empty name means none is known.
struct NamedPlace {
    std::string name;
    unsigned offset = 0;
};

/// Names a debugger knows for the operands of an instruction. Each hook may be empty; a hook
/// that returns an empty text has no name for the address, and the disassembler prints what it
/// prints without symbols (the SFR name or the hex number).
struct SymbolResolver {
    /// Label at a code address (relative jump targets, and call and jump targets when
    /// callTarget is empty).
    std::function<std::string(std::uint16_t)> codeLabel;
    /// The routine or object holding the target of LCALL, LJMP, ACALL and AJMP.
    std::function<NamedPlace(std::uint16_t)> callTarget;
    /// Name of a direct address (00h-FFh: variables in internal RAM, SFRs), or the variable
    /// the address lies inside.
    std::function<NamedPlace(std::uint8_t)> directName;
    /// Name of a bit address (00h-FFh).
    std::function<std::string(std::uint8_t)> bitName;
    /// The object that MOV DPTR,# points into (external data or code); empty leaves the
    /// number.
    std::function<NamedPlace(std::uint16_t)> dataPointer;
};

} // namespace zandrel
