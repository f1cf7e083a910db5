#include "mcs51/disassembler.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace zandrel {

namespace {

// A small program's names: two code labels, two variables, a bit flag and an SFR alias.
SymbolResolver programSymbols() {
    static const std::map<std::uint16_t, std::string> labels = {{0x8040, "add_entry"},
                                                                {0x8000, "loop"}};
    static const std::map<std::uint8_t, std::string> directs = {
        {0x30, "counter"}, {0x31, "total"}, {0x99, "uart_data"}};
    static const std::map<std::uint8_t, std::string> bits = {{0x07, "busy"}};
    auto lookup = [](const auto& table, auto key) {
        const auto it = table.find(key);
        return it == table.end() ? std::string() : it->second;
    };
    SymbolResolver r;
    r.codeLabel = [=](std::uint16_t a) { return lookup(labels, a); };
    r.directName = [=](std::uint8_t a) { return NamedPlace{lookup(directs, a), 0}; };
    r.bitName = [=](std::uint8_t a) { return lookup(bits, a); };
    return r;
}

struct Case {
    std::vector<std::uint8_t> bytes;
    const char* text;
};

TEST(DisassemblerSymbols, OperandsUseTheNamesTheResolverKnows) {
    const Case cases[] = {
        {{0x12, 0x80, 0x40}, "LCALL add_entry"},
        {{0x02, 0x80, 0x00}, "LJMP loop"},
        {{0x11, 0x40}, "ACALL add_entry"},
        {{0x80, 0xFE}, "SJMP loop"},
        {{0xB8, 0x10, 0xFD}, "CJNE R0,#10h,loop"},
        {{0xD5, 0x30, 0xFD}, "DJNZ counter,loop"},
        {{0x85, 0x30, 0x31}, "MOV total,counter"},
        {{0xF5, 0x99}, "MOV uart_data,A"},
        {{0xF5, 0x90}, "MOV P1,A"},    // no name: the SFR's own
        {{0xE5, 0x32}, "MOV A,32h"},   // no name: the number
        {{0xD2, 0x8C}, "SETB TR0"},    // no name: the SFR bit's own
        {{0xA0, 0x07}, "ORL C,/busy"}, // bit names with the inversion
        {{0x20, 0x07, 0x3D}, "JB busy,add_entry"},
        {{0x12, 0x90, 0x00}, "LCALL 9000h"},
        {{0x90, 0x80, 0x40}, "MOV DPTR,#8040h"}, // data stays a number
        {{0x74, 0x30}, "MOV A,#30h"},
    };
    const SymbolResolver symbols = programSymbols();
    for (const Case& c : cases) {
        std::vector<std::uint8_t> b = c.bytes;
        b.resize(3, 0);
        std::string text;
        const int len =
            DisassembleInstruction(ChipType::k8051, 0x8000, b[0], b[1], b[2], text, symbols);
        EXPECT_EQ(text, c.text);
        EXPECT_EQ(len, static_cast<int>(c.bytes.size())) << c.text;
    }
}

// Objects with sizes: a routine at 8040h of 20h bytes, a two-byte pointer at 09h, an xdata
// table of 300 bytes at 0100h.
SymbolResolver objectSymbols() {
    const auto inside = [](unsigned a, unsigned start, unsigned size, const char* name) {
        return a >= start && a < start + size ? NamedPlace{name, a - start} : NamedPlace{};
    };
    SymbolResolver r = programSymbols();
    r.callTarget = [=](std::uint16_t a) { return inside(a, 0x8040, 0x20, "add_entry"); };
    r.directName = [=](std::uint8_t a) { return inside(a, 0x09, 2, "xp"); };
    r.dataPointer = [=](std::uint16_t a) { return inside(a, 0x0100, 300, "log"); };
    return r;
}

TEST(DisassemblerSymbols, AddressesInsideAnObjectAreNamedWithTheirOffset) {
    const Case cases[] = {
        {{0x12, 0x80, 0x40}, "LCALL add_entry"},
        {{0x12, 0x80, 0x45}, "LCALL add_entry+5"},
        {{0x02, 0x80, 0x4C}, "LJMP add_entry+0Ch"},
        {{0x11, 0x41}, "ACALL add_entry+1"},
        {{0x01, 0x5F}, "AJMP add_entry+1Fh"},
        {{0x12, 0x80, 0x60}, "LCALL 8060h"}, // past its end
        {{0x80, 0xFE}, "SJMP loop"},         // relative jumps keep the label hook
        {{0x85, 0x0A, 0x83}, "MOV DPH,xp+1"},
        {{0xF5, 0x09}, "MOV xp,A"},
        {{0xF5, 0x0B}, "MOV 0Bh,A"},
        {{0x90, 0x01, 0x00}, "MOV DPTR,#log"},
        {{0x90, 0x01, 0x04}, "MOV DPTR,#log+4"},
        {{0x90, 0x02, 0x2B}, "MOV DPTR,#log+012Bh"},
        {{0x90, 0x02, 0x2C}, "MOV DPTR,#022Ch"},
    };
    const SymbolResolver symbols = objectSymbols();
    for (const Case& c : cases) {
        std::vector<std::uint8_t> b = c.bytes;
        b.resize(3, 0);
        std::string text;
        DisassembleInstruction(ChipType::k8051, 0x8000, b[0], b[1], b[2], text, symbols);
        EXPECT_EQ(text, c.text);
    }
}

TEST(DisassemblerSymbols, AnEmptyResolverPrintsAsWithoutOne) {
    SymbolResolver onlyLabels;
    onlyLabels.codeLabel = [](std::uint16_t) { return std::string(); };
    for (const SymbolResolver& r : {SymbolResolver{}, onlyLabels}) {
        for (int op = 0; op < 256; ++op) {
            const auto b0 = static_cast<std::uint8_t>(op);
            std::string plain;
            std::string resolved;
            DisassembleInstruction(ChipType::k80535, 0x8123, b0, 0xC8, 0x9A, plain);
            DisassembleInstruction(ChipType::k80535, 0x8123, b0, 0xC8, 0x9A, resolved, r);
            EXPECT_EQ(resolved, plain) << op;
        }
    }
}

} // namespace

} // namespace zandrel
