#pragma once

#include "link/link_result.h"

namespace zandrel {

/// The simulator's own results, beside the link's and the engine's codes (their texts are
/// with the engine's, DebugErrorText).
namespace sim_code {
inline constexpr LinkResult kRunning = -40;        // the command needs a stopped program
inline constexpr LinkResult kHistoryStart = -41;   // nothing recorded before this point
inline constexpr LinkResult kNeedsBoard = -42;     // a line-level test of the Test menu
inline constexpr LinkResult kCannotWrite = -43;    // the state file could not be written
inline constexpr LinkResult kNoStateFile = -44;    // the file is no state of this simulator
inline constexpr LinkResult kReservedOpcode = -45; // A5h at the PC: nothing ran
} // namespace sim_code

} // namespace zandrel
