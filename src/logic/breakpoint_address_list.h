#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zandrel {

inline constexpr std::int32_t kBreakpointListEnd = -1;
inline constexpr int kMaxBreakpointAddresses = 20;

/// The breakpoint addresses that the breakpoints command and its dialog exchange: entries from
/// slot 0 without gaps, a code address in the low 16 bits, ended by the first slot holding -1.
/// The monitor's list has 21 slots for at most 20 entries, so the end mark always fits; a
/// list under rules without that limit grows a slot where an entry needs one.
using BreakpointAddressList = std::vector<std::int32_t>;

/// A list of the monitor's 21 slots, each the end mark.
inline BreakpointAddressList EmptyBreakpointAddressList() {
    return BreakpointAddressList(kMaxBreakpointAddresses + 1, kBreakpointListEnd);
}

/// What the edited list allows: the monitor's patches (at most 20, each at least 3 bytes from
/// the others), or those of a target whose breakpoints change no code (any number, at any
/// distance, each address once).
struct BreakpointListRules {
    bool m_patches = true;
    std::size_t m_maxEntries = kMaxBreakpointAddresses;
};

/// The rules of a target without patches: every code address may hold one.
inline constexpr BreakpointListRules kUnlimitedBreakpointRules{false, 0x10000};

} // namespace zandrel
