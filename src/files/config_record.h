#pragma once

#include "link/file_calls.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace zandrel {

/// The settings kept between runs: one 30-byte little-endian record, no header.
struct ConfigRecord {
    std::int16_t m_port = 1;           // 1..4, COM1..COM4
    std::int16_t m_baudIndex = 2;      // 1..5: 1200, 2400, 4800, 9600, 19200 Bd
    std::int16_t m_statusWndOpen = 0;  // written, never read back
    std::int16_t m_sfrWndOpen = 0;     // written, never read back
    std::int16_t m_controllerType = 1; // 1 = 8031/8051, 2 = 8032/8052, 3 = 80535
    std::string m_extension = "obj";   // code page 1252 bytes; only three are stored
};

inline constexpr std::size_t kConfigRecordSize = 30;
inline constexpr std::string_view kConfigFileName = "zandrel.cfg";

using ConfigBytes = std::array<std::uint8_t, kConfigRecordSize>;

/// The record held by bytes (at most 30 are looked at). Each field the bytes hold completely
/// is validated and falls back to its default on its own; a field cut off takes its default.
ConfigRecord DecodeConfigRecord(std::span<const std::uint8_t> bytes);

/// The 30 bytes of the record: the extension cut to three characters and ended by a NUL,
/// zeros in the reserved bytes and behind the NUL.
ConfigBytes EncodeConfigRecord(const ConfigRecord& record);

/// Reads the record from path, opened for reading only, through calls.
/// Returns 1 if the file was read (a short file fills the rest with defaults),
/// -1 if it could not be opened or read, or is no regular file (record gets every default).
std::int16_t LoadConfigFile(const std::string& path, ConfigRecord& record,
                            const FileCalls& calls = SystemFileCalls());

/// Writes the 30 bytes into a new file beside path, flushes it to the disk and renames it
/// over path (the file a symbolic link names, where path is one), so that a failure at any
/// point leaves the old settings as they were. A path that names no regular file, or a
/// write-protected one, is left alone. Returns 1 when the new file is in place, -1 otherwise.
std::int16_t SaveConfigFile(const std::string& path, const ConfigRecord& record,
                            const FileCalls& calls = SystemFileCalls());

} // namespace zandrel
