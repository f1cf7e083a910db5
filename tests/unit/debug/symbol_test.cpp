#include "debug/symbol_loader.h"
#include "debug/symbol_readers.h"
#include "debug/symbol_table.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <string>

namespace zandrel {

namespace {

const std::string kExamples = ZANDREL_EXAMPLES_DIR;

std::uint16_t AddressOf(const CSymbolTable& table, const char* name) {
    const Symbol* s = table.Find(name);
    EXPECT_NE(s, nullptr) << name;
    return s ? s->m_address : 0;
}

TEST(SymbolFiles, TheAssemblerExampleGetsItsLabelsFromTheSymbolListing) {
    CSymbolTable table;
    EXPECT_EQ(LoadSymbolsBeside(kExamples + "/counter.hex", table), "");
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
    const SymbolReadResult cdb = ReadCdbSymbols(kExamples + "/table_sum.cdb", fromCdb);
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
    const SymbolReadResult cdb = ReadCdbSymbols(kExamples + "/sensor_log.cdb", table);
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
        const std::string note = LoadSymbolsBeside(dir.Path(base + ".hex"), table);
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
    const SymbolReadResult r = ReadCdbSymbols(path, table);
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
    const SymbolReadResult r = ReadCdbSymbols(path, table);
    EXPECT_EQ(r.m_symbols, 1);
    ASSERT_NE(table.Find("zandrel_exit"), nullptr);
    EXPECT_EQ(table.Find("zandrel_exit")->m_kind, SymbolKind::kCode);
    EXPECT_EQ(table.CodeLabelAt(0x80E8)->m_name, "zandrel_exit");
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
