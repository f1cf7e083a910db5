#include "debug/cdb_reader.h"
#include "example_program.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace zandrel {

namespace {

class ExampleInfo : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(CCdbReader::ReadFile(example::Path("sensor_log.cdb"), info), 1);
        ASSERT_EQ(info.skippedRecords, 0) << "line " << info.firstSkippedLine;
    }
    const CdbSymbol& Global(std::string_view name) {
        const CdbSymbol* s = info.FindVariable(name, 0);
        EXPECT_NE(s, nullptr) << name;
        static const CdbSymbol none;
        return s ? *s : none;
    }
    std::vector<std::string> LocalsAt(std::string_view lineText) {
        std::vector<std::string> names;
        for (const CdbSymbol* s : info.LocalsAt(example::AddressOf(info, lineText))) {
            names.push_back(s->name);
        }
        return names;
    }
    CDebugInfo info;
};

TEST_F(ExampleInfo, FunctionsHaveRangesThatHoldTheirLines) {
    for (const char* name : {"main", "sum_to", "scaled", "record", "timer0_isr"}) {
        const CdbFunction* f = info.FindFunction(name);
        ASSERT_NE(f, nullptr) << name;
        EXPECT_TRUE(f->hasStart && f->hasEnd) << name;
        EXPECT_LT(f->start, f->end) << name;
        EXPECT_GE(f->start, 0x8000) << name;
    }
    EXPECT_EQ(info.FindFunction("_main"), info.FindFunction("main"));
    EXPECT_EQ(info.FindFunction("scaled")->file, "sensor_log");
    EXPECT_TRUE(info.FindFunction("timer0_isr")->isInterrupt);
    EXPECT_EQ(info.FindFunction("timer0_isr")->interruptNumber, 1);
    EXPECT_FALSE(info.FindFunction("main")->isInterrupt);

    const std::uint16_t call = example::AddressOf(info, "unsigned int depth = sum_to(4);");
    EXPECT_EQ(info.FunctionAt(call), info.FindFunction("main"));
    ASSERT_NE(info.LineAt(call), nullptr);
    EXPECT_EQ(info.LineAt(call)->line, example::LineOf("unsigned int depth = sum_to(4);"));
    EXPECT_TRUE(info.IsLineStart(call));
    EXPECT_EQ(info.LineAt(call + 1)->line, info.LineAt(call)->line);
    EXPECT_NE(info.AsmLineAt(call), nullptr);
    EXPECT_EQ(info.SourceFiles(), std::vector<std::string>{"sensor_log.c"});
    EXPECT_TRUE(info.AddressesOfLine("sensor_log.c", example::LineOf("struct sample {")).empty());
    // The directory in front of the file name does not matter.
    EXPECT_EQ(info.AddressesOfLine("/some/where/sensor_log.c", example::LineOf("ticks++;")),
              info.AddressesOfLine("sensor_log.c", example::LineOf("ticks++;")));
}

TEST_F(ExampleInfo, GlobalsCarryTypeSpaceAndAddress) {
    struct Case {
        const char* name;
        const char* type;
        int size;
        char space;
    };
    const Case cases[] = {
        {"ticks", "unsigned int", 2, 'E'},
        {"offset", "char", 1, 'E'},
        {"total", "unsigned long", 4, 'E'},
        {"average", "float", 4, 'E'},
        {"last", "struct sample", 7, 'E'},
        {"window", "unsigned char[6]", 6, 'G'},
        {"log", "struct sample[4]", 28, 'F'},
        {"alarm", "__bit", 1, 'H'},
        {"log_ptr", "unsigned char __xdata*", 2, 'E'},
        {"win_ptr", "unsigned char __idata*", 1, 'E'},
        {"flag_ptr", "unsigned char __data*", 1, 'E'},
        {"gain_ptr", "unsigned char __code*", 2, 'E'},
        {"any_ptr", "unsigned char*", 3, 'E'},
        {"gains", "unsigned char[4]", 4, 'D'},
        {"P1", "unsigned char", 1, 'I'},
    };
    for (const Case& c : cases) {
        const CdbSymbol& s = Global(c.name);
        EXPECT_EQ(s.type.Text(), c.type) << c.name;
        EXPECT_EQ(s.type.size, c.size) << c.name;
        EXPECT_EQ(s.space, c.space) << c.name;
    }
    EXPECT_FALSE(Global("offset").type.isUnsigned);
    EXPECT_TRUE(Global("last").hasAddress);
    EXPECT_TRUE(Global("alarm").hasAddress); // from the listing beside
    EXPECT_EQ(Global("alarm").address, 0);
    EXPECT_EQ(Global("P1").address, 0x90);
    EXPECT_GE(Global("gains").address, 0x8000);
    EXPECT_EQ(Global("gains").scope, CdbSymbol::Scope::File);
    const auto globals = info.Globals();
    EXPECT_TRUE(std::none_of(globals.begin(), globals.end(), [](const CdbSymbol* s) {
        return s->space == 'I' || s->name == "main";
    }));
}

TEST_F(ExampleInfo, StructureMembersHaveOffsets) {
    const CdbStruct* s = info.FindStruct("sample");
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->members.size(), 3u);
    EXPECT_EQ(s->members[0].name, "channel");
    EXPECT_EQ(s->members[1].offset, 1);
    EXPECT_EQ(s->members[1].type.Text(), "int");
    EXPECT_EQ(s->members[2].offset, 3);
    EXPECT_EQ(s->members[2].type.Text(), "long");
    EXPECT_EQ(s->size, 7);
}

TEST_F(ExampleInfo, LocalsFollowTheBlockScopes) {
    using V = std::vector<std::string>;
    EXPECT_EQ(LocalsAt("unsigned int depth = sum_to(4);"), (V{"i", "depth"}));
    EXPECT_EQ(LocalsAt("cur.channel = passes & 3;"), (V{"i", "depth", "cur"}));
    EXPECT_EQ(LocalsAt("average = total / (float)(passes + 1);"), (V{"i", "depth"}));
    EXPECT_EQ(LocalsAt("unsigned char slot = passes & 3;"), (V{"s", "slot"}));
    EXPECT_EQ(LocalsAt("ticks++;"), V{});

    const CdbSymbol* depth = info.FindVariable("depth", example::AddressOf(info, "P1 = passes;"));
    ASSERT_NE(depth, nullptr);
    EXPECT_EQ(depth->space, 'R');
    EXPECT_EQ(depth->registers.size(), 2u);
    const CdbSymbol* n = info.FindVariable("n", info.FindFunction("sum_to")->start);
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->owner, "sum_to");
    EXPECT_EQ(info.FindVariable("n", info.FindFunction("main")->start), nullptr);
}

TEST(CdbReader, DamagedAndUnknownRecordsAreSkippedAndCounted) {
    const char* bad[] = {
        "Q:unknown",
        "S:",
        "S:G$x$0_0$0",
        "S:G$x$0_0$0({1}SC:U",
        "S:G$x$0_0$0({1}SC:Q),E,0,0",
        "S:G$x$0_0$0({1}DZ,SC:U),E,0,0",
        "S:G$x$0_0$0({-1}SC:U),E,0,0",
        "S:G$x$0_0$0({1}SC:U),E,0,0,[r1",
        "S:G$$0_0$0({1}SC:U),E,0,0",
        "S:X$x$0_0$0({1}SC:U),E,0,0",
        "S:G$x$0_0$0({1}SB9$1:U),H,0,0",
        "F:G$f$0_0$0({2}DF,SV:S),C,0,0,0,0,7",
        "T:Fm$s[({0}S:S$a$0_0$0({1}SC:U),Z,0,0)",
        "L:C$m.c$x$1_0$1:8000",
        "L:C$m.c$3$1_0$1:18000",
        "L:A$m$3",
        "L:G$x$0$0:zz",
        "M:",
        "L",
    };
    for (const char* line : bad) {
        CDebugInfo info;
        CCdbReader::ReadText(std::string("M:m\n") + line + "\nS:G$ok$0_0$0({1}SC:U),E,0,0\n", info);
        EXPECT_EQ(info.skippedRecords, 1) << line;
        EXPECT_EQ(info.firstSkippedLine, 2) << line;
        EXPECT_EQ(info.symbols.size(), 1u) << line;
    }
}

// A value is read and written with its type's width: a record whose size says otherwise
// would let a write overrun the value's buffer, so it is skipped like a damaged one.
TEST(CdbReader, RecordsWhoseSizesDoNotFitTheirTypeAreSkipped) {
    struct Case {
        const char* type;
        bool read;
    };
    const Case cases[] = {
        {"({2}SF:S)", false},
        {"({4}SF:S)", true},
        {"({8}SF:S)", false},
        {"({1}SI:S)", false},
        {"({2}SI:S)", true},
        {"({2}SC:U)", false},
        {"({3}SL:U)", false},
        {"({4}SL:U)", true},
        {"({4}SLL:S)", false},
        {"({8}SLL:S)", true},
        {"({0}SX:U)", false},
        {"({1}SX:U)", true},
        {"({2}DX,SC:U)", true},
        {"({1}DX,SC:U)", false},
        {"({3}DG,SC:U)", true},
        {"({2}DG,SC:U)", false},
        {"({1}DD,SC:U)", true},
        {"({2}DD,SC:U)", false},
        {"({6}DA6d,SC:U)", true},
        {"({6}DA4d,SC:U)", false},
        {"({8}DA2d,SF:S)", true},
        {"({4}DA2d,SF:S)", false},
        {"({6}DA2d,DX,SC:U)", false},
        {"({4}DA2d,DX,SC:U)", true},
        {"({12}DA2d,DA3d,SI:S)", true},
        {"({12}DA2d,DA3d,SL:S)", false},
        {"({1}SB0$8:U)", true},
        {"({1}SB4$5:U)", false},
        {"({2}SB4$5:U)", true},
        {"({7}STsample:S)", true},
        {"({2}DF,SV:S)", true},
    };
    for (const Case& c : cases) {
        CDebugInfo info;
        CCdbReader::ReadText(std::string("M:m\nS:G$x$0_0$0") + c.type + ",E,0,0\n", info);
        EXPECT_EQ(info.symbols.size(), c.read ? 1u : 0u) << c.type;
        EXPECT_EQ(info.skippedRecords, c.read ? 0 : 1) << c.type;
    }
}

TEST(CdbReader, EveryCutOfTheExampleRecordsIsReadOrSkipped) {
    const std::string text = example::Slurp(example::Path("sensor_log.cdb"));
    ASSERT_FALSE(text.empty());
    std::size_t start = 0;
    int lines = 0;
    while (start < text.size()) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        const std::string line = text.substr(start, end - start);
        for (std::size_t cut = 0; cut <= line.size(); ++cut) {
            CDebugInfo info;
            CCdbReader::ReadText(line.substr(0, cut), info);
            EXPECT_LE(info.skippedRecords, 1);
        }
        start = end + 1;
        ++lines;
    }
    EXPECT_GT(lines, 100);
}

TEST(CdbReader, AMissingFileGivesAnEmptyInfo) {
    TempDir dir;
    CDebugInfo info;
    EXPECT_EQ(CCdbReader::ReadFile(dir.Path("none.cdb"), info), 0);
    EXPECT_TRUE(info.Empty());
    // Addresses may come before their symbols in a hand-made file; CR LF endings are fine.
    CCdbReader::ReadText("L:G$x$0$0:30\r\nS:G$x$0_0$0({1}SC:U),E,0,0\r\n", info);
    ASSERT_EQ(info.symbols.size(), 1u);
    EXPECT_TRUE(info.symbols[0].hasAddress);
    EXPECT_EQ(info.symbols[0].address, 0x30);
    EXPECT_EQ(info.skippedRecords, 0);
}

} // namespace

} // namespace zandrel
