#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace zandrel {

/// The controller fitted to the board; the values are the settings record's controller codes.
enum class ChipType : std::uint8_t {
    k8051 = 1,  ///< 8031/8051: 128 bytes internal RAM, timers 0 and 1, two priority levels
    k8052 = 2,  ///< 8032/8052: 256 bytes internal RAM, timer 2 with baud-rate mode
    k80535 = 3, ///< 80535: 256 bytes, its own timer 2, ports 4 to 6, A/D, four priority levels
};

/// What every part of the system needs to know of a controller type: the one table of them.
struct ChipDescription {
    ChipType m_type;
    std::string_view m_name;     ///< as the board, the adapter and the runner take it
    std::string_view m_twin;     ///< the same controller with its ROM, taken as well
    std::string_view m_title;    ///< as the board names it ("8031/8051")
    std::string_view m_sfrFile;  ///< the SFR definition file in the program directory
    std::uint32_t m_crystalHz;   ///< the crystal of the board's monitor
    std::string_view m_crystal;  ///< the same in MHz, German ("11,0592")
    std::uint16_t m_internalRam; ///< bytes of internal data
    int m_defaultBaud;           ///< the rate its monitor runs at unless told otherwise
};

inline constexpr ChipDescription kChips[] = {
    {ChipType::k8051, "8031", "8051", "8031/8051", "k8031.sfr", 11059200, "11,0592", 0x80, 2400},
    {ChipType::k8052, "8032", "8052", "8032/8052", "k8032.sfr", 11059200, "11,0592", 0x100, 2400},
    {ChipType::k80535, "80535", "80535", "80535", "k80535.sfr", 12000000, "12", 0x100, 9600},
};

/// The table's row of chip.
constexpr const ChipDescription& Describe(ChipType chip) {
    for (const ChipDescription& c : kChips) {
        if (c.m_type == chip) {
            return c;
        }
    }
    return kChips[0];
}

/// The type a name or its twin ("8031" or "8051") stands for; nothing for any other text.
constexpr std::optional<ChipType> ChipNamed(std::string_view name) {
    for (const ChipDescription& c : kChips) {
        if (name == c.m_name || name == c.m_twin) {
            return c.m_type;
        }
    }
    return std::nullopt;
}

/// The type of a settings record's controller code; nothing for a code outside the table.
constexpr std::optional<ChipType> ChipOfCode(int code) {
    for (const ChipDescription& c : kChips) {
        if (code == static_cast<int>(c.m_type)) {
            return c.m_type;
        }
    }
    return std::nullopt;
}

} // namespace zandrel
