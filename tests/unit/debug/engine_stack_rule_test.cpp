// An SP that the monitor could not stack on is refused before a byte is sent, whichever way it
// is written, with a message every front end shows; every SP it can work with goes through.
#include "debug/debug_result.h"
#include "engine_fixture.h"

namespace zandrel {

namespace {

class StackRuleTest : public EngineTest {
protected:
    // Writes SP through each door the engine has: the register block and the SFR, as a menu
    // command and as the source-level code does. Returns the results in that order.
    std::vector<LinkResult> WriteSpEveryWay(std::uint8_t sp) {
        TargetRegisters registers;
        registers.m_sp = sp;
        TargetMemory& memory = m_engine;
        return {m_engine.StoreRegisters(registers), m_engine.WriteRegisters(registers),
                m_engine.StoreSfr(0x81, sp), memory.WriteSfr(0x81, sp)};
    }
};

TEST_F(StackRuleTest, AnSpTheMonitorCannotStackOnIsRefusedBeforeItIsSent) {
    struct Case {
        ChipType chip;
        std::uint8_t sp;
        bool usable;
    };
    const Case cases[] = {
        {ChipType::k8051, 0x00, false}, // the monitor's entry would land on bank 0
        {ChipType::k8051, 0x06, false}, {ChipType::k8051, 0x07, true},
        {ChipType::k8051, 0x77, true}, // 78h-7Fh: the last 8 bytes of a 128-byte RAM
        {ChipType::k8051, 0x78, false}, {ChipType::k8051, 0x80, false},
        {ChipType::k8051, 0xF7, false}, {ChipType::k8052, 0x06, false},
        {ChipType::k8052, 0x78, true},  {ChipType::k8052, 0xF7, true},
        {ChipType::k8052, 0xF8, false}, {ChipType::k8052, 0xFF, false},
        {ChipType::k80535, 0xC0, true}, {ChipType::k80535, 0xF8, false},
    };
    for (const Case& c : cases) {
        m_target.SetChip(c.chip);
        const int registersBefore = m_board.Count(0x9F);
        const int sfrsBefore = m_board.Count(0x9B);
        for (const LinkResult r : WriteSpEveryWay(c.sp)) {
            EXPECT_EQ(r, c.usable ? 1 : debug_code::kUnusableStack)
                << "chip " << int(c.chip) << ", SP " << std::hex << int(c.sp);
        }
        const int sent = c.usable ? 2 : 0;
        EXPECT_EQ(m_board.Count(0x9F) - registersBefore, sent) << std::hex << int(c.sp);
        EXPECT_EQ(m_board.Count(0x9B) - sfrsBefore, sent) << std::hex << int(c.sp);
    }
    EXPECT_NE(DebugErrorText(debug_code::kUnusableStack).find("Stackpointer"), std::string::npos);
}

TEST_F(StackRuleTest, OtherSfrsTakeAnyValue) {
    // 81h is SP; the same value elsewhere (here DPL and B) is no stack pointer.
    EXPECT_EQ(m_engine.StoreSfr(0x82, 0xFF), 1);
    EXPECT_EQ(m_engine.StoreSfr(0xF0, 0x00), 1);
    EXPECT_EQ(m_board.Count(0x9B), 2);
}

} // namespace

} // namespace zandrel
