#pragma once

#include <cstdint>

namespace zandrel {

/// Result of a link operation: negative values are the failure codes below,
/// zero and positive values are successes (1 as a rule).
using LinkResult = std::int16_t;

namespace link_code {
inline constexpr LinkResult kNoAnswer = -1;       // "Controller antwortet nicht!"
inline constexpr LinkResult kCannotOpenFile = -2; // "Datei kann nicht geöffnet werden"
inline constexpr LinkResult kNotIntelHex = -3;    // "Kein Intel-Hex-Dateiformat"
inline constexpr LinkResult kNoFileOpen = -4;     // reserved
inline constexpr LinkResult kCannotOpenPort = -5; // "Schnittstelle kann nicht geöffnet werden"
inline constexpr LinkResult kOutOfMemory = -6;    // "Zuwenig Speicher"
inline constexpr LinkResult kDownloadFirst = -7;  // reserved
inline constexpr LinkResult kTooManyBreakpoints = -8;
inline constexpr LinkResult kChecksumError = -9;
inline constexpr LinkResult kStepOutTimeout = -10;
// The serial primitives' own results (SendByte, ReceiveByte, ReceiveByteWait).
inline constexpr LinkResult kLineClosed = -1; // the port is not open
inline constexpr LinkResult kNoByte = -2;     // the byte was not taken, or none came
// Beside the table's codes: the user ended a download between two records (no text there;
// the download command says it itself).
inline constexpr LinkResult kDownloadCancelled = -11;
} // namespace link_code

} // namespace zandrel
