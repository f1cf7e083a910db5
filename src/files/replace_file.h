#pragma once

#include "link/file_calls.h"

#include <cstdint>
#include <span>
#include <string>

namespace zandrel {

/// Writes bytes into a new file beside path, flushes it to the disk and renames it over path
/// (the file a symbolic link names, where path is one), so that a failure at any point leaves
/// the old file as it was. A path that names no regular file, or a write-protected one, is
/// left alone. Returns 1 when the new file is in place, -1 otherwise.
std::int16_t ReplaceRegularFile(const std::string& path, std::span<const std::uint8_t> bytes,
                                const FileCalls& calls = SystemFileCalls());

} // namespace zandrel
