#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace zandrel {

/// Runs a debugging session that data chooses (breakpoints planted and lifted, steps of every
/// size, runs, stops) of the debug engine over the link to the fake monitor, with the line
/// losing one reply byte of a command or cut in the middle of one where data says. After each
/// command the line is healed and the program stopped; then the board's code must be the
/// program (the monitor's patch exactly where the table has a breakpoint, with the program's
/// bytes saved), no temporary may be left and the monitor must answer. Returns an empty
/// string, or the first promise broken.
std::string FuzzEngineLine(std::span<const std::uint8_t> data);

} // namespace zandrel
