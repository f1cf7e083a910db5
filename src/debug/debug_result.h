#pragma once

#include "link/link_result.h"

#include <string>

namespace zandrel {

/// The engine's own failure codes, beside the link's -1..-10 (which it passes on unchanged).
namespace debug_code {
inline constexpr LinkResult kNoFreeSlot = -20;      // all 20 monitor slots hold breakpoints
inline constexpr LinkResult kSlotOverlap = -21;     // a temporary would cover a user breakpoint
inline constexpr LinkResult kRunning = -22;         // the command needs a stopped program
inline constexpr LinkResult kUnknownSymbol = -23;   // no symbol and no hex address of that text
inline constexpr LinkResult kNoBreakpoint = -24;    // none planted at that address
inline constexpr LinkResult kTooClose = -25;        // within 2 bytes of a planted breakpoint
inline constexpr LinkResult kNotSupported = -26;    // the target has no such operation
inline constexpr LinkResult kLineStepFailed = -27;  // no line step here (the stepper says why)
inline constexpr LinkResult kNoLineCode = -28;      // a source line without code
inline constexpr LinkResult kNoReturnAddress = -30; // step out where nothing was called
inline constexpr LinkResult kUnusableStack = -31;   // an SP the monitor cannot stack on
} // namespace debug_code

/// The German message (UTF-8) of a link or engine failure code; the link's texts for -1..-10.
std::string DebugErrorText(LinkResult code);

} // namespace zandrel
