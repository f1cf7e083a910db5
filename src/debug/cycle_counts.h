#pragma once

#include <cstdint>

namespace zandrel {

/// The machine cycles a front end shows beside the registers, and the crystal they run at.
struct CycleCounts {
    std::uint64_t m_sinceReset = 0;
    /// Since the program last started after a stop: what the last run or step took.
    std::uint64_t m_sinceStop = 0;
    /// Since the user last reset the stopwatch.
    std::uint64_t m_stopwatch = 0;
    std::uint32_t m_crystalHz = 0;
};

} // namespace zandrel
