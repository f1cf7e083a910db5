#pragma once

#include "debug/source_session.h"
#include "debug/symbol_table.h"

#include <string>

namespace zandrel {

/// Reads the program's symbols into one table: those of SDCC's debug file as the source
/// session read it (if it did), then from the files beside the
/// object file (same name, other extension): the linker's .map, the assembler's .sym and the
/// linker's listing .rst, in that order. Returns an empty text when names were read, else the
/// one German note for the status line that the session goes on without names.
std::string LoadSymbolsBeside(const std::string& objectPath, const CSourceSession& session,
                              CSymbolTable& table);

} // namespace zandrel
