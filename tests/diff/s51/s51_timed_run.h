#pragma once

#include <cstdint>
#include <string>

namespace zandrel {

/// Runs the Intel HEX program at path on s51 from reset to a breakpoint at end, for a
/// benchmark: seconds is the wall time of that run less the time of an s51 that only loads
/// the program, cycles the machine cycles it counted. Returns false when s51 cannot run it.
bool S51TimedRun(const std::string& path, std::uint16_t end, double& seconds,
                 unsigned long long& cycles);

} // namespace zandrel
