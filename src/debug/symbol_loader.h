#pragma once

#include "debug/symbol_table.h"

#include <string>

namespace zandrel {

/// Reads the program's symbols from the files beside its object file (same name, other
/// extension) into one table: SDCC's .cdb, the linker's .map, the assembler's .sym and the
/// linker's listing .rst, in that order. Returns an empty text when names were read, else the one
/// German note for the status line that the session goes on without names.
std::string LoadSymbolsBeside(const std::string& objectPath, CSymbolTable& table);

} // namespace zandrel
