#pragma once

#include "link/file_calls.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace zandrel {

enum class ReadFileResult : std::uint8_t {
    kRead,    ///< bytes hold the whole file
    kMissing, ///< there is no file of that name
    kNotOurs, ///< something else is there: no regular file, unreadable, or over the size
};

/// Reads the regular file at path (read-only, never blocking on a FIFO) of at most maxSize
/// bytes into bytes. Returns what was found; bytes is empty unless kRead.
ReadFileResult ReadRegularFile(const std::string& path, std::size_t maxSize, std::string& bytes,
                               const FileCalls& calls = SystemFileCalls());

} // namespace zandrel
