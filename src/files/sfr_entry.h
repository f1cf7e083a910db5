#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace zandrel {

/// One SFR definition with its last known value. An empty name marks a free entry;
/// the first free entry ends the list.
struct SfrEntry {
    std::string m_name;         // code page 1252 bytes as in the file, 0..10 characters
    std::uint8_t m_address = 0; // direct address 1..255; 0 in a free entry
    std::uint8_t m_value = 0;   // last value read from or written to the target
};

inline constexpr std::size_t kSfrTableSize = 128;

/// The main window's SFR table: exactly 128 entries, the used ones at the front.
using SfrTable = std::array<SfrEntry, kSfrTableSize>;

} // namespace zandrel
