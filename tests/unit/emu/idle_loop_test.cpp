// Skipping a waiting loop must give the machine state, cycle for cycle, that running it gives.

#include "emu/emulator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <ostream>
#include <vector>

namespace zandrel {

namespace {

struct Case {
    const char* name;
    std::vector<std::uint8_t> program;  // at 8000h
    std::vector<std::uint8_t> vector0B; // timer 0 interrupt routine, if any
    bool hostByte;                      // the PC sends 5Ah at cycle 0
    bool skips;                         // whether any round may be skipped
};

const Case kCases[] = {
    {"TimerFlagPoll",
     {0x75, 0x89, 0x01, 0x75, 0x8C, 0xFF, 0x75, 0x8A, 0x00, 0xD2, 0x8C, // TMOD 1, TH0/TL0, TR0
      0x30, 0x8D, 0xFD,                                                 // JNB TF0,$
      0xAF, 0x8A, 0x74, 0x01, 0x80, 0xFE},                              // MOV R7,TL0; SJMP $
     {},
     false,
     true},
    {"SerialReceiveWait",
     {0x75, 0x89, 0x20, 0x75, 0x8D, 0xFD, 0x75, 0x8B, 0xFD, 0xD2, 0x8E, // timer 1, 9600 Bd
      0x75, 0x98, 0x50,                                                 // SCON mode 1, REN
      0x30, 0x98, 0xFD,                                                 // JNB RI,$
      0xE5, 0x99, 0xAE, 0x8B, 0x80, 0xFE},                              // MOV A,SBUF; R6,TL1
     {},
     true,
     true},
    {"InterruptsBreakTheWait",
     {0x75, 0x89, 0x02, 0x75, 0x8C, 0x9C, 0xD2, 0x8C, 0x75, 0xA8, 0x82, // timer 0 auto-reload, ET0
      0x80, 0xFE},                                                      // SJMP $
     {0x0D, 0xE5, 0x8A, 0xF5, 0x30, 0x32},                              // INC R5; MOV 30h,TL0; RETI
     false,
     true},
    {"IdleModeUntilEachOverflow",
     {0x75, 0x89, 0x02, 0x75, 0x8C, 0x00, 0xD2, 0x8C, 0x75, 0xA8, 0x82, // timer 0 interrupt
      0x43, 0x87, 0x01, 0x0C, 0x80, 0xFA},                              // idle; INC R4; again
     {0x0D, 0xE5, 0x8A, 0xF5, 0x30, 0x32},
     false,
     true},
    {"RamBitThatNothingSets", {0x30, 0x00, 0xFD}, {}, false, true},
    {"AjmpToItself", {0x01, 0x00}, {}, false, true},
    {"LjmpToItself", {0x02, 0x80, 0x00}, {}, false, true},
    {"PortPinIsNotSkipped", {0x20, 0x90, 0xFD}, {}, false, false}, // JB P1.0,$
    {"BitThatLeavesIsNotSkipped", {0x20, 0x00, 0xFD, 0x80, 0xFE}, {}, false, true},
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

std::unique_ptr<CEmulator> Board(const Case& c) {
    BoardOptions options;
    options.crystalHz = 11059200;
    auto cpu = std::make_unique<CEmulator>(options);
    cpu->LoadCode(0x8000, c.program.data(), c.program.size());
    if (!c.vector0B.empty()) {
        cpu->LoadCode(0x000B, c.vector0B.data(), c.vector0B.size());
    }
    cpu->Reset();
    cpu->SetPc(0x8000);
    if (c.hostByte) {
        cpu->InjectReceive(0x5A, 9600);
    }
    return cpu;
}

class IdleLoop : public ::testing::TestWithParam<Case> {};

TEST_P(IdleLoop, SkippingGivesTheStateRunningGives) {
    const Case& c = GetParam();
    constexpr std::uint64_t kEnd = 300000;
    auto plain = Board(c);
    auto skipping = Board(c);
    plain->Run(kEnd);
    std::uint64_t skipped = 0;
    while (skipping->Cycles() < kEnd) {
        skipped += skipping->SkipIdleLoop(kEnd);
        if (skipping->Cycles() < kEnd) {
            skipping->Run(std::min<std::uint64_t>(kEnd - skipping->Cycles(), 500));
        }
    }
    EXPECT_EQ(skipped > 0, c.skips) << skipped;
    EXPECT_EQ(skipping->Cycles(), plain->Cycles());
    EXPECT_EQ(skipping->Pc(), plain->Pc());
    EXPECT_EQ(skipping->Acc(), plain->Acc());
    for (int r = 0; r < 8; ++r) {
        EXPECT_EQ(skipping->Reg(r), plain->Reg(r)) << "R" << r;
    }
    for (int a = 0; a < 0x80; ++a) {
        EXPECT_EQ(skipping->Iram(static_cast<std::uint8_t>(a)),
                  plain->Iram(static_cast<std::uint8_t>(a)))
            << "RAM " << a;
    }
    for (std::uint8_t sfr : {0x81, 0x88, 0x89, 0x8A, 0x8B, 0x8C, 0x8D, 0x98, 0xA8, 0xD0}) {
        EXPECT_EQ(skipping->Sfr(sfr), plain->Sfr(sfr)) << "SFR " << int(sfr);
    }
}

INSTANTIATE_TEST_SUITE_P(Loops, IdleLoop, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             return info.param.name;
                         });

TEST(IdleLoopLimits, StopsAtTheLimitAndLeavesAPendingInterruptAlone) {
    const Case c = {"JnbRamBit", {0x30, 0x00, 0xFD}, {}, false, true};
    auto cpu = Board(c);
    const std::uint64_t start = cpu->Cycles();
    EXPECT_EQ(cpu->SkipIdleLoop(start + 7), 8u) << "whole rounds up to the first boundary past it";
    EXPECT_EQ(cpu->SkipIdleLoop(start + 8), 0u);
    cpu->SetSfr(0xA8, 0x82); // EA, ET0
    cpu->SetSfr(0x88, 0x20); // TF0: a request waits
    cpu->Step();
    EXPECT_EQ(cpu->SkipIdleLoop(cpu->Cycles() + 1000), 0u);
}

} // namespace

} // namespace zandrel
