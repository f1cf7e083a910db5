#include "debug/cdb_reader.h"
#include "debug/debug_engine.h"
#include "debug/disassembly.h"
#include "debug/sim_target.h"
#include "debug/symbol_loader.h"
#include "debug/symbol_readers.h"
#include "debug/symbol_table.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace zandrel {

namespace {

const std::string kExamples = ZANDREL_EXAMPLES_DIR;

// The program's names as the engine reads them: the debug file once, through the session.
std::string LoadBeside(const std::string& hex, CSymbolTable& table) {
    CSourceSession session;
    std::string note;
    session.Load(hex, note);
    return LoadSymbolsBeside(hex, session, table);
}

SymbolReadResult ReadCdb(const std::string& path, CSymbolTable& table) {
    CDebugInfo info;
    EXPECT_EQ(CCdbReader::ReadFile(path, info), 1) << path;
    return ReadCdbSymbols(info, table);
}

std::uint16_t AddressOf(const CSymbolTable& table, const char* name) {
    const Symbol* s = table.Find(name);
    EXPECT_NE(s, nullptr) << name;
    return s ? s->m_address : 0;
}

TEST(SymbolFiles, TheAssemblerExampleGetsItsLabelsFromTheSymbolListing) {
    CSymbolTable table;
    EXPECT_EQ(LoadBeside(kExamples + "/counter.hex", table), "");
    // counter.asm places main at 8030h and the table after add_entry's four instructions.
    EXPECT_EQ(AddressOf(table, "main"), 0x8030);
    EXPECT_EQ(AddressOf(table, "add_entry") + 4, AddressOf(table, "table"));
    EXPECT_EQ(table.Find("add_entry")->m_kind, SymbolKind::kCode);
    EXPECT_EQ(table.Find("SUM")->m_kind, SymbolKind::kNumber);
    EXPECT_EQ(table.Find("SUM")->m_address, 0x30);
    EXPECT_EQ(table.Find("TR0"), nullptr); // the assembler's own names are not the program's
    EXPECT_EQ(table.CodeLabelAt(0x8030)->m_name, "main");
}

TEST(SymbolFiles, TheDebugFileAndTheMapOfTheCProgramAgree) {
    CSymbolTable fromCdb;
    CSymbolTable fromMap;
    const SymbolReadResult cdb = ReadCdb(kExamples + "/table_sum.cdb", fromCdb);
    const SymbolReadResult map = ReadMapSymbols(kExamples + "/table_sum.map", fromMap);
    ASSERT_GT(cdb.m_symbols, 0);
    ASSERT_GT(map.m_symbols, 0);
    EXPECT_EQ(cdb.m_skipped, 0);
    for (const char* name : {"main", "ticks", "passes", "history"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(AddressOf(fromCdb, name), AddressOf(fromMap, name)); // "_main" in the map
        EXPECT_EQ(fromCdb.Find(name)->m_kind, fromMap.Find(name)->m_kind);
    }
    EXPECT_EQ(fromCdb.Find("main")->m_kind, SymbolKind::kCode);
    EXPECT_EQ(fromCdb.Find("history")->m_kind, SymbolKind::kXdata);
    EXPECT_EQ(fromCdb.Find("ticks")->m_kind, SymbolKind::kData);
    EXPECT_GE(AddressOf(fromCdb, "main"), 0x8000);
    EXPECT_EQ(fromCdb.Find("add_up")->m_module, "table_sum"); // a file-scope function
}

TEST(SymbolFiles, TheBitAtBitAddressZeroIsNamedFromTheListing) {
    CSymbolTable table;
    const SymbolReadResult cdb = ReadCdb(kExamples + "/sensor_log.cdb", table);
    EXPECT_EQ(cdb.m_skipped, 0);
    const Symbol* alarm = table.Find("alarm");
    ASSERT_NE(alarm, nullptr);
    EXPECT_EQ(alarm->m_kind, SymbolKind::kBit);
    EXPECT_EQ(alarm->m_address, 0x00);
}

TEST(SymbolFiles, DamagedOrMissingFilesGiveTheNoteAndNoNames) {
    TempDir dir;
    struct Case {
        const char* what;
        const char* cdb;
        const char* map;
        const char* note;
    };
    const Case cases[] = {
        {"none", nullptr, nullptr, "keine Symboldatei"},
        {"garbage", "L:\nS:G$\nL:G$x$0$0:12345678Z\n\x01\x02\xFF\nF:G$f$0$0(\n", nullptr,
         "beschädigt"},
        {"only an empty map", nullptr, "", "keine Symboldatei"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string base = std::string(c.what) + "/prog";
        std::filesystem::create_directories(dir.Path(c.what));
        if (c.cdb) {
            dir.Write(base + ".cdb", c.cdb);
        }
        if (c.map) {
            dir.Write(base + ".map", c.map);
        }
        CSymbolTable table;
        table.Add({"P1", 0x90, SymbolKind::kSfr, ""});
        const std::string note = LoadBeside(dir.Path(base + ".hex"), table);
        EXPECT_NE(note.find("Keine Symbole"), std::string::npos);
        EXPECT_NE(note.find(c.note), std::string::npos) << note;
        EXPECT_EQ(table.ProgramSymbolCount(), 0u);
        EXPECT_NE(table.DirectAt(0x90), nullptr); // the controller's names stay
    }
}

TEST(SymbolFiles, AGoodRecordAmongDamagedOnesIsKept) {
    TempDir dir;
    const std::string path = dir.Write(
        "p.cdb", "S:G$count$0_0$0({1}SC:U),E,0,0\nL:G$count$0_0$0:3G\nL:G$count$0_0$0:21\n"
                 "S:G$x$0_0$0\nZ\n");
    CSymbolTable table;
    const SymbolReadResult r = ReadCdb(path, table);
    EXPECT_EQ(r.m_symbols, 1);
    EXPECT_EQ(r.m_skipped, 3);
    EXPECT_EQ(AddressOf(table, "count"), 0x21);
    EXPECT_EQ(table.DirectAt(0x21)->m_name, "count");
}

TEST(SymbolFiles, AFunctionOfAModuleCompiledOnItsOwnIsNamed) {
    // The records SDCC writes for a function in a module of its own: its F: record names the
    // space Z, after the S: record that says C.
    TempDir dir;
    const std::string path = dir.Write("p.cdb", "S:G$zandrel_exit$0_0$0({2}DF,SV:S),C,0,0\n"
                                                "F:G$zandrel_exit$0_0$0({2}DF,SV:S),Z,0,0,0,0,0\n"
                                                "L:G$zandrel_exit$0$0:80E8\n");
    CSymbolTable table;
    const SymbolReadResult r = ReadCdb(path, table);
    EXPECT_EQ(r.m_symbols, 1);
    ASSERT_NE(table.Find("zandrel_exit"), nullptr);
    EXPECT_EQ(table.Find("zandrel_exit")->m_kind, SymbolKind::kCode);
    EXPECT_EQ(table.CodeLabelAt(0x80E8)->m_name, "zandrel_exit");
}

// The debug file is read once, by the session: the names come from what it read, and a file
// changed since gives no second view.
TEST(SymbolFiles, TheNamesComeFromTheSessionsOneReading) {
    TempDir dir;
    const std::string cdb = "S:G$count$0_0$0({1}SC:U),E,0,0\nL:G$count$0_0$0:21\n";
    dir.Write("p.cdb", cdb);
    const std::string hex = dir.Path("p.hex");
    CSourceSession session;
    std::string note;
    session.Load(hex, note);
    ASSERT_TRUE(session.HasDebugFile());
    dir.Write("p.cdb", "S:G$other$0_0$0({1}SC:U),E,0,0\nL:G$other$0_0$0:22\n");
    CSymbolTable table;
    EXPECT_EQ(LoadSymbolsBeside(hex, session, table), "");
    EXPECT_EQ(AddressOf(table, "count"), 0x21);
    EXPECT_EQ(table.Find("other"), nullptr);

    CSourceSession none; // no debug file read: the files beside alone
    CSymbolTable empty;
    EXPECT_NE(LoadSymbolsBeside(hex, none, empty).find("Keine Symbole"), std::string::npos);
    EXPECT_EQ(empty.ProgramSymbolCount(), 0u);
}

TEST(SymbolFiles, MapAndListingLinesThatAreCutOrOddAreSkipped) {
    TempDir dir;
    const std::string map = dir.Write(
        "p.map", "XSEG                                00000000    00000008 =           8. bytes "
                 "(REL,CON,XDATA)\n"
                 "D:   00000010  _buffer                            p\n"
                 "D:   0000001\n"
                 "     123456789  _long\n"
                 "     00010000  _far                              p\n"
                 "     0000ZZ00  _bad\n");
    CSymbolTable fromMap;
    const SymbolReadResult m = ReadMapSymbols(map, fromMap);
    EXPECT_EQ(m.m_symbols, 1);
    EXPECT_EQ(m.m_skipped, 1); // the address above FFFFh
    EXPECT_EQ(fromMap.XdataAt(0x10)->m_name, "_buffer");
    const std::string sym =
        dir.Write("p.sym", "Symbol Table\n  3 loop      008010 R\n    COUNT   =  000020 \n"
                           "    TI      =  000099 L\n  3 cut\n    odd     =  zz \n"
                           "  3 wide  0123456789 R\nArea Table\n  3 after  008020 R\n");
    CSymbolTable fromSym;
    const SymbolReadResult a = ReadAsmSymbols(sym, fromSym);
    EXPECT_EQ(a.m_symbols, 2);
    EXPECT_EQ(AddressOf(fromSym, "loop"), 0x8010);
    EXPECT_EQ(fromSym.Find("COUNT")->m_kind, SymbolKind::kNumber);
    EXPECT_EQ(fromSym.Find("TI"), nullptr);
    EXPECT_EQ(fromSym.Find("after"), nullptr);
}

TEST(SymbolFiles, EveryFileBesideTheProgramAddsItsNamesToOneTable) {
    CSymbolTable table;
    EXPECT_EQ(LoadBeside(kExamples + "/sensor_log.hex", table), "");
    // The debug file names the C objects with their sizes, the map the library's routines,
    // which were compiled without debug records.
    struct Case {
        const char* name;
        SymbolKind kind;
        std::uint16_t size;
    };
    const Case cases[] = {
        {"ticks", SymbolKind::kData, 2},   {"last", SymbolKind::kData, 7},
        {"window", SymbolKind::kIdata, 6}, {"log", SymbolKind::kXdata, 28},
        {"gains", SymbolKind::kCode, 4},   {"___memcpy", SymbolKind::kCode, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Symbol* s = table.Find(c.name);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->m_kind, c.kind);
        EXPECT_EQ(s->m_size, c.size);
    }
    // A function runs to the end its debug record gives: sum_to ends where scaled starts.
    const Symbol* sumTo = table.Find("sum_to");
    ASSERT_NE(sumTo, nullptr);
    EXPECT_EQ(sumTo->m_address + sumTo->m_size, AddressOf(table, "scaled"));
    // The C program's symbol listing holds offsets into areas not yet placed: every name the
    // four files give stands at one address.
    std::map<std::string, std::uint16_t> placed;
    for (const Symbol& s : table.All()) {
        const auto [it, first] = placed.emplace(s.m_name, s.m_address);
        EXPECT_EQ(it->second, s.m_address) << s.m_name;
    }
    const std::uint16_t main = AddressOf(table, "_main");
    EXPECT_EQ(table.CodeLabelAt(main)->m_name, "main"); // the C name first
}

TEST(SymbolFiles, TheDisassemblyUsesTheMergedNamesAndOffsetsIntoVariables) {
    SimOptions options;
    options.m_recordHistory = false;
    CSimTarget target(options);
    CDebugEngine engine(target, nullptr);
    ASSERT_TRUE(engine.LoadProgram(kExamples + "/sensor_log.hex"));
    engine.NoteDownloaded();
    std::vector<DisasmLine> lines;
    ASSERT_EQ(Disassemble(engine, ChipType::k8052, 0x8000, 0x400, lines), 1);
    std::string text;
    for (const DisasmLine& line : lines) {
        text += line.m_text + "\n";
    }
    for (const char* expected :
         {"LCALL ___memcpy\n", "LCALL sum_to\n", "MOV R7,ticks+1\n", "MOV total+2,A\n"}) {
        EXPECT_NE(text.find(expected), std::string::npos) << expected;
    }
    EXPECT_EQ(text.find("LCALL 8"), std::string::npos); // every call target has a name
}

TEST(SymbolFiles, TheListingGivesLabelsAndTheBytesOfItsVariables) {
    TempDir dir;
    const auto at = [](const char* location, const char* source) {
        std::string line = std::string("      ") + location;
        line.resize(39, ' ');
        return line + " " + source + "\n";
    };
    const std::string rst =
        at("", "\t.area CSEG    (CODE)") + at("008100", "_start::") + at("008100", "00101$:") +
        at("008103", "loop: sjmp loop") + at("", "\t.area DSEG    (DATA)") +
        at("000030", "_count::") + at("000030", "\t.ds 2") + at("000032", "pair: .ds 1") +
        at("000033", "\t.ds 0x3") + at("000036", "_flag_byte::") +
        at("", "\t.area XSEG    (XDATA)") + at("000200", "_buf::") + at("000200", "\t.ds 16") +
        at("", "\t.area BSEG    (BIT)") + at("000005", "_busy::") + at("000005", "\t.ds 1") +
        at("ZZ", "_bad::") + "short line\n";
    CSymbolTable table;
    const SymbolReadResult r = ReadListingSymbols(dir.Write("p.rst", rst), table);
    EXPECT_EQ(r.m_skipped, 1);
    struct Case {
        const char* name;
        std::uint16_t address;
        SymbolKind kind;
        std::uint16_t size;
    };
    const Case cases[] = {
        {"_start", 0x8100, SymbolKind::kCode, 0},   {"loop", 0x8103, SymbolKind::kCode, 0},
        {"_count", 0x30, SymbolKind::kData, 2},     {"pair", 0x32, SymbolKind::kData, 4},
        {"_flag_byte", 0x36, SymbolKind::kData, 0}, {"_buf", 0x200, SymbolKind::kXdata, 16},
        {"_busy", 0x05, SymbolKind::kBit, 0},
    };
    EXPECT_EQ(r.m_symbols, static_cast<int>(std::size(cases)));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Symbol* s = table.Find(c.name);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->m_address, c.address);
        EXPECT_EQ(s->m_kind, c.kind);
        EXPECT_EQ(s->m_size, c.size);
    }
    EXPECT_EQ(table.CodeLabelAt(0x8100)->m_name, "_start"); // not the local label
}

TEST(SymbolFiles, TheSymbolListingKeepsOnlyLabelsOfAbsoluteAreas) {
    TempDir dir;
    const std::string sym = dir.Write("p.sym", "Symbol Table\n"
                                               "  1 fixed      008010 GR\n"
                                               " 1A moved      000024 GR\n"
                                               "    LIMIT   =  000020 \n"
                                               "Area Table\n"
                                               "   1 PROGRAM   size   30   flags   28\n"
                                               "  1A CSEG      size  232   flags   20\n");
    CSymbolTable table;
    EXPECT_EQ(ReadAsmSymbols(sym, table).m_symbols, 2);
    EXPECT_EQ(AddressOf(table, "fixed"), 0x8010);
    EXPECT_EQ(table.Find("moved"), nullptr);
    EXPECT_EQ(table.Find("LIMIT")->m_kind, SymbolKind::kNumber);
}

TEST(SymbolTable, AnAddressInsideAnObjectIsNamedWithItsOffset) {
    CSymbolTable table;
    table.Add({"xp", 0x08, SymbolKind::kData, "", 2});
    table.Add({"buffer", 0x10, SymbolKind::kIdata, "", 8});
    table.Add({"head", 0x14, SymbolKind::kData, "", 1}); // inside buffer: the inner one wins
    table.Add({"_xp", 0x08, SymbolKind::kData, ""});     // the map's name, without a size
    table.Add({"lonely", 0x20, SymbolKind::kData, ""});
    table.Add({"main", 0x8030, SymbolKind::kCode, "", 0x20});
    table.Add({"P1", 0x90, SymbolKind::kSfr, "", 0});
    struct Case {
        std::uint16_t address;
        const char* name;
        unsigned offset;
    };
    const std::initializer_list<SymbolKind> ram = {SymbolKind::kData, SymbolKind::kIdata};
    const Case cases[] = {
        {0x08, "xp", 0},     {0x09, "xp", 1},     {0x0A, "", 0},       {0x13, "buffer", 3},
        {0x14, "head", 0},   {0x15, "buffer", 5}, {0x17, "buffer", 7}, {0x18, "", 0},
        {0x20, "lonely", 0}, {0x21, "", 0},       {0x90, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        const NamedPlace place = table.PlaceOf(c.address, ram);
        EXPECT_EQ(place.name, c.name);
        EXPECT_EQ(place.offset, c.offset);
    }
    EXPECT_EQ(table.PlaceOf(0x804F, {SymbolKind::kCode}).name, "main");
    EXPECT_EQ(table.PlaceOf(0x804F, {SymbolKind::kCode}).offset, 0x1Fu);
    EXPECT_EQ(table.PlaceOf(0x8050, {SymbolKind::kCode}).name, "");
    EXPECT_EQ(table.PlaceOf(0x09, {SymbolKind::kXdata}).name, ""); // another space
}

TEST(SymbolTable, NamesResolveBothWays) {
    CSymbolTable table;
    table.Add({"_main", 0x8030, SymbolKind::kCode, ""});
    table.Add({"add_entry", 0x8054, SymbolKind::kCode, ""});
    table.Add({"beef", 0x8100, SymbolKind::kCode, ""});
    table.Add({"P1", 0x90, SymbolKind::kSfr, ""});
    table.Add({"TR0", 0x8C, SymbolKind::kSfrBit, ""});
    table.Add({"flag", 0x8C, SymbolKind::kBit, ""});
    struct Case {
        const char* text;
        std::optional<std::uint16_t> address;
    };
    const Case cases[] = {
        {"main", 0x8030},        {"_main", 0x8030},  {"add_entry", 0x8054},
        {"_add_entry", 0x8054},  {"8054", 0x8054},   {"beef", 0xBEEF},
        {" 9000 ", 0x9000},      {"0FFh", 0x00FF},   {"nothing", std::nullopt},
        {"12345", std::nullopt}, {"", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(table.Resolve(c.text), c.address);
    }
    EXPECT_EQ(table.CodeLabelAt(0x8054)->m_name, "add_entry");
    EXPECT_EQ(table.CodeLabelAt(0x8055), nullptr);
    EXPECT_EQ(table.CodeLabelBelow(0x8060)->m_name, "add_entry");
    EXPECT_EQ(table.CodeLabelBelow(0x7FFF), nullptr);
    EXPECT_EQ(table.DirectAt(0x90)->m_name, "P1");
    EXPECT_EQ(table.BitAt(0x8C)->m_name, "flag"); // the program's name before the controller's
    const std::size_t count = table.All().size();
    table.Add({"add_entry", 0x8054, SymbolKind::kCode, ""}); // the map and the listing agree
    EXPECT_EQ(table.All().size(), count);
    table.ClearProgram();
    EXPECT_EQ(table.BitAt(0x8C)->m_name, "TR0");
    EXPECT_EQ(table.Find("main"), nullptr);
    table.Add({"add_entry", 0x8054, SymbolKind::kCode, ""}); // a new file brings it again
    EXPECT_EQ(table.CodeLabelAt(0x8054)->m_name, "add_entry");
}

} // namespace

} // namespace zandrel
