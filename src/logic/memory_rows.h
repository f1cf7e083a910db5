#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zandrel {

/// The bytes the memory dialog shows: eight of each space from one start address, and the
/// byte the user changed last. The main window fills the rows, the dialog lists them.
struct MemoryRows {
    using Row = std::array<std::uint8_t, 8>;

    Row m_internal{};
    Row m_external{};
    Row m_program{};
    std::uint16_t m_startAddress = 0;
    std::int16_t m_editedIndex = 0;
    std::int16_t m_editedSpace = 0; // 0 internal RAM, 1 external RAM
    /// Which bytes differ from the previous stop, per row, for the marks of the lists.
    std::array<bool, 8> m_internalChanged{};
    std::array<bool, 8> m_externalChanged{};
    std::array<bool, 8> m_programChanged{};

    /// Returns the "%02X" lines of row as a list shows them: none past FFFFh, and for the
    /// internal row none past FFh.
    std::vector<std::string> ListLines(const Row& row, bool internal) const;
};

/// Result of ParseMemoryAddress.
namespace memory_address {
inline constexpr int kOk = 1;
inline constexpr int kEmpty = -1;   // nothing typed
inline constexpr int kInvalid = -2; // not one to four hexadecimal digits
} // namespace memory_address

/// Reads a typed start address (code page 1252 bytes). Returns kOk with address set, or
/// kEmpty / kInvalid with address unchanged. Five or more characters are refused.
int ParseMemoryAddress(std::string_view text, std::uint16_t& address);

} // namespace zandrel
