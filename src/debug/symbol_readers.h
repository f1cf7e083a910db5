#pragma once

#include "debug/symbol_table.h"

#include <string>

namespace zandrel {

/// What one symbol file gave: -1 if it could not be read, else the symbols taken; lines that
/// are damaged or of no interest are skipped (the damaged ones counted).
struct SymbolReadResult {
    int m_symbols = -1;
    int m_skipped = 0;
};

/// SDCC's debug file: the linker records (L:) of globals, file-scope statics and functions,
/// with their space from the symbol and function records (S:, F:). Locals and lines are left
/// to the source-level reader.
SymbolReadResult ReadCdbSymbols(const std::string& path, CSymbolTable& table);

/// The linker's map: the "Value Global" lines of each area (C: code, D: data, X: external,
/// B: bit); names with '$' (line records) and the linker's own l_/s_ names are left out.
SymbolReadResult ReadMapSymbols(const std::string& path, CSymbolTable& table);

/// The assembler's symbol listing of an absolute program: labels as code symbols, the
/// program's own equates as numbers; the assembler's built-in SFR names are left out.
SymbolReadResult ReadAsmSymbols(const std::string& path, CSymbolTable& table);

} // namespace zandrel
