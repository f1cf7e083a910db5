/*
 * Formats a cycle count and the time it takes as German text. The time gets its unit by size
 * first, then moves one unit up where rounding would show 1000.
 */
#include "logic/cycle_text.h"

#include <cstdio>
#include <cstdlib>
#include <iterator>

namespace zandrel {

std::string CycleText(std::uint64_t cycles) {
    const std::string digits = std::to_string(cycles);
    std::string text;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A dot goes in where the digits left are a multiple of three: 1234567 gets one before the
        // 2 and one before the 5. Without i > 0, 123 would begin with a dot.
        if (i > 0 && (digits.size() - i) % 3 == 0) {
            text += '.';
        }
        text += digits[i];
    }
    return text;
}

std::string CycleTimeText(std::uint64_t cycles, std::uint32_t crystalHz) {
    if (crystalHz == 0) {
        return {};
    }
    // One cycle at 11059200 Hz gives 12 / 11059200 s, which ends up as "1,085 µs".
    const long double seconds = static_cast<long double>(cycles) * 12.0L / crystalHz;
    struct Unit {
        long double scale;
        const char* name;
    };
    const Unit units[] = {{1.0L, "s"}, {1e3L, "ms"}, {1e6L, "µs"}};
    // The largest unit in which the value shows as at least 1; below a microsecond in µs.
    std::size_t unit = 0;
    while (unit + 1 < std::size(units) && seconds * units[unit].scale < 1.0L) {
        ++unit;
    }
    char buffer[64];
    for (;;) {
        const long double value = seconds * units[unit].scale;
        const int decimals = value >= 100.0L ? 1 : value >= 10.0L ? 2 : 3;
        std::snprintf(buffer, sizeof buffer, "%.*Lf", decimals, value);
        // 999.96 ms rounds to 1000,0: one unit up shows it as 1,000 s.
        if (unit == 0 || std::strtold(buffer, nullptr) < 1000.0L) {
            break;
        }
        --unit;
    }
    std::string text = std::string(buffer) + " " + units[unit].name;
    // Swapped last, after strtold has read the number with its point.
    for (char& c : text) {
        if (c == '.') {
            c = ',';
        }
    }
    return text;
}

} // namespace zandrel
