// The 80535's captures of timer 2, against its user's manual: CCEN mode 01 captures on an edge
// at the register's P1 pin (CRC at P1.0 on the edge I3FR picks, CC1 to CC3 on rising edges at
// P1.1 to P1.3), mode 11 on a write to the low byte, whose value is dropped; other modes never.

#include "emu/emulator.h"
#include "emu/sfr_address.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

namespace {

constexpr std::uint8_t kLow[4] = {0xCA, 0xC2, 0xC4, 0xC6}; // CRCL, CCL1, CCL2, CCL3

enum class Trigger { kRisingEdge, kFallingEdge, kWrite };

struct Case {
    const char* name;
    int channel;
    std::uint8_t ccenMode; // the channel's two CCEN bits
    bool i3fr;
    Trigger trigger;
    bool captures;
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

const Case kCases[] = {
    {"Cc1OnRisingEdge", 1, 1, false, Trigger::kRisingEdge, true},
    {"Cc2OnRisingEdge", 2, 1, false, Trigger::kRisingEdge, true},
    {"Cc3OnRisingEdge", 3, 1, false, Trigger::kRisingEdge, true},
    {"Cc1NotOnFallingEdge", 1, 1, false, Trigger::kFallingEdge, false},
    {"CrcOnFallingEdgeWithI3frClear", 0, 1, false, Trigger::kFallingEdge, true},
    {"CrcNotOnRisingEdgeWithI3frClear", 0, 1, false, Trigger::kRisingEdge, false},
    {"CrcOnRisingEdgeWithI3frSet", 0, 1, true, Trigger::kRisingEdge, true},
    {"Cc2OnWrite", 2, 3, false, Trigger::kWrite, true},
    {"CrcOnWrite", 0, 3, false, Trigger::kWrite, true},
    {"Cc1WriteInEdgeModeIsAWrite", 1, 1, false, Trigger::kWrite, false},
    {"Cc2CompareModeDoesNotCapture", 2, 2, false, Trigger::kRisingEdge, false},
    {"Cc3DisabledDoesNotCapture", 3, 0, false, Trigger::kRisingEdge, false},
};

class Capture : public ::testing::TestWithParam<Case> {};

TEST_P(Capture, TakesTimer2WhenTheManualSays) {
    const Case& c = GetParam();
    BoardOptions options;
    options.chip = ChipType::k80535;
    options.crystalHz = 12000000;
    CEmulator cpu(options);
    const std::uint8_t nops[1] = {0x00};
    cpu.loadCode(0x8000, nops, 1); // the code RAM reads as NOPs
    cpu.reset();
    cpu.setPc(0x8000);
    cpu.setSfr(kLow[c.channel], 0xEE);
    cpu.setSfr(static_cast<std::uint8_t>(kLow[c.channel] + 1), 0xEE);
    cpu.setSfr(sfr::kT2con, static_cast<std::uint8_t>(0x01 | (c.i3fr ? 0x40 : 0))); // timer 2 on
    const std::uint8_t pin = static_cast<std::uint8_t>(1u << c.channel);
    if (c.trigger == Trigger::kRisingEdge) { // low before the unit looks
        cpu.setPortInput(1, static_cast<std::uint8_t>(~pin));
    }
    cpu.setSfr(sfr::kCcen, static_cast<std::uint8_t>(c.ccenMode << (2 * c.channel)));
    cpu.run(4660);
    const std::uint8_t tl = cpu.sfr(sfr::kTl2);
    const std::uint8_t th = cpu.sfr(sfr::kTh2);
    ASSERT_GT(th, 0) << "timer 2 counts";
    switch (c.trigger) {
    case Trigger::kRisingEdge:
        cpu.setPortInput(1, 0xFF);
        break;
    case Trigger::kFallingEdge:
        cpu.setPortInput(1, static_cast<std::uint8_t>(~pin));
        break;
    case Trigger::kWrite:
        cpu.setSfr(kLow[c.channel], 0x55);
        break;
    }
    const std::uint8_t lo = cpu.sfr(kLow[c.channel]);
    const std::uint8_t hi = cpu.sfr(static_cast<std::uint8_t>(kLow[c.channel] + 1));
    if (c.captures) {
        EXPECT_EQ(lo, tl);
        EXPECT_EQ(hi, th);
    } else {
        EXPECT_EQ(lo, c.trigger == Trigger::kWrite ? 0x55 : 0xEE);
        EXPECT_EQ(hi, 0xEE);
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, Capture, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             return info.param.name;
                         });

TEST(CaptureByProgram, APortWriteThatRaisesThePinCaptures) {
    BoardOptions options;
    options.chip = ChipType::k80535;
    options.crystalHz = 12000000;
    CEmulator cpu(options);
    const std::uint8_t program[] = {
        0x75, 0xC8, 0x01, // MOV T2CON,#01h: timer 2 counts machine cycles
        0x75, 0xC1, 0x04, // MOV CCEN,#04h: CC1 captures on a rising edge at P1.1
        0xC2, 0x91,       // CLR P1.1
        0xD2, 0x91,       // SETB P1.1: the edge
        0x80, 0xFE};
    cpu.loadCode(0x8000, program, sizeof program);
    cpu.reset();
    cpu.setPc(0x8000);
    cpu.run(100);
    const unsigned captured = cpu.sfr(0xC2) | (cpu.sfr(0xC3) << 8);
    EXPECT_GE(captured, 5u);
    EXPECT_LE(captured, 7u) << "timer 2 started three instructions before the edge";
}

} // namespace
