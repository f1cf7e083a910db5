#include "files/sfr_file.h"
#include "mcs51/chip_type.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <string>

namespace zandrel {

namespace {
struct Parsed {
    SfrLoadResult result;
    std::int16_t line;
    SfrTable table;
};

Parsed Parse(std::string_view text) {
    Parsed p{};
    p.line = -99;
    p.result = ParseSfrText(std::span(text.data(), text.size()), p.table, p.line);
    return p;
}

std::size_t Used(const SfrTable& table) {
    std::size_t n = 0;
    while (n < table.size() && !table[n].m_name.empty()) {
        ++n;
    }
    return n;
}
} // namespace

TEST(SfrFile, OneLineOutcomes) {
    struct Case {
        std::string line;
        SfrLoadResult result;
        std::string name; // empty: no definition
        int address;
    };
    const std::string name10 = "ABCDEFGHIJ";
    const Case cases[] = {
        {"  P0  80H", 1, "P0", 0x80},
        {"SP: 081H ; stack pointer", 1, "SP", 0x81},
        {"ACC:224", 1, "ACC", 224},
        {"B 240D", 1, "B", 240},
        {"B 240d", 1, "B", 240},
        {"B 0f0h", 1, "B", 0xF0},
        {"PSW 0D0", -3, "", 0},
        {"PSW D0H", -3, "", 0},
        {"IE 00A8H", 1, "IE", 0xA8},
        {"IE 000A8H", -3, "", 0},
        {"X 256", -3, "", 0},
        {"X 0", -3, "", 0},
        {"X 255", 1, "X", 255},
        {"X 1", 1, "X", 1},
        {"X 0FFH", 1, "X", 255},
        {"X 100H", -3, "", 0},
        {"ABCDEFGHIJKL 80H", -4, "", 0},
        {name10 + " 80H", 1, name10, 0x80},
        {name10 + "K:80H", -4, "", 0},
        {"ABCDEFGHIJK", -3, "", 0},
        {"ABCDEFGHIJK :", -3, "", 0},
        {"P1", -3, "", 0},
        {"P1 :", -3, "", 0},
        {": 12", 1, "", 0},
        {": 0", 1, "", 0},
        {"   :999999", 1, "", 0},
        {": abc", -3, "", 0},
        {"\t", -3, "", 0},
        {"\tP0 80H", 1, "\tP0", 0x80},
        {"T\tX 80H", 1, "T\tX", 0x80},
        {"P3 12AB", 1, "P3", 12},
        {"P3 0x90", -3, "", 0},
        {"P3 x=144 more", 1, "P3", 144},
        {"P3::144", 1, "P3", 144},
        {"P3 1:44", 1, "P3", 1},
        {"P3 14\t4", 1, "P3", 14},
        {"P3 9H", 1, "P3", 9},
        {"P3 9 H", 1, "P3", 9},
        {"P3 99999999999999999999999", -3, "", 0},
        {"P3 4294967297", -3, "", 0},
        {"P3 00000000000000000000144", 1, "P3", 144},
        {"P3 99999999999999999999999D", -3, "", 0},
        {"P\xC4 90H", 1, "P\xC4", 0x90},
        {"P3 \r90H", 1, "P3", 0x90},
        {"P3 90H\r", 1, "P3", 90}, // a lone CR is a character: decimal 90
        {"", 1, "", 0},
        {"     ", 1, "", 0},
    };
    for (const auto& c : cases) {
        const Parsed p = Parse(c.line);
        EXPECT_EQ(p.result, c.result) << '"' << c.line << '"';
        EXPECT_EQ(p.line, 1) << c.line;
        if (c.name.empty()) {
            EXPECT_EQ(Used(p.table), 0u) << c.line;
        } else {
            ASSERT_EQ(Used(p.table), 1u) << c.line;
            EXPECT_EQ(p.table[0].m_name, c.name) << c.line;
            EXPECT_EQ(p.table[0].m_address, c.address) << c.line;
            EXPECT_EQ(p.table[0].m_value, 0) << c.line;
        }
    }
}

TEST(SfrFile, LineEndsAndLineNumbers) {
    struct Case {
        std::string text;
        SfrLoadResult result;
        int line;
        std::size_t used;
    };
    const Case cases[] = {
        {"P0 80H\r\nP1 90H\r\n", 1, 3, 2},
        {"P0 80H\nP1 90H", 1, 2, 2},
        {"P0 80H\n\n\nP1 90H\n", 1, 5, 2},
        {"P0 80H\rP1 90H\n", 1, 2, 1}, // one line: the CR is a character
        {"P0 80H\r\r\nX 256", -3, 2, 1},
        {"P0 80H\n\x1AX 256\n", 1, 2, 1}, // Ctrl-Z ends the file
        {"P0 80H\x1A\nX 256", 1, 1, 1},
        {"P0 80H\r\x1A", 1, 1, 1},
        {"P0 80H\r", 1, 1, 1},
        {"P0 80H\n  \nP1\n", -3, 3, 1},
        {"\n\n\n\n\n\nX 0\n", -3, 7, 0},
        {"P0 80H\nABCDEFGHIJKL 90H\n", -4, 2, 1},
        {std::string("P0 80H\nP1\0 90H\n", 15), 1, 3, 2},
        {"\x1A", 1, 1, 0},
        {"", 1, 1, 0},
    };
    for (const auto& c : cases) {
        const Parsed p = Parse(c.text);
        EXPECT_EQ(p.result, c.result) << c.text;
        EXPECT_EQ(p.line, c.line) << c.text;
        EXPECT_EQ(Used(p.table), c.used) << c.text;
    }
}

TEST(SfrFile, LineLengthLimit) {
    const std::string pad = "P0 80H ";
    const std::string line250 = pad + std::string(250 - pad.size(), 'x');
    ASSERT_EQ(line250.size(), 250u);
    struct Case {
        std::string text;
        SfrLoadResult result;
        int line;
    };
    const Case cases[] = {
        {line250, 1, 1},         {line250 + "\r\n", 1, 2},          {line250 + "\n", 1, 2},
        {line250 + "y", -2, 1},  {"\n" + line250 + "y\n", -2, 2},   {std::string(251, ' '), -2, 1},
        {line250 + "\r", -2, 1}, {std::string(100000, 'x'), -2, 1},
    };
    for (const auto& c : cases) {
        const Parsed p = Parse(c.text);
        EXPECT_EQ(p.result, c.result) << c.text.size();
        EXPECT_EQ(p.line, c.line) << c.text.size();
    }
}

TEST(SfrFile, FailureKeepsTheDefinitionsBeforeIt) {
    const Parsed p = Parse("A 81H\nB 82H\nC 0\nD 84H\n");
    EXPECT_EQ(p.result, -3);
    EXPECT_EQ(p.line, 3);
    ASSERT_EQ(Used(p.table), 2u);
    EXPECT_EQ(p.table[0].m_name, "A");
    EXPECT_EQ(p.table[1].m_name, "B");
    EXPECT_EQ(p.table[1].m_address, 0x82);
    for (std::size_t i = 2; i < p.table.size(); ++i) {
        EXPECT_EQ(p.table[i].m_address, 0);
    }
}

TEST(SfrFile, AtMost128Definitions) {
    std::string text;
    for (int i = 0; i < 128; ++i) {
        text += "R" + std::to_string(i) + " " + std::to_string(i + 1) + "\r\n";
    }
    Parsed p = Parse(text);
    EXPECT_EQ(p.result, 1);
    EXPECT_EQ(Used(p.table), 128u);
    EXPECT_EQ(p.table[127].m_name, "R127");
    EXPECT_EQ(p.table[127].m_address, 128);

    p = Parse(text + "\r\n: 5\r\nX 200\r\n");
    EXPECT_EQ(p.result, -5);
    EXPECT_EQ(p.line, 131);
    EXPECT_EQ(p.table[127].m_name, "R127");

    p = Parse(text + "X 0\r\n");
    EXPECT_EQ(p.result, -3); // a bad line is bad before it is one too many
}

TEST(SfrFile, LoadingEmptiesTheTableFirst) {
    SfrTable table;
    for (auto& e : table) {
        e = SfrEntry{"OLD", 0x99, 0x55};
    }
    std::int16_t line = 0;
    const std::string text = "P0 80H\n";
    ASSERT_EQ(ParseSfrText(std::span(text.data(), text.size()), table, line), 1);
    EXPECT_EQ(table[0].m_name, "P0");
    EXPECT_EQ(table[0].m_value, 0);
    for (std::size_t i = 1; i < table.size(); ++i) {
        EXPECT_TRUE(table[i].m_name.empty());
        EXPECT_EQ(table[i].m_address, 0);
        EXPECT_EQ(table[i].m_value, 0);
    }
}

TEST(SfrFile, FromDisk) {
    TempDir dir;
    SfrTable table;
    table[0] = SfrEntry{"KEEP", 0x90, 7};
    std::int16_t line = -1;
    EXPECT_EQ(LoadSfrFile(dir.Path("missing.sfr"), table, line), -1);
    EXPECT_EQ(table[0].m_name, "KEEP"); // untouched when the file cannot be opened
    EXPECT_EQ(line, 0);
    EXPECT_EQ(LoadSfrFile(dir.Path(""), table, line), -1); // a directory cannot be read

    // A comment line of its own is a name without a value.
    const std::string path = dir.Write("k.sfr", "X:80H\r\n; Kommentar\r\n");
    EXPECT_EQ(LoadSfrFile(path, table, line), -3);
    EXPECT_EQ(line, 2);

    const std::string good = dir.Write("g.sfr", "X:80H\r\n\r\nY 0A0H ; P2\x1Agarbage\r\nZ 0\r\n");
    EXPECT_EQ(LoadSfrFile(good, table, line), 1);
    EXPECT_EQ(line, 3);
    ASSERT_EQ(Used(table), 2u);
    EXPECT_EQ(table[1].m_name, "Y");
    EXPECT_EQ(table[1].m_address, 0xA0);
}

// The settings record's codes 1..3 are the three types, each with its definition file and
// names; any other code is none of them (the main window takes the 8031 then).
TEST(SfrFile, FileNamePerControllerType) {
    const struct {
        int code;
        const char* file;
        const char* name;
    } cases[] = {{1, "k8031.sfr", "8031"}, {2, "k8032.sfr", "8032"}, {3, "k80535.sfr", "80535"}};
    for (const auto& c : cases) {
        const auto chip = ChipOfCode(c.code);
        ASSERT_TRUE(chip.has_value()) << c.code;
        EXPECT_EQ(Describe(*chip).m_sfrFile, c.file);
        EXPECT_EQ(ChipNamed(c.name), chip);
        EXPECT_EQ(static_cast<int>(*chip), c.code); // the record's byte value, unchanged
    }
    EXPECT_EQ(ChipNamed("8051"), ChipType::k8051);
    EXPECT_EQ(ChipNamed("8052"), ChipType::k8052);
    for (const int code : {0, 4, -1, 32767}) {
        EXPECT_FALSE(ChipOfCode(code).has_value()) << code;
    }
    EXPECT_FALSE(ChipNamed("8035").has_value());
}

TEST(SfrFile, MessageTexts) {
    EXPECT_EQ(SfrLoadErrorText(-1, "k8031.sfr", 0),
              "Symboldatei k8031.sfr kann nicht geöffnet werden");
    EXPECT_EQ(SfrLoadErrorText(-1, "k8032.sfr", 5),
              "Symboldatei k8032.sfr kann nicht geöffnet werden");
    EXPECT_EQ(SfrLoadErrorText(-2, "k8031.sfr", 12),
              "Fehler in Symboldatei k8031.sfr, Zeile 12: Zeile zu lang");
    EXPECT_EQ(SfrLoadErrorText(-3, "k80535.sfr", 7),
              "Fehler in Symboldatei k80535.sfr, Zeile 7: Falscher Ausdruck");
    EXPECT_EQ(SfrLoadErrorText(-4, "k8032.sfr", 1),
              "Fehler in Symboldatei k8032.sfr, Zeile 1: SFR-Name zu lang");
    EXPECT_EQ(SfrLoadErrorText(-5, "k8031.sfr", 131),
              "Fehler in Symboldatei k8031.sfr, Zeile 131: Zu viele SFR-Definitionen");
    for (SfrLoadResult r : {1, 0, -6, -32768}) {
        EXPECT_TRUE(SfrLoadErrorText(r, "k8031.sfr", 3).empty()) << r;
    }
}

TEST(SfrFile, TakeSfrBlock) {
    SfrTable table;
    table[0] = SfrEntry{"P0", 0x80, 1};
    table[1] = SfrEntry{"X", 0x01, 2};
    table[2] = SfrEntry{"B", 0xF0, 3};
    table[3] = SfrEntry{"LAST", 0xFF, 4};
    std::array<std::uint8_t, 128> block{};
    for (std::size_t i = 0; i < block.size(); ++i) {
        block[i] = static_cast<std::uint8_t>(0x80 + i);
    }
    TakeSfrBlock(table, block);
    EXPECT_EQ(table[0].m_value, 0x80);
    EXPECT_EQ(table[1].m_value, 2);
    EXPECT_EQ(table[2].m_value, 0xF0);
    EXPECT_EQ(table[3].m_value, 0xFF);
    EXPECT_EQ(table[4].m_value, 0);
}

TEST(SfrFile, LineNumberStopsAtTheLargestItCanHold) {
    const std::string text = std::string(40000, '\n') + "X 0\n";
    const Parsed p = Parse(text);
    EXPECT_EQ(p.result, -3);
    EXPECT_EQ(p.line, 32767);
}

TEST(SfrFile, EveryOutcomeClosesTheFile) {
    TempDir dir;
    const std::string files[] = {
        dir.Write("ok.sfr", "P0 80H\n"),
        dir.Write("long.sfr", std::string(300, 'x')),
        dir.Write("bad.sfr", "P0\n"),
        dir.Write("name.sfr", "ABCDEFGHIJKL 80H\n"),
        dir.Path(""),
    };
    auto openFiles = [] {
        std::size_t n = 0;
        for ([[maybe_unused]] const auto& e :
             std::filesystem::directory_iterator("/proc/self/fd")) {
            ++n;
        }
        return n;
    };
    const std::size_t before = openFiles();
    for (int round = 0; round < 50; ++round) {
        for (const std::string& f : files) {
            SfrTable table;
            std::int16_t line = 0;
            LoadSfrFile(f, table, line);
        }
    }
    EXPECT_EQ(openFiles(), before);
}

} // namespace zandrel
