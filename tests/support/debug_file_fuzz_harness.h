#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace zandrel {

/// Reads data as the debugger's files: up to the first NUL the debug file (also as the symbol
/// readers' .cdb, .map and .sym), up to the second an expression, the rest the listing beside
/// the debug file. Every type read must fit its sizes; every global and the expression are
/// shown and written on a memory of the board's sizes, whose every access must stay inside
/// it; a value read has its type's size. Returns an empty string, or the first promise broken.
std::string FuzzDebugFiles(std::span<const std::uint8_t> data);

} // namespace zandrel
