#include "debug/line_breakpoint.h"
#include "debug/source_text.h"
#include "example_program.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

TEST(SourceText, TabsAndBothEncodingsShowAsWritten) {
    struct Case {
        std::string bytes;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"a\tb\n\tc", {"a       b", "        c"}},
        {"\xE4\tx\r\n", {"\xC3\xA4       x"}},      // CP1252 ä, its tab counts one column
        {"\xC3\xA4\tx\n", {"\xC3\xA4       x"}},    // the same in UTF-8
        {"\xEF\xBB\xBFint x;\n\n", {"int x;", ""}}, // a UTF-8 mark in front
        {"Gr\xFC\xDF"
         "e \x80\n",
         {"Gr\xC3\xBC\xC3\x9F"
          "e \xE2\x82\xAC"}}, // ü ß €
        {"12345678\tx", {"12345678        x"}},
        {"", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CSourceText::Lines(c.bytes), c.lines) << c.bytes;
    }
    EXPECT_FALSE(CSourceText::IsUtf8("\xC3"));
    EXPECT_FALSE(CSourceText::IsUtf8("\xE4x"));
    EXPECT_TRUE(CSourceText::IsUtf8("\xE2\x82\xAC"));
}

TEST(SourceText, TheSourceIsFoundBesideTheDebugFileOrTheObjectFile) {
    TempDir dir;
    std::filesystem::create_directories(dir.Path("obj"));
    std::filesystem::create_directories(dir.Path("dbg"));
    const std::string object = dir.Write("obj/p.hex", "");
    const std::string debug = dir.Write("dbg/p.cdb", "");
    EXPECT_EQ(CSourceText::Find("p.c", debug, object), "");
    dir.Write("obj/p.c", "x");
    EXPECT_EQ(CSourceText::Find("p.c", debug, object), dir.Path("obj/p.c"));
    dir.Write("dbg/p.c", "x");
    EXPECT_EQ(CSourceText::Find("p.c", debug, object), dir.Path("dbg/p.c"));
    EXPECT_EQ(CSourceText::Find(dir.Path("obj/p.c"), "", ""), dir.Path("obj/p.c"));
    EXPECT_EQ(CSourceText::Find("", debug, object), "");

    std::vector<std::string> lines;
    std::string error;
    EXPECT_EQ(CSourceText::Load(dir.Path("none.c"), lines, error), 0);
    EXPECT_EQ(error, "Quelltext none.c nicht gefunden. Die Sitzung geht auf der Ebene der "
                     "Maschinenbefehle weiter.");
    EXPECT_EQ(CSourceText::Load(dir.Dir(), lines, error), 0); // a folder is no source
    ASSERT_EQ(CSourceText::Load(dir.Write("q.c", "a\nb\n"), lines, error), 1);
    EXPECT_EQ(lines, (std::vector<std::string>{"a", "b"}));
}

TEST(LineBreakpoint, ALineWithoutCodeIsRefused) {
    CDebugInfo info;
    ASSERT_EQ(CCdbReader::ReadFile(example::Path("sensor_log.cdb"), info), 1);
    std::uint16_t address = 0;
    std::string error;
    const int line = example::LineOf("passes++;");
    ASSERT_TRUE(CLineBreakpoint::Resolve(info, "sensor_log.c", line, address, error));
    EXPECT_EQ(address, info.AddressesOfLine("sensor_log.c", line).front());
    const int blank = example::LineOf("struct sample {");
    EXPECT_FALSE(CLineBreakpoint::Resolve(info, "sensor_log.c", blank, address, error));
    EXPECT_EQ(error, "Zeile " + std::to_string(blank) +
                         " enthält keinen Code. Ein Haltepunkt ist nur auf einer Zeile mit Code "
                         "möglich.");
    EXPECT_FALSE(CLineBreakpoint::Resolve(info, "other.c", line, address, error));
    const int comment = example::LineOf("/* timer 0 as 16-bit timer");
    EXPECT_EQ(CLineBreakpoint::NextLineWithCode(info, "sensor_log.c", comment), comment);
    const int beforeMain = example::LineOf("void main(void)") - 1;
    EXPECT_EQ(CLineBreakpoint::NextLineWithCode(info, "sensor_log.c", beforeMain), beforeMain + 1);
    EXPECT_EQ(CLineBreakpoint::NextLineWithCode(info, "sensor_log.c", 100000), 0);
}

} // namespace
