#pragma once

#include <string>

namespace zandrel {

/// Value of label in a symbol listing of the assembler or linker: the hex number right after
/// the label (sdas symbol tables: "name ... 008054 R") or, with valueBefore, right before it
/// (SDCC map files: "C:   0000806D  name"). -1 if the file has no such line.
int SymbolTableValue(const std::string& path, const std::string& label, bool valueBefore = false);

} // namespace zandrel
