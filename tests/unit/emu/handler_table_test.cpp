#include "emu/emulator.h"
#include "emu/handler_table.h"
#include "mcs51/opcode_table.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <string>
#include <utility>

namespace zandrel {

namespace {

TEST(HandlerTable, EverySlotRunsWithTheSharedLengthAndCycles) {
    for (std::size_t op = 0; op < 256; ++op) {
        const ExecSlot& slot = HandlerTable()[op];
        const OpcodeInfo& info = OpcodeTable()[op];
        SCOPED_TRACE(op);
        ASSERT_NE(slot.handler, nullptr);
        EXPECT_EQ(slot.length, info.length);
        EXPECT_EQ(slot.cycles, info.cycles);
    }
}

TEST(HandlerTable, OneHandlerServesOneInstruction) {
    // A handler shared by several opcodes (the Rn and @Ri forms) must stand for the same
    // mnemonic and operands in each: a handler in a wrong slot breaks that.
    std::map<OpHandler, std::size_t> first;
    for (std::size_t op = 0; op < 256; ++op) {
        const auto [it, inserted] = first.emplace(HandlerTable()[op].handler, op);
        if (!inserted) {
            const OpcodeInfo& a = OpcodeTable()[it->second];
            const OpcodeInfo& b = OpcodeTable()[op];
            EXPECT_STREQ(a.mnemonic, b.mnemonic) << op;
            EXPECT_EQ(a.operands, b.operands) << op;
        }
    }
    // And each instruction form has a handler of its own.
    std::set<std::pair<std::string, std::array<OperandKind, 3>>> forms;
    for (const OpcodeInfo& info : OpcodeTable()) {
        forms.emplace(info.mnemonic, info.operands);
    }
    EXPECT_EQ(first.size(), forms.size());
}

TEST(HandlerTable, EmulatorDisassemblesItsCode) {
    CEmulator cpu;
    const std::uint8_t code[] = {0x78, 0x42, 0x22};
    cpu.LoadCode(0x8100, code, sizeof code);
    std::string text;
    EXPECT_EQ(cpu.Disassemble(0x8100, text), 2);
    EXPECT_EQ(text, "MOV R0,#42h");
    EXPECT_EQ(cpu.Disassemble(0x8102, text), 1);
    EXPECT_EQ(text, "RET");
}

} // namespace

} // namespace zandrel
