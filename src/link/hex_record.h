#pragma once

#include <array>
#include <cstdint>

namespace zandrel {

/// One Intel HEX record as read from an object file.
struct HexRecord {
    static constexpr std::uint8_t kEndType = 0x01;

    std::uint8_t m_count = 0;
    std::uint8_t m_addressHigh = 0;
    std::uint8_t m_addressLow = 0;
    std::uint8_t m_type = 0;
    std::array<std::uint8_t, 256> m_data{};
    std::uint8_t m_checksum = 0;
};

} // namespace zandrel
