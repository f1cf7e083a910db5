#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace zandrel {

/// The controller fitted to the board; the values are the settings record's controller codes.
enum class ChipType : std::uint8_t {
    k8051 = 1,  ///< 8031/8051: 128 bytes internal RAM, timers 0 and 1, two priority levels
    k8052 = 2,  ///< 8032/8052: 256 bytes internal RAM, timer 2 with baud-rate mode
    k80535 = 3, ///< 80535: 256 bytes, its own timer 2, ports 4 to 6, A/D, four priority levels
};

/// The timer 2 a controller type has.
enum class Timer2Kind : std::uint8_t {
    kNone,
    /// Capture, auto-reload and the UART's baud clock (T2CON's RCLK and TCLK); T2 and T2EX on
    /// P1.0 and P1.1.
    kBaudGenerator,
    /// Reload on overflow or at T2EX, the time base of the compare and capture unit; T2 on
    /// P1.7, T2EX on P1.5.
    kCompareUnit,
};

/// One of the board's monitor images: the rate it talks at and its file.
struct MonitorImage {
    int m_baud;
    std::string_view m_file;
    std::string_view m_needs; ///< what it takes of the controller beyond timer 1 ("Timer 2")
};

inline constexpr MonitorImage kTimer1Monitors[] = {
    {1200, "mon5112.hex", ""}, {2400, "mon5124.hex", ""},  {4800, "mon5148.hex", ""},
    {9600, "mon5196.hex", ""}, {19200, "mon5119.hex", ""}, {57600, "mon5157.hex", ""},
};
inline constexpr MonitorImage kTimer2Monitors[] = {
    {1200, "mon5112.hex", ""},          {2400, "mon5124.hex", ""},  {4800, "mon5148.hex", ""},
    {9600, "mon5196.hex", ""},          {19200, "mon5119.hex", ""}, {57600, "mon5157.hex", ""},
    {115200, "mon5211.hex", "Timer 2"},
};
inline constexpr MonitorImage k80535Monitors[] = {{9600, "mon535.hex", ""}};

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
    std::span<const MonitorImage> m_monitors; ///< the images the board runs on it, by rate
    Timer2Kind m_timer2;
    /// The 80535's own units: ports 4 to 6, the A/D converter, ADCON's baud generator, the
    /// compare and capture unit, IEN0/IEN1/IRCON with twelve sources on four priority levels,
    /// the watchdog and the power-saving modes.
    bool m_80535Units;
    int m_ports; ///< P0 to P3, or P0 to P6 (P6 input only)
};

inline constexpr ChipDescription kChips[] = {
    {ChipType::k8051, "8031", "8051", "8031/8051", "k8031.sfr", 11059200, "11,0592", 0x80, 2400,
     kTimer1Monitors, Timer2Kind::kNone, false, 4},
    {ChipType::k8052, "8032", "8052", "8032/8052", "k8032.sfr", 11059200, "11,0592", 0x100, 2400,
     kTimer2Monitors, Timer2Kind::kBaudGenerator, false, 4},
    {ChipType::k80535, "80535", "80535", "80535", "k80535.sfr", 12000000, "12", 0x100, 9600,
     k80535Monitors, Timer2Kind::kCompareUnit, true, 7},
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
