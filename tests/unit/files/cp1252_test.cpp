#include "files/cp1252.h"

#include <gtest/gtest.h>

#include <string>

namespace zandrel {

TEST(Cp1252, EveryByteRoundTripsThroughUtf8) {
    for (int b = 0; b < 256; ++b) {
        const std::string bytes(1, static_cast<char>(b));
        const std::string utf8 = Cp1252ToUtf8(bytes);
        std::string back;
        ASSERT_TRUE(Utf8ToCp1252(utf8, back)) << b;
        EXPECT_EQ(back, bytes) << b;
    }
}

TEST(Cp1252, KnownCharacters) {
    EXPECT_EQ(Cp1252ToUtf8("Pr\xFC"
                           "fsumme \x80 \xDF"),
              "Prüfsumme € ß");
    EXPECT_EQ(Cp1252ToUnicode(0x80), U'\u20AC');
    EXPECT_EQ(Cp1252ToUnicode(0x9F), U'\u0178');
    EXPECT_EQ(Cp1252ToUnicode(0xE4), U'\u00E4');
    EXPECT_EQ(UnicodeToCp1252(U'\u2122'), 0x99);
    EXPECT_EQ(UnicodeToCp1252(U'\u0153'), 0x9C);
    std::string out;
    ASSERT_TRUE(Utf8ToCp1252("Größe „x“ – 5 €", out));
    EXPECT_EQ(out, "Gr\xF6\xDF"
                   "e \x84x\x93 \x96 5 \x80");
}

TEST(Cp1252, ReportsWhatItCannotConvert) {
    const char* bad[] = {
        "\xE2\x82",         // cut-off sequence
        "\xC3",             // lead byte at the end
        "\x80",             // stray continuation byte
        "\xC0\xAF",         // overlong slash
        "\xED\xA0\x80",     // surrogate
        "\xF4\x90\x80\x80", // beyond U+10FFFF
        "\xFF",
        "\xE2\x82\xAD",     // a currency sign the code page lacks
        "\xF0\x9F\x98\x80", // emoji
        "\xC4\x80",         // A with macron
    };
    for (const char* s : bad) {
        std::string out;
        EXPECT_FALSE(Utf8ToCp1252(s, out)) << s;
    }
    EXPECT_EQ(UnicodeToCp1252(U'\u0100'), -1);
    EXPECT_EQ(UnicodeToCp1252(U'\u20AD'), -1);
}

TEST(Cp1252, UpperCasing) {
    struct Case {
        unsigned char in, out;
    };
    const Case cases[] = {
        {'a', 'A'},   {'z', 'Z'},   {'A', 'A'},   {'0', '0'},   {'{', '{'},
        {0xE4, 0xC4}, {0xF6, 0xD6}, {0xFC, 0xDC}, {0xE0, 0xC0}, {0xFE, 0xDE},
        {0xF7, 0xF7}, {0xDF, 0xDF}, {0xB5, 0xB5}, {0x9A, 0x8A}, {0x9C, 0x8C},
        {0x9E, 0x8E}, {0xFF, 0x9F}, {0xC4, 0xC4}, {'`', '`'},   {0x80, 0x80},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Cp1252ToUpper(c.in), c.out) << int(c.in);
    }
    EXPECT_EQ(Cp1252ToUpper(std::string_view("obj\xE4\xDF")), "OBJ\xC4\xDF");
}

} // namespace zandrel
