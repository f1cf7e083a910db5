#include "debug/line_breakpoint.h"
#include "debug/source_session.h"
#include "debug/source_text.h"
#include "example_program.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <sys/stat.h>

namespace zandrel {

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
                         " enthält keinen Code. Ein Breakpoint ist nur auf einer Zeile mit Code "
                         "möglich.");
    EXPECT_FALSE(CLineBreakpoint::Resolve(info, "other.c", line, address, error));
    const int comment = example::LineOf("/* timer 0 as 16-bit timer");
    EXPECT_EQ(CLineBreakpoint::NextLineWithCode(info, "sensor_log.c", comment), comment);
    const int beforeMain = example::LineOf("void main(void)") - 1;
    EXPECT_EQ(CLineBreakpoint::NextLineWithCode(info, "sensor_log.c", beforeMain), beforeMain + 1);
    EXPECT_EQ(CLineBreakpoint::NextLineWithCode(info, "sensor_log.c", 100000), 0);
}

} // namespace

namespace {

TEST(SourceSession, TheExampleOpensWithItsSource) {
    CSourceSession session;
    std::string note;
    ASSERT_TRUE(session.Load(example::Path("sensor_log.hex"), note));
    EXPECT_EQ(note, "");
    std::string path;
    std::string error;
    const auto* lines = session.Source("sensor_log.c", path, error);
    ASSERT_NE(lines, nullptr) << error;
    EXPECT_EQ(path, example::Path("sensor_log.c"));
    const int line = example::LineOf("passes++;");
    EXPECT_NE((*lines)[static_cast<std::size_t>(line - 1)].find("passes++;"), std::string::npos);
    const std::uint16_t address = example::AddressOf(session.Info(), "passes++;");
    std::string file;
    int at = 0;
    ASSERT_TRUE(session.Where(static_cast<std::uint16_t>(address + 1), file, at));
    EXPECT_EQ(file, "sensor_log.c");
    EXPECT_EQ(at, line);
    const std::uint16_t sum = session.Info().FindFunction("sum_to")->start;
    const std::uint16_t marks[] = {address, static_cast<std::uint16_t>(address + 1), sum};
    // An address inside a line marks nothing; a function's start marks its header.
    EXPECT_EQ(session.LinesAt("sensor_log.c", marks),
              (std::set<int>{example::LineOf("unsigned int sum_to"), line}));
    EXPECT_EQ(session.Source("gone.c", path, error), nullptr);
    EXPECT_EQ(error, CSourceText::MissingText("gone.c"));
}

TEST(SourceSession, AMissingOrDamagedDebugFileSaysSo) {
    TempDir dir;
    CSourceSession session;
    std::string note;
    EXPECT_FALSE(session.Load(dir.Write("p.hex", ":00000001FF\n"), note));
    EXPECT_EQ(note, "Keine Quelltextinformation: p.cdb fehlt.");
    dir.Write("p.cdb", "M:p\nL:C$p.c$3$1_0$1:8000\nS:G$broken\nQ:x\n");
    EXPECT_TRUE(session.Load(dir.Path("p.hex"), note));
    EXPECT_EQ(note, "2 beschädigte Einträge in p.cdb übergangen (ab Zeile 3).");
    dir.Write("p.cdb", "M:p\n");
    EXPECT_FALSE(session.Load(dir.Path("p.hex"), note));
    EXPECT_EQ(note, "Keine Zeileninformation in p.cdb.");
    // A FIFO in its place is not opened (it would block) and is named for what it is.
    std::filesystem::remove(dir.Path("p.cdb"));
    ASSERT_EQ(::mkfifo(dir.Path("p.cdb").c_str(), 0600), 0);
    EXPECT_FALSE(session.Load(dir.Path("p.hex"), note));
    EXPECT_EQ(note, "Keine Quelltextinformation: p.cdb ist keine lesbare Datei.");
}

} // namespace

namespace {

// The assembly example, assembled and linked with debug information: its lines stand in for C
// lines, in counter.asm.
TEST(AssemblyProgram, ItsLinesAreTheAssemblyLines) {
    TempDir dir;
    const std::string cdb =
        example::Slurp(std::string(ZANDREL_EXAMPLES_BUILD_DIR) + "/counter.cdb");
    ASSERT_FALSE(cdb.empty());
    dir.Write("counter.cdb", cdb);
    dir.Write("counter.hex", example::Slurp(example::Path("counter.hex")));
    dir.Write("counter.asm",
              example::Slurp(std::string(ZANDREL_EXAMPLES_SOURCE_DIR) + "/counter.asm"));
    CSourceSession session;
    std::string note;
    ASSERT_TRUE(session.Load(dir.Path("counter.hex"), note)) << note;
    EXPECT_EQ(session.Info().SourceFiles(), std::vector<std::string>{"counter.asm"});
    std::string path;
    std::string error;
    const auto* lines = session.Source("counter.asm", path, error);
    ASSERT_NE(lines, nullptr) << error;
    // Every line record names a line with an instruction or data on it.
    for (const CdbLine& l : session.Info().cLines) {
        const std::string& text = (*lines)[static_cast<std::size_t>(l.line - 1)];
        const std::string code = text.substr(0, text.find(';'));
        EXPECT_NE(code.find_first_not_of(' '), std::string::npos) << l.line;
        EXPECT_EQ(code.find(':'), std::string::npos) << l.line << ": a label has no address";
    }
    // The subroutine's first instruction is where the line of its label's next line starts.
    int addEntry = 0;
    for (std::size_t i = 0; i < lines->size(); ++i) {
        if ((*lines)[i].rfind("add_entry:", 0) == 0) {
            addEntry = static_cast<int>(i) + 2;
        }
    }
    std::uint16_t address = 0;
    ASSERT_TRUE(CLineBreakpoint::Resolve(session.Info(), "counter.asm", addEntry, address, error));
    std::string file;
    int line = 0;
    ASSERT_TRUE(session.Where(address, file, line));
    EXPECT_EQ(file, "counter.asm");
    EXPECT_EQ(line, addEntry);
}

} // namespace

} // namespace zandrel
