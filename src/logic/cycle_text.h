#pragma once

#include <cstdint>
#include <string>

namespace zandrel {

/// A cycle count in German digit groups: "1.234.567".
std::string CycleText(std::uint64_t cycles);

/// The time cycles take at crystalHz (12 clocks a machine cycle), in German with three
/// significant decimals where the unit leaves room: "1,085 µs", "12,50 ms", "2,000 s"; an
/// empty text without a crystal.
std::string CycleTimeText(std::uint64_t cycles, std::uint32_t crystalHz);

} // namespace zandrel
