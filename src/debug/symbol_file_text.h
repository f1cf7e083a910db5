#pragma once

#include <optional>
#include <string>
#include <vector>

/// Returns the lines of a regular file (a FIFO or a directory is not read, so nothing blocks),
/// without their CR LF or LF; nullopt if it cannot be read.
std::optional<std::vector<std::string>> ReadSymbolFileLines(const std::string& path);
