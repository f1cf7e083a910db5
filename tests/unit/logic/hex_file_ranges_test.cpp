// Which addresses an object file loads, and when that means it was linked below 8000h.
#include "logic/hex_file_ranges.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

namespace zandrel {

namespace {

struct Case {
    const char* name;
    const char* records; // the file without its end record
    const char* ranges;
    bool warned;
};

const Case kCases[] = {
    {"code from 8000h",
     ":03800000020100"
     "7A\n:0280030080FE7F\n",
     "8000h-8004h", false},
    {"linked at 0000h", ":03000000020100FA\n:0200030080FEFF\n", "0000h-0004h", true},
    {"data below with code from 8000h", ":0280000080FE00\n:021000000102EB\n",
     "1000h-1001h, 8000h-8001h", false},
    {"code from 9000h only", ":0290000080FE00\n", "9000h-9001h", false},
    {"below, and above but not at 8000h", ":0100000000FF\n:0190000000FF\n", "0000h, 9000h", true},
    {"a record crossing into 8000h", ":047FFE000102030477\n", "7FFEh-8001h", false},
    {"empty records load nothing", ":00100000F0\n", "", false},
    {"past FFFFh goes on at 0000h", ":04FFFE00010203040C\n", "0000h-0001h, FFFEh-FFFFh", true},
};

TEST(HexFileRanges, RangesAndTheWarningPerFile) {
    TempDir dir;
    for (const Case& c : kCases) {
        const std::string path = dir.Write("p.hex", std::string(c.records) + ":00000001FF\n");
        HexFileRanges ranges;
        ASSERT_TRUE(ranges.Read(path)) << c.name;
        EXPECT_EQ(ranges.Text(8), c.ranges) << c.name;
        EXPECT_EQ(ranges.LinkedBelowProgramStart(), c.warned) << c.name;
    }
}

TEST(HexFileRanges, RecordsJoinAndTheTextStopsAfterItsLimit) {
    HexFileRanges ranges;
    ranges.Add(0x0010, 0x10);
    ranges.Add(0x0000, 0x10); // touches the first
    ranges.Add(0x0100, 1);
    ranges.Add(0x0008, 0x20); // inside both
    ranges.Add(0x0200, 2);
    EXPECT_EQ(ranges.Ranges(), (std::vector<HexFileRanges::Range>{
                                   {0x0000, 0x0027}, {0x0100, 0x0100}, {0x0200, 0x0201}}));
    EXPECT_EQ(ranges.Text(2), "0000h-0027h, 0100h, ...");
}

TEST(HexFileRanges, NotAnObjectFileGivesNoRanges) {
    TempDir dir;
    HexFileRanges ranges;
    EXPECT_FALSE(ranges.Read(dir.Write("cut.hex", ":0100000000FF\n")));
    EXPECT_TRUE(ranges.Ranges().empty());
    EXPECT_FALSE(ranges.Read(dir.Path("missing.hex")));
    EXPECT_FALSE(ranges.LinkedBelowProgramStart());
}

} // namespace

} // namespace zandrel
