#include "mcs51/opcode_table.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

namespace zandrel {

namespace {

// Lengths and cycles of every opcode from the instruction set reference, one row per high
// nibble, kept apart from the table so that a slip in either shows up.
constexpr const char* kLengths[16] = {
    "1231121111111111", "3231121111111111", "3211221111111111", "3211221111111111",
    "2223221111111111", "2223221111111111", "2223221111111111", "2221232222222222",
    "2221132222222222", "3221221111111111", "2221112222222222", "2221333333333333",
    "2221121111111111", "2221131122222222", "1211121111111111", "1211121111111111",
};
constexpr const char* kCycles[16] = {
    "1221111111111111", "2221111111111111", "2221111111111111", "2221111111111111",
    "2212111111111111", "2212111111111111", "2212111111111111", "2222121111111111",
    "2222422222222222", "2222111111111111", "2212412222222222", "2211222222222222",
    "2211111111111111", "2211121122222222", "2222111111111111", "2222111111111111",
};

TEST(OpcodeTable, EverySlotIsFilled) {
    const auto& table = OpcodeTable();
    for (int op = 0; op < 256; ++op) {
        const OpcodeInfo& info = table[static_cast<std::size_t>(op)];
        SCOPED_TRACE(op);
        ASSERT_NE(info.mnemonic, nullptr);
        EXPECT_GT(std::strlen(info.mnemonic), 1u);
        EXPECT_GE(info.length, 1);
        EXPECT_LE(info.length, 3);
        EXPECT_TRUE(info.cycles == 1 || info.cycles == 2 || info.cycles == 4);
    }
}

TEST(OpcodeTable, LengthsAndCyclesMatchTheReference) {
    const auto& table = OpcodeTable();
    for (int op = 0; op < 256; ++op) {
        const OpcodeInfo& info = table[static_cast<std::size_t>(op)];
        SCOPED_TRACE(op);
        EXPECT_EQ(info.length, kLengths[op >> 4][op & 15] - '0');
        EXPECT_EQ(info.cycles, kCycles[op >> 4][op & 15] - '0');
    }
}

TEST(OpcodeTable, ReservedOpcodeIsTheOnlyDataByte) {
    const auto& table = OpcodeTable();
    EXPECT_STREQ(table[kReservedOpcode].mnemonic, "DB");
    std::set<std::string> mnemonics;
    for (int op = 0; op < 256; ++op) {
        if (op != kReservedOpcode) {
            EXPECT_STRNE(table[static_cast<std::size_t>(op)].mnemonic, "DB") << op;
        }
        mnemonics.insert(table[static_cast<std::size_t>(op)].mnemonic);
    }
    // The 44 mnemonics of the instruction set (JMP @A+DPTR counted as JMP) plus DB.
    EXPECT_EQ(mnemonics.size(), 45u);
}

} // namespace

} // namespace zandrel
