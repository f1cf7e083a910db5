#pragma once

#include "files/sfr_entry.h"
#include "link/file_calls.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace zandrel {

/// Result of LoadSfrFile: 1 on success, a negative code below on failure.
using SfrLoadResult = std::int16_t;

namespace sfr_code {
inline constexpr SfrLoadResult kOk = 1;
inline constexpr SfrLoadResult kCannotOpen = -1;     // " kann nicht geöffnet werden"
inline constexpr SfrLoadResult kLineTooLong = -2;    // ", Zeile %d: Zeile zu lang"
inline constexpr SfrLoadResult kBadExpression = -3;  // ", Zeile %d: Falscher Ausdruck"
inline constexpr SfrLoadResult kNameTooLong = -4;    // ", Zeile %d: SFR-Name zu lang"
inline constexpr SfrLoadResult kTooManyEntries = -5; // ", Zeile %d: Zu viele SFR-Definitionen"
} // namespace sfr_code

/// Reads the definition file at path into table (emptied first; on failure it keeps the
/// definitions accepted before the failing line). lineNumber gets the number of the last
/// line read, the failing one for -2 to -5.
/// The file is read through calls; anything but a regular file is refused without waiting.
/// Returns 1, or -1 (cannot be opened or read; if it was not opened, the table is untouched
/// and lineNumber 0), -2 (a line over 250 characters), -3 (a bad line or value), -4 (a name
/// over 10 characters), -5 (more than 128 definitions).
SfrLoadResult LoadSfrFile(std::string path, SfrTable& table, std::int16_t& lineNumber,
                          const FileCalls& calls = SystemFileCalls());

/// Same parser on bytes already in memory (as a file's content); never returns -1.
SfrLoadResult ParseSfrText(std::span<const char> text, SfrTable& table, std::int16_t& lineNumber);

/// The German message (UTF-8) for a negative result, built from the bare file name and the
/// line number; empty for any other result.
std::string SfrLoadErrorText(SfrLoadResult result, std::string_view fileName, int lineNumber);

/// Takes the 128-byte SFR block (index = address - 80h) into every entry whose address lies in
/// 80h..FFh; free entries and those below 80h keep their values.
void TakeSfrBlock(SfrTable& table, std::span<const std::uint8_t, 128> block);

} // namespace zandrel
