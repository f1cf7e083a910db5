/*
 * Checks the two formatters for machine cycle counts against tables of exact strings. One groups
 * the digits of a count in threes with dots, the other turns a count and a crystal frequency into
 * a time with a decimal comma.
 */
#include "logic/cycle_text.h"

#include <gtest/gtest.h>

namespace zandrel {

TEST(CycleText, DigitGroups) {
    const std::pair<std::uint64_t, const char*> cases[] = {
        {0, "0"},
        {999, "999"},
        {1000, "1.000"},
        {123456, "123.456"},
        {1234567, "1.234.567"},
        {18446744073709551615ull, "18.446.744.073.709.551.615"},
    };
    for (const auto& [cycles, text] : cases) {
        EXPECT_EQ(CycleText(cycles), text) << cycles;
    }
}

TEST(CycleText, TimeAtTheCrystal) {
    struct Case {
        std::uint64_t cycles;
        std::uint32_t hz;
        const char* text;
    };
    // A cycle lasts twelve crystal periods, so 1 cycle at 11059200 Hz is 12 / 11.0592 = 1,085 µs.
    // Four digits are kept, and a frequency of 0 gives an empty text.
    const Case cases[] = {
        {0, 12000000, "0,000 µs"},
        {1, 12000000, "1,000 µs"},
        {1, 11059200, "1,085 µs"},
        {25, 12000000, "25,00 µs"},
        {999, 12000000, "999,0 µs"},
        {1000, 12000000, "1,000 ms"},
        {12500, 12000000, "12,50 ms"},
        {999960, 12000000, "1,000 s"}, // 999,96 ms rounds up into the next unit
        {2000000, 12000000, "2,000 s"},
        {921600, 11059200, "1,000 s"},
        {360000000, 12000000, "360,0 s"},
        {5, 0, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CycleTimeText(c.cycles, c.hz), c.text) << c.cycles << " at " << c.hz;
    }
}

} // namespace zandrel
