#pragma once

#include "debug/debug_info.h"
#include "debug/symbol_table.h"

#include <string>

namespace zandrel {

/// What one symbol file gave: -1 if it could not be read, else the symbols taken; lines that
/// are damaged or of no interest are skipped (the damaged ones counted).
struct SymbolReadResult {
    int m_symbols = -1;
    int m_skipped = 0;
};

/// The names of SDCC's debug file, as the session read it (CSourceSession): globals,
/// file-scope statics and functions with their addresses, spaces and sizes; the records it
/// skipped count as damaged. Locals and lines are the source level's.
SymbolReadResult ReadCdbSymbols(const CDebugInfo& info, CSymbolTable& table);

/// The linker's map: the "Value Global" lines of each area (C: code, D: data, X: external,
/// B: bit); names with '$' (line records) and the linker's own l_/s_ names are left out.
SymbolReadResult ReadMapSymbols(const std::string& path, CSymbolTable& table);

/// The assembler's symbol listing: labels of absolute areas as code symbols (a relocatable
/// area's offsets are not addresses), the program's own equates as numbers; the assembler's
/// built-in SFR names are left out.
SymbolReadResult ReadAsmSymbols(const std::string& path, CSymbolTable& table);

/// The linker's relocated listing (.rst): every label with its address in the space of its
/// area, a variable with the bytes its .ds lines reserve; local labels are left out.
SymbolReadResult ReadListingSymbols(const std::string& path, CSymbolTable& table);

} // namespace zandrel
