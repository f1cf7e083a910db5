// PCON's idle and power-down on each controller type, against the rules of the user's manuals:
// 8031/8051 and 8032/8052 enter at once from IDL or PD; the 80535, the NMOS part, has neither, not
// even from the two-instruction sequence with which its CMOS sibling 80C535 enters them.

#include "emu/emulator.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <vector>

namespace zandrel {

namespace {

enum class Mode { kNone, kIdle, kPowerDown };

struct Case {
    const char* name;
    ChipType chip;
    std::vector<std::uint8_t> enter; // placed after the timer set-up
    Mode mode;
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

const Case kCases[] = {
    {"Idl8051", ChipType::k8051, {0x43, 0x87, 0x01}, Mode::kIdle},
    {"Idl8052", ChipType::k8052, {0x43, 0x87, 0x01}, Mode::kIdle},
    {"Pd8051", ChipType::k8051, {0x43, 0x87, 0x02}, Mode::kPowerDown},
    {"PdWinsOverIdl", ChipType::k8051, {0x43, 0x87, 0x03}, Mode::kPowerDown},
    {"GeneralFlagsOnly", ChipType::k8051, {0x43, 0x87, 0x0C}, Mode::kNone},
    {"IdleThenIdls80535", ChipType::k80535, {0x43, 0x87, 0x01, 0x43, 0x87, 0x20}, Mode::kNone},
    {"PdeThenPds80535", ChipType::k80535, {0x43, 0x87, 0x02, 0x43, 0x87, 0x40}, Mode::kNone},
    {"MovSequence80535", ChipType::k80535, {0x75, 0x87, 0x01, 0x75, 0x87, 0x20}, Mode::kNone},
    {"BothBitsAtOnce80535", ChipType::k80535, {0x43, 0x87, 0x21}, Mode::kNone},
    {"IdlOnly80535", ChipType::k80535, {0x43, 0x87, 0x01}, Mode::kNone},
    {"IdlsOnly80535", ChipType::k80535, {0x43, 0x87, 0x20}, Mode::kNone},
    {"NopBetween80535", ChipType::k80535, {0x43, 0x87, 0x01, 0x00, 0x43, 0x87, 0x20}, Mode::kNone},
    {"IdleThenPds80535", ChipType::k80535, {0x43, 0x87, 0x01, 0x43, 0x87, 0x40}, Mode::kNone},
};

class PowerSaving : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override {
        const Case& c = GetParam();
        BoardOptions options;
        options.chip = c.chip;
        options.crystalHz = 12000000;
        cpu = std::make_unique<CEmulator>(options);
        // Timer 0 auto-reload every 256 cycles with its interrupt; the routine counts in R5.
        std::vector<std::uint8_t> program = {0x75, 0x89, 0x02, 0x75, 0x8C, 0x00,
                                             0xD2, 0x8C, 0x75, 0xA8, 0x82};
        program.insert(program.end(), c.enter.begin(), c.enter.end());
        m_after = static_cast<std::uint16_t>(0x8000 + program.size());
        program.insert(program.end(), {0x0C, 0x80, 0xFE}); // INC R4; SJMP $
        cpu->LoadCode(0x8000, program.data(), program.size());
        const std::uint8_t routine[] = {0x0D, 0x32}; // INC R5; RETI
        cpu->LoadCode(0x000B, routine, sizeof routine);
        cpu->Reset();
        cpu->SetPc(0x8000);
    }

    std::unique_ptr<CEmulator> cpu;
    std::uint16_t m_after = 0;
};

TEST_P(PowerSaving, EntersAndLeavesAsTheManualSays) {
    const Case& c = GetParam();
    cpu->Run(200); // before the first overflow
    EXPECT_EQ(cpu->Idle(), c.mode == Mode::kIdle);
    EXPECT_EQ(cpu->PoweredDown(), c.mode == Mode::kPowerDown);
    if (c.mode == Mode::kNone) {
        EXPECT_EQ(cpu->Reg(4), 1) << "runs on";
    } else {
        EXPECT_EQ(cpu->Pc(), m_after) << "stops after the instruction that set the mode";
        EXPECT_EQ(cpu->Reg(4), 0);
    }
    if (c.chip == ChipType::k80535) {
        EXPECT_EQ(cpu->Sfr(0x87) & 0x63, 0) << "IDLE, PDE, IDLS and PDS read 0";
    }

    cpu->Run(2000);
    const int overflows = static_cast<int>((cpu->Cycles() - 12) / 256);
    switch (c.mode) {
    case Mode::kIdle:
        // The first interrupt ends idle; after RETI the program goes on behind it.
        EXPECT_FALSE(cpu->Idle());
        EXPECT_EQ(cpu->Reg(4), 1);
        EXPECT_GE(cpu->Reg(5), overflows - 1);
        EXPECT_EQ(cpu->Sfr(0x87) & 0x01, 0) << "IDL is cleared";
        break;
    case Mode::kPowerDown:
        EXPECT_TRUE(cpu->PoweredDown()) << "no interrupt ends power-down";
        EXPECT_EQ(cpu->Reg(5), 0);
        EXPECT_EQ(cpu->Reg(4), 0);
        cpu->Reset();
        EXPECT_FALSE(cpu->PoweredDown()) << "only the reset does";
        EXPECT_EQ(cpu->Pc(), 0);
        EXPECT_EQ(cpu->Sfr(0x87), 0);
        break;
    case Mode::kNone:
        EXPECT_GE(cpu->Reg(5), overflows - 1);
        break;
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, PowerSaving, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             return info.param.name;
                         });

TEST(PowerSavingIdle, TheUartKeepsReceivingAndItsInterruptWakes) {
    BoardOptions options;
    options.crystalHz = 11059200;
    CEmulator cpu(options);
    const std::uint8_t program[] = {
        0x75, 0x89, 0x20, 0x75, 0x8D, 0xFD, 0xD2, 0x8E, // timer 1: 9600 Bd
        0x75, 0x98, 0x50, 0x75, 0xA8, 0x90,             // SCON mode 1 with REN; EA, ES
        0x43, 0x87, 0x01,                               // ORL PCON,#01h: idle
        0xAC, 0x99, 0x80, 0xFE};                        // MOV R4,SBUF; SJMP $
    cpu.LoadCode(0x8000, program, sizeof program);
    const std::uint8_t routine[] = {0xC2, 0x98, 0x32}; // CLR RI; RETI
    cpu.LoadCode(0x0023, routine, sizeof routine);
    cpu.Reset();
    cpu.SetPc(0x8000);
    cpu.Run(100);
    ASSERT_TRUE(cpu.Idle());
    cpu.InjectReceive(0xA7, 9600);
    cpu.Run(900); // a frame takes 960 cycles
    EXPECT_TRUE(cpu.Idle());
    cpu.Run(200);
    EXPECT_FALSE(cpu.Idle());
    EXPECT_EQ(cpu.Reg(4), 0xA7);
}

} // namespace

} // namespace zandrel
