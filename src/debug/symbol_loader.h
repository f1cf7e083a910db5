#pragma once

#include "debug/symbol_table.h"

#include <string>

namespace zandrel {

/// Reads the program's symbols from the files beside its object file (same name, other
/// extension): SDCC's .cdb, else the linker's .map, else the assembler's .sym; the first that
/// gives names wins. Returns an empty text when names were read, else the one German note
/// for the status line that the session goes on without names.
std::string LoadSymbolsBeside(const std::string& objectPath, CSymbolTable& table);

} // namespace zandrel
