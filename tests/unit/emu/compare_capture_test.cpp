// The 80535's captures of timer 2, against its user's manual: CCEN mode 01 captures on an edge
// at the register's P1 pin (CRC at P1.0 on the edge I3FR picks, CC1 to CC3 on rising edges at
// P1.1 to P1.3), mode 11 on a write to the low byte, whose value is dropped; other modes never.

#include "emu/emulator.h"
#include "emu/sfr_address.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

namespace zandrel {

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
    cpu.LoadCode(0x8000, nops, 1); // the code RAM reads as NOPs
    cpu.Reset();
    cpu.SetPc(0x8000);
    cpu.SetSfr(kLow[c.channel], 0xEE);
    cpu.SetSfr(static_cast<std::uint8_t>(kLow[c.channel] + 1), 0xEE);
    cpu.SetSfr(sfr::kT2con, static_cast<std::uint8_t>(0x01 | (c.i3fr ? 0x40 : 0))); // timer 2 on
    const std::uint8_t pin = static_cast<std::uint8_t>(1u << c.channel);
    if (c.trigger == Trigger::kRisingEdge) { // low before the unit looks
        cpu.SetPortInput(1, static_cast<std::uint8_t>(~pin));
    }
    cpu.SetSfr(sfr::kCcen, static_cast<std::uint8_t>(c.ccenMode << (2 * c.channel)));
    cpu.Run(4660);
    const std::uint8_t tl = cpu.Sfr(sfr::kTl2);
    const std::uint8_t th = cpu.Sfr(sfr::kTh2);
    ASSERT_GT(th, 0) << "timer 2 counts";
    switch (c.trigger) {
    case Trigger::kRisingEdge:
        cpu.SetPortInput(1, 0xFF);
        break;
    case Trigger::kFallingEdge:
        cpu.SetPortInput(1, static_cast<std::uint8_t>(~pin));
        break;
    case Trigger::kWrite:
        cpu.SetSfr(kLow[c.channel], 0x55);
        break;
    }
    const std::uint8_t lo = cpu.Sfr(kLow[c.channel]);
    const std::uint8_t hi = cpu.Sfr(static_cast<std::uint8_t>(kLow[c.channel] + 1));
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
    cpu.LoadCode(0x8000, program, sizeof program);
    cpu.Reset();
    cpu.SetPc(0x8000);
    cpu.Run(100);
    const unsigned captured = cpu.Sfr(0xC2) | (cpu.Sfr(0xC3) << 8);
    EXPECT_GE(captured, 5u);
    EXPECT_LE(captured, 7u) << "timer 2 started three instructions before the edge";
}

// --- compare -------------------------------------------------------------------------------

std::unique_ptr<CEmulator> CompareBoard() {
    BoardOptions options;
    options.chip = ChipType::k80535;
    options.crystalHz = 12000000;
    auto cpu = std::make_unique<CEmulator>(options);
    const std::uint8_t nop[1] = {0x00};
    cpu->LoadCode(0x8000, nop, 1); // the code RAM reads as NOPs: one cycle a step
    cpu->Reset();
    cpu->SetPc(0x8000);
    return cpu;
}

unsigned Timer2(CEmulator& cpu) {
    return cpu.Sfr(sfr::kTl2) | (cpu.Sfr(sfr::kTh2) << 8);
}

TEST(Compare, Mode0RisesAtTheMatchAndFallsAtTheOverflow) {
    auto cpu = CompareBoard();
    cpu->SetSfr(0xC2, 0x00); // CC1 = 0100h
    cpu->SetSfr(0xC3, 0x01);
    cpu->SetSfr(sfr::kP1, 0xFD);   // P1.1 starts low
    cpu->SetSfr(sfr::kCcen, 0x08); // CC1 compares
    cpu->SetSfr(sfr::kT2con, 0x01);
    int rises = 0;
    bool was = false;
    for (int i = 0; i < 0x10000 + 0x300; ++i) {
        cpu->Step();
        const unsigned count = Timer2(*cpu);
        const bool high = (cpu->PortPins(1) & 0x02) != 0;
        ASSERT_EQ(high, count >= 0x100) << "timer 2 at " << count;
        rises += high && !was;
        was = high;
    }
    EXPECT_EQ(rises, 2);
    EXPECT_NE(cpu->Sfr(sfr::kIrcon) & 0x08, 0) << "IEX4";
}

TEST(Compare, Mode1CopiesTheShadowLatchAtTheMatch) {
    auto cpu = CompareBoard();
    cpu->SetSfr(0xC4, 0x00); // CC2 = 0200h
    cpu->SetSfr(0xC5, 0x02);
    cpu->SetSfr(sfr::kCcen, 0x20);  // CC2 compares
    cpu->SetSfr(sfr::kT2con, 0x05); // timer 2 on, T2CM: compare mode 1
    cpu->SetSfr(sfr::kP1, 0xFB);    // P1.2 to 0, into the shadow latch
    EXPECT_NE(cpu->PortPins(1) & 0x04, 0) << "the pin waits for the match";
    cpu->Run(0x1FD);
    EXPECT_NE(cpu->PortPins(1) & 0x04, 0);
    cpu->Run(0x10);
    EXPECT_EQ(cpu->PortPins(1) & 0x04, 0) << "the match copied the 0";
    EXPECT_NE(cpu->Sfr(sfr::kIrcon) & 0x10, 0) << "IEX5";
    cpu->SetSfr(sfr::kP1, 0xFF);
    cpu->Run(0x8000);
    EXPECT_EQ(cpu->PortPins(1) & 0x04, 0) << "no match since";
    cpu->Run(0x8200);
    EXPECT_NE(cpu->PortPins(1) & 0x04, 0) << "the next match copied the 1";
}

TEST(Compare, ReloadModeGivesAPulseEveryPeriod) {
    auto cpu = CompareBoard();
    cpu->SetSfr(sfr::kCrcl, 0x00); // reload FF00h: a period of 256 cycles
    cpu->SetSfr(sfr::kCrch, 0xFF);
    cpu->SetSfr(0xC6, 0xC0); // CC3 = FFC0h: high for the last 64 counts
    cpu->SetSfr(0xC7, 0xFF);
    cpu->SetSfr(sfr::kTl2, 0x00);
    cpu->SetSfr(sfr::kTh2, 0xFF);
    cpu->SetSfr(sfr::kP1, 0xF7); // P1.3 starts low
    cpu->SetSfr(sfr::kCcen, 0x80);
    cpu->SetSfr(sfr::kT2con, 0x11); // timer 2 on, reload mode 0
    int high = 0;
    int matches = 0;
    for (int i = 0; i < 256 * 10; ++i) {
        cpu->Step();
        high += (cpu->PortPins(1) & 0x08) != 0;
        if (cpu->Sfr(sfr::kIrcon) & 0x20) {
            ++matches;
            cpu->SetSfr(sfr::kIrcon, 0);
        }
    }
    EXPECT_EQ(matches, 10);
    EXPECT_EQ(high, 64 * 10);
}

TEST(Compare, CrcDrivesP10AndOnlyCompareModeDrivesAPin) {
    struct Row {
        std::uint8_t ccen;
        std::uint8_t t2con;
        bool drives;
    };
    const Row rows[] = {
        {0x02, 0x01, true},  // CRC compares, timer 2 counts cycles
        {0x01, 0x01, false}, // capture on edges
        {0x03, 0x01, false}, // capture on writes
        {0x02, 0x00, false}, // timer 2 stopped
    };
    for (const Row& r : rows) {
        auto cpu = CompareBoard();
        cpu->SetSfr(sfr::kCrcl, 0x80); // CRC = 0080h
        cpu->SetSfr(sfr::kCrch, 0x00);
        cpu->SetSfr(sfr::kP1, 0xFE);
        cpu->SetSfr(sfr::kIrcon, 0); // the falling edge at INT3 is no match
        cpu->SetSfr(sfr::kCcen, r.ccen);
        cpu->SetSfr(sfr::kT2con, r.t2con);
        cpu->Run(0x100);
        EXPECT_EQ((cpu->PortPins(1) & 0x01) != 0, r.drives) << int(r.ccen) << " " << int(r.t2con);
        EXPECT_EQ((cpu->Sfr(sfr::kIrcon) & 0x04) != 0, r.drives) << "IEX3";
    }
}

TEST(Compare, Mode0DisconnectsPort1WritesFromTheComparePins) {
    BoardOptions options;
    options.chip = ChipType::k80535;
    CEmulator cpu(options);
    const std::uint8_t program[] = {0x75, 0xC2, 0x00,
                                    0x75, 0xC3, 0x80, // CC1 = 8000h: no match for a long while
                                    0x75, 0xC1, 0x08, // MOV CCEN,#08h: CC1 compares (mode 0)
                                    0x75, 0xC8, 0x01, // MOV T2CON,#01h
                                    0xC2, 0x91,       // CLR P1.1
                                    0xAC, 0x90,       // MOV R4,P1
                                    0x75, 0x90, 0x00, // MOV P1,#0
                                    0xAD, 0x90,       // MOV R5,P1
                                    0x80, 0xFE};
    cpu.LoadCode(0x8000, program, sizeof program);
    cpu.Reset();
    cpu.SetPc(0x8000);
    cpu.Run(100);
    EXPECT_EQ(cpu.Reg(4), 0xFF) << "CLR P1.1 leaves CC1's pin";
    EXPECT_EQ(cpu.Reg(5), 0x02) << "MOV P1,#0 reaches every pin but CC1's";
    cpu.SetSfr(sfr::kCcen, 0x00);
    cpu.SetSfr(sfr::kP1, 0x00);
    EXPECT_EQ(cpu.PortPins(1), 0x00) << "connected again outside compare mode";
}

TEST(Compare, TheGateAndEdgeCountingMatchAsTheCountReachesTheValue) {
    // CC1 = 0010h in compare mode 0; timer 2 gated by T2 (P1.7), then counting falling edges.
    auto cpu = CompareBoard();
    cpu->SetSfr(0xC2, 0x10);
    cpu->SetSfr(0xC3, 0x00);
    cpu->SetSfr(sfr::kP1, 0xFD);
    cpu->SetSfr(sfr::kCcen, 0x08);
    cpu->SetPortInput(1, 0x7F);     // gate closed
    cpu->SetSfr(sfr::kT2con, 0x03); // gated timer
    cpu->Run(0x40);
    EXPECT_EQ(Timer2(*cpu), 0u);
    EXPECT_EQ(cpu->PortPins(1) & 0x02, 0);
    cpu->SetPortInput(1, 0xFF); // open: counts from here
    const std::uint64_t opened = cpu->Cycles();
    while (Timer2(*cpu) < 0x10) {
        EXPECT_EQ(cpu->PortPins(1) & 0x02, 0) << Timer2(*cpu);
        cpu->Step();
    }
    EXPECT_EQ(cpu->Cycles() - opened, 0x10u);
    EXPECT_NE(cpu->PortPins(1) & 0x02, 0) << "the match at 0010h";
    EXPECT_NE(cpu->Sfr(sfr::kIrcon) & 0x08, 0) << "IEX4";

    cpu->SetSfr(sfr::kIrcon, 0);
    cpu->SetSfr(sfr::kTl2, 0xF0);
    cpu->SetSfr(sfr::kTh2, 0xFF);
    cpu->SetSfr(sfr::kT2con, 0x02); // counts falling edges at T2
    for (int edge = 0; edge < 0x10 + 0x10; ++edge) {
        cpu->Run(5);
        const unsigned before = Timer2(*cpu);
        EXPECT_EQ((cpu->PortPins(1) & 0x02) != 0, before >= 0x10)
            << "low from the overflow " << before;
        cpu->SetPortInput(1, 0x7F);
        cpu->SetPortInput(1, 0xFF);
        EXPECT_EQ(Timer2(*cpu), (before + 1) & 0xFFFF);
    }
    EXPECT_EQ(Timer2(*cpu), 0x10u);
    EXPECT_NE(cpu->PortPins(1) & 0x02, 0) << "high again from the match at 0010h";
    EXPECT_NE(cpu->Sfr(sfr::kIrcon) & 0x08, 0) << "IEX4 by an edge";
}

} // namespace

} // namespace zandrel
