#pragma once

#include <array>
#include <cstdint>

namespace zandrel {

/// The breakpoint addresses that the breakpoints command and its dialog exchange: entries from
/// slot 0 without gaps, a code address in the low 16 bits, ended by the first slot holding -1.
/// At most 20 entries, so the end mark always fits.
using BreakpointAddressList = std::array<std::int32_t, 21>;

inline constexpr std::int32_t kBreakpointListEnd = -1;
inline constexpr int kMaxBreakpointAddresses = 20;

} // namespace zandrel
