#pragma once

#include "debug/symbol.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zandrel {

/// Returns the lines of a regular file (a FIFO or a directory is not read, so nothing blocks),
/// without their CR LF or LF; nullopt if it cannot be read.
std::optional<std::vector<std::string>> ReadSymbolFileLines(const std::string& path);

/// The words of a line, split at spaces and tabs.
std::vector<std::string_view> SplitWords(std::string_view line);

/// Returns true with value set if text is 1 to 8 hex digits.
bool ParseHexWord(std::string_view text, unsigned long& value);

/// The space of a linker area from its name and attributes ("XSEG", "REL,CON,XDATA").
SymbolKind KindOfArea(std::string_view name, std::string_view attributes);

} // namespace zandrel
