#include "debug/bounded_file.h"
#include "debug/cdb_reader.h"
#include "debug/debug_info.h"
#include "debug/source_text.h"
#include "debug/symbol_file_text.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

namespace zandrel {

namespace {

// A file just over the bound, sparse: it takes no disk space and nothing of it is read.
std::string HugeFile(const TempDir& dir, const char* name) {
    const std::string path = dir.Write(name, "M:m\n");
    std::filesystem::resize_file(path, bounded_file::kMaxBytes + 1);
    return path;
}

TEST(BoundedFile, ReadsRegularFilesAndRefusesWhatCouldBlockOrFillTheMemory) {
    TempDir dir;
    std::string text;
    EXPECT_EQ(bounded_file::Read(dir.Write("a.cdb", "M:m\n"), text), bounded_file::Result::kRead);
    EXPECT_EQ(text, "M:m\n");
    EXPECT_EQ(bounded_file::Read(dir.Write("empty.cdb", ""), text), bounded_file::Result::kRead);
    EXPECT_EQ(text, "");

    struct Case {
        const char* what;
        std::string path;
        bounded_file::Result result;
    };
    ASSERT_EQ(::mkfifo(dir.Path("fifo.cdb").c_str(), 0600), 0);
    const Case cases[] = {
        {"absent", dir.Path("none.cdb"), bounded_file::Result::kMissing},
        {"a directory", dir.Dir(), bounded_file::Result::kMissing},
        {"a FIFO with no writer", dir.Path("fifo.cdb"), bounded_file::Result::kMissing},
        {"over the bound", HugeFile(dir, "huge.cdb"), bounded_file::Result::kTooLarge},
    };
    for (const Case& c : cases) {
        text = "left over";
        EXPECT_EQ(bounded_file::Read(c.path, text), c.result) << c.what;
        EXPECT_TRUE(text.empty()) << c.what;
    }
}

// Each reader of the debugger's files goes through the bound.
TEST(BoundedFile, EveryReaderRefusesAFileOverTheBound) {
    TempDir dir;
    CDebugInfo info;
    EXPECT_EQ(CCdbReader::ReadFile(HugeFile(dir, "prog.cdb"), info), 0);
    EXPECT_FALSE(ReadSymbolFileLines(HugeFile(dir, "prog.map")).has_value());
    std::vector<std::string> lines;
    std::string error;
    EXPECT_EQ(CSourceText::Load(HugeFile(dir, "main.c"), lines, error), 0);
    EXPECT_EQ(error, CSourceText::TooLargeText("main.c"));
    EXPECT_TRUE(lines.empty());

    // A listing beside a small debug file is refused on its own: the debug file still counts.
    dir.Write("small.cdb", "M:m\nS:G$x$0_0$0({1}SC:U),E,0,0\n");
    HugeFile(dir, "small.rst");
    EXPECT_EQ(CCdbReader::ReadFile(dir.Path("small.cdb"), info), 1);
    EXPECT_EQ(info.symbols.size(), 1u);
}

} // namespace

} // namespace zandrel
