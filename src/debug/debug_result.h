#pragma once

#include "link/link_result.h"

#include <string>

namespace zandrel {

/// The engine's own failure codes, beside the link's -1..-10 (which it passes on unchanged)
/// and the simulator's (sim/sim_result.h).
namespace debug_code {
inline constexpr LinkResult kNoFreeSlot = -20;        // all 20 monitor slots hold breakpoints
inline constexpr LinkResult kSlotOverlap = -21;       // a temporary would cover a user breakpoint
inline constexpr LinkResult kRunning = -22;           // the command needs a stopped program
inline constexpr LinkResult kUnknownSymbol = -23;     // no symbol and no hex address of that text
inline constexpr LinkResult kNoBreakpoint = -24;      // none planted at that address
inline constexpr LinkResult kTooClose = -25;          // within 2 bytes of a planted breakpoint
inline constexpr LinkResult kNotSupported = -26;      // the target has no such operation
inline constexpr LinkResult kLineStepFailed = -27;    // no line step here (the result says why)
inline constexpr LinkResult kNoLineCode = -28;        // a source line without code
inline constexpr LinkResult kNoReturnAddress = -30;   // step out where nothing was called
inline constexpr LinkResult kNoHistory = -31;         // going back needs a recorded history
inline constexpr LinkResult kUnsafeTarget = -32;      // a temporary's patch would cover an entry
inline constexpr LinkResult kBoardReset = -33;        // the board restarted: program still there
inline constexpr LinkResult kProgramGone = -34;       // the board restarted without the program
inline constexpr LinkResult kUnusableStack = -35;     // an SP the monitor cannot stack on
inline constexpr LinkResult kNoDataBreakpoints = -36; // the target cannot watch data
inline constexpr LinkResult kNoMachineState = -37;    // only the simulator saves its machine
} // namespace debug_code

/// The German message (UTF-8) of any failure code: the link's texts for -1..-10, the
/// simulator's and the engine's; "Interner Fehler: fehler" for a code without one.
std::string DebugErrorText(LinkResult code);

/// True for a failure code with a message of its own.
bool HasErrorText(LinkResult code);

/// What a command of the engine returns: the code (the link's, the simulator's or the engine's)
/// and, for a refusal whose reason depends on the case, the reason. A plain code converts to a
/// result and back, so the link's signed codes pass through unchanged.
class DebugResult {
public:
    DebugResult(LinkResult code = 1) : m_code(code) {} // NOLINT: a code is a result
    DebugResult(LinkResult code, std::string reason) : m_code(code), m_reason(std::move(reason)) {}

    operator LinkResult() const { return m_code; } // NOLINT: comparisons with the named codes
    LinkResult Code() const { return m_code; }
    bool Ok() const { return m_code >= 0; }
    /// The reason given with the code, empty when the code's own text says it all.
    const std::string& Reason() const { return m_reason; }
    /// The message a front end shows for a failure: the reason, else the code's text.
    std::string Text() const { return m_reason.empty() ? DebugErrorText(m_code) : m_reason; }

private:
    LinkResult m_code;
    std::string m_reason;
};

} // namespace zandrel
