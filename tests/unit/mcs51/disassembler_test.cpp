#include "mcs51/disassembler.h"
#include "mcs51/opcode_table.h"

#include <gtest/gtest.h>

#include <vector>

namespace zandrel {

namespace {

struct Case {
    std::vector<std::uint8_t> bytes;
    std::uint16_t address;
    const char* text;
};

TEST(Disassembler, EveryOperandKindPrints) {
    const Case cases[] = {
        {{0x00}, 0x8000, "NOP"},
        {{0x02, 0x80, 0x00}, 0x0000, "LJMP 8000h"},
        {{0x12, 0xFF, 0xFF}, 0x0000, "LCALL 0FFFFh"},
        {{0xE1, 0x23}, 0x87FE, "AJMP 8F23h"},
        {{0x11, 0x40}, 0x8000, "ACALL 8040h"},
        {{0x80, 0xFE}, 0x8010, "SJMP 8010h"},
        {{0x74, 0xA5}, 0x8000, "MOV A,#0A5h"},
        {{0x90, 0x12, 0x34}, 0x8000, "MOV DPTR,#1234h"},
        {{0x85, 0x30, 0x90}, 0x8000, "MOV P1,30h"},
        {{0x75, 0xE0, 0x01}, 0x8000, "MOV ACC,#01h"},
        {{0xE6}, 0x8000, "MOV A,@R0"},
        {{0xFF}, 0x8000, "MOV R7,A"},
        {{0x93}, 0x8000, "MOVC A,@A+DPTR"},
        {{0x83}, 0x8000, "MOVC A,@A+PC"},
        {{0xF0}, 0x8000, "MOVX @DPTR,A"},
        {{0xE3}, 0x8000, "MOVX A,@R1"},
        {{0x73}, 0x8000, "JMP @A+DPTR"},
        {{0xA4}, 0x8000, "MUL AB"},
        {{0xD2, 0x99}, 0x8000, "SETB TI"},
        {{0xC2, 0x92}, 0x8000, "CLR P1.2"},
        {{0xB2, 0x07}, 0x8000, "CPL 07h"},
        {{0xA0, 0xD7}, 0x8000, "ORL C,/CY"},
        {{0x10, 0xAF, 0x03}, 0x8000, "JBC EA,8006h"},
        {{0xB8, 0x10, 0xFD}, 0x8000, "CJNE R0,#10h,8000h"},
        {{0xD5, 0x30, 0xFD}, 0x8000, "DJNZ 30h,8000h"},
        {{0xC0, 0xD0}, 0x8000, "PUSH PSW"},
        {{0xF5, 0xC9}, 0x8000, "MOV 0C9h,A"},
        {{0xA5}, 0x8000, "DB 0A5h"},
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> b = c.bytes;
        b.resize(3, 0);
        std::string text;
        const int len = DisassembleInstruction(ChipType::k8051, c.address, b[0], b[1], b[2], text);
        EXPECT_EQ(text, c.text);
        EXPECT_EQ(len, static_cast<int>(c.bytes.size())) << c.text;
    }
}

TEST(Disassembler, NamesDependOnTheChip) {
    std::string text;
    DisassembleInstruction(ChipType::k8052, 0, 0xD2, 0xCA, 0, text);
    EXPECT_EQ(text, "SETB TR2");
    DisassembleInstruction(ChipType::k80535, 0, 0xD2, 0xCA, 0, text);
    EXPECT_EQ(text, "SETB T2CM");
    DisassembleInstruction(ChipType::k8051, 0, 0xD2, 0xCA, 0, text);
    EXPECT_EQ(text, "SETB 0CAh");
    DisassembleInstruction(ChipType::k80535, 0, 0xF5, 0xD8, 0, text);
    EXPECT_EQ(text, "MOV ADCON,A");
    EXPECT_EQ(SfrName(ChipType::k8051, 0xA8), std::string("IE"));
    EXPECT_EQ(SfrName(ChipType::k80535, 0xA8), std::string("IEN0"));
    EXPECT_EQ(SfrName(ChipType::k8051, 0xD8), nullptr);
}

TEST(Disassembler, EveryOpcodeDisassemblesToItsTableLength) {
    for (int op = 0; op < 256; ++op) {
        std::string text;
        const int len = DisassembleInstruction(ChipType::k80535, 0x8000,
                                               static_cast<std::uint8_t>(op), 0x12, 0x34, text);
        EXPECT_EQ(len, OpcodeTable()[static_cast<std::size_t>(op)].length);
        EXPECT_EQ(text.rfind(OpcodeTable()[static_cast<std::size_t>(op)].mnemonic, 0), 0u);
    }
}

} // namespace

} // namespace zandrel
