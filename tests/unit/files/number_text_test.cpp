#include "files/number_text.h"

#include <gtest/gtest.h>

#include <string>

namespace zandrel {

TEST(HexTextToLong, Cases) {
    struct Case {
        std::string text;
        std::int32_t value;
    };
    const Case cases[] = {
        {"0", 0},        {"", 0},
        {"ff", 255},     {"FF", 255},
        {"8000", 32768}, {"FFFF", 65535},
        {"fFfF", 65535}, {"0000", 0},
        {"a", 10},       {"09aF", 0x09AF},
        {"10000", -1},   {"0x12", -1},
        {"12H", -1},     {" 12", -1},
        {"12 ", -1},     {"G", -1},
        {"-1", -1},      {"1 2", -1},
        {"g0", -1},      {"0g", -1},
        {"\xE4", -1},    {std::string("1\0", 2), -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(HexTextToLong(c.text), c.value) << '"' << c.text << '"';
    }
}

TEST(HexTextToLong, LeavesTheCallersTextAlone) {
    const std::string text = "1a";
    EXPECT_EQ(HexTextToLong(text), 26);
    EXPECT_EQ(text, "1a");
}

TEST(HexText, UpperCaseWithLeadingZeros) {
    EXPECT_EQ(HexText(0x0A, 2), "0A");
    EXPECT_EQ(HexText(0xFF, 2), "FF");
    EXPECT_EQ(HexText(0x00, 4), "0000");
    EXPECT_EQ(HexText(0x8ABC, 4), "8ABC");
    EXPECT_EQ(HexText(0x12345, 4), "12345"); // never cut, as printf does not cut
}

TEST(ByteToBinaryText, Cases) {
    EXPECT_EQ(ByteToBinaryText(0), "00000000");
    EXPECT_EQ(ByteToBinaryText(5), "00000101");
    EXPECT_EQ(ByteToBinaryText(128), "10000000");
    EXPECT_EQ(ByteToBinaryText(255), "11111111");
    EXPECT_EQ(ByteToBinaryText(0xA5), "10100101");
}

TEST(BinaryTextToByte, Cases) {
    struct Case {
        std::string text;
        std::int16_t value;
    };
    const Case cases[] = {
        {"00000101", 5}, {"11111111", 255}, {"00000000", 0},  {"10000000", 128},
        {"101", -1},     {"000000101", -1}, {"0000000 ", -1}, {"00000021", -1},
        {"", -1},        {" 0000000", -1},  {"0000000a", -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(BinaryTextToByte(c.text), c.value) << '"' << c.text << '"';
    }
}

TEST(BinaryText, RoundTripsEveryByte) {
    for (int v = 0; v < 256; ++v) {
        EXPECT_EQ(BinaryTextToByte(ByteToBinaryText(static_cast<std::uint8_t>(v))), v);
    }
}

} // namespace zandrel
