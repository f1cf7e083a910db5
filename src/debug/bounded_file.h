#pragma once

#include <cstdint>
#include <string>

namespace zandrel {

/// Every file the debugger reads beside the program (debug file, listing, map, symbol file,
/// source) comes through here, with one bound: far beyond what any program of a 64 KB code
/// space comes with, so a huge or endless file is refused instead of filling the memory.
namespace bounded_file {

inline constexpr std::uintmax_t kMaxBytes = 64 * 1024 * 1024;

enum class Result {
    kRead,
    kMissing,  // absent, unreadable, or not a regular file (a FIFO would block)
    kTooLarge, // over kMaxBytes
};

/// Reads the whole regular file at path into text (emptied unless the result is kRead).
Result Read(const std::string& path, std::string& text);

} // namespace bounded_file

} // namespace zandrel
