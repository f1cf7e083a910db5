// The machine state: what a second emulator takes over goes on exactly as the first.
#include "emu/emulator.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace zandrel {

namespace {

BoardOptions For(ChipType chip) {
    BoardOptions o;
    o.chip = chip;
    o.crystalHz = chip == ChipType::k80535 ? 12000000 : 11059200;
    return o;
}

/// Timer 0 interrupts, the UART sending at 9600 Bd and receiving, MOVX and the stack.
const std::vector<std::uint8_t> kProgram = {
    0x75, 0x89, 0x22, // 8000 MOV TMOD,#22h
    0x75, 0x8D, 0xFD, //      MOV TH1,#0FDh
    0x75, 0x8C, 0x9C, //      MOV TH0,#9Ch
    0x75, 0x98, 0x50, //      MOV SCON,#50h
    0x75, 0xA8, 0x82, //      MOV IE,#82h
    0x43, 0x88, 0x50, //      ORL TCON,#50h
    0xD2, 0x99,       //      SETB TI
    0x05, 0x30,       // 8014 INC 30h
    0xE5, 0x30,       //      MOV A,30h
    0xF0,             //      MOVX @DPTR,A
    0x30, 0x99, 0xF8, //      JNB TI,8014h
    0xC2, 0x99,       //      CLR TI
    0xF5, 0x99,       //      MOV SBUF,A
    0x80, 0xF2,       //      SJMP 8014h
};

} // namespace

TEST(EmulatorState, ATakenOverStateRunsOnInLockstep) {
    for (ChipType chip : {ChipType::k8051, ChipType::k8052, ChipType::k80535}) {
        SCOPED_TRACE(int(chip));
        CEmulator a(For(chip));
        CEmulator b(For(chip));
        ASSERT_EQ(a.LoadCode(0x8000, kProgram.data(), kProgram.size()), 0);
        // Vector 000Bh: RETI, so the timer interrupt comes and goes.
        const std::uint8_t reti = 0x32;
        a.LoadEprom(0x000B, &reti, 1);
        b.LoadEprom(0x000B, &reti, 1);
        a.SetPc(0x8000);
        a.SetAnalogInput(3, 0x80);
        a.InjectReceive('x', 9600);
        a.Run(5000);
        a.InjectReceive('y', 9600);
        // Frames the host has not taken yet are the host's, not the machine's.
        UartTxByte taken;
        while (a.TakeTransmitted(taken)) {
        }
        std::vector<std::uint8_t> state;
        a.SaveState(state);
        EXPECT_LT(state.size(), 70u * 1024);
        ASSERT_TRUE(b.LoadState(state));
        for (int i = 0; i < 20000; ++i) {
            ASSERT_EQ(a.Step(), b.Step()) << "step " << i;
        }
        std::vector<std::uint8_t> sa;
        std::vector<std::uint8_t> sb;
        a.SaveState(sa);
        b.SaveState(sb);
        EXPECT_EQ(sa, sb);
        EXPECT_EQ(a.Cycles(), b.Cycles());
        UartTxByte ta;
        UartTxByte tb;
        int frames = 0;
        while (a.TakeTransmitted(ta)) {
            ASSERT_TRUE(b.TakeTransmitted(tb));
            EXPECT_EQ(ta.data, tb.data);
            EXPECT_EQ(ta.endCycle, tb.endCycle);
            ++frames;
        }
        EXPECT_GT(frames, 0);
    }
}

TEST(EmulatorState, BytesThatAreNoStateAreRefused) {
    CEmulator a(For(ChipType::k8052));
    a.SetAcc(0x42);
    a.Run(1000);
    std::vector<std::uint8_t> good;
    a.SaveState(good);
    CEmulator b(For(ChipType::k8052));
    std::mt19937 rng(7);
    std::vector<std::uint8_t> garbage(good.size());
    for (auto& byte : garbage) {
        byte = static_cast<std::uint8_t>(rng());
    }
    std::vector<std::uint8_t> longer = good;
    longer.push_back(0);
    std::vector<std::uint8_t> badBank = good;
    badBank[6] = 0x09; // the register bank's base: 0, 8, 10h or 18h only
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        bool startsLikeOne; ///< else the emulator is left untouched
    };
    const std::vector<Case> cases = {
        {"empty", {}, false},
        {"garbage", garbage, false},
        {"cut", std::vector<std::uint8_t>(good.begin(), good.end() - 1), true},
        {"longer", longer, true},
        {"bank", badBank, true},
    };
    for (const Case& c : cases) {
        b.SetPc(0x1234);
        EXPECT_FALSE(b.LoadState(c.bytes)) << c.name;
        // Untouched, or in the state of a reset board, which runs.
        EXPECT_EQ(b.Pc(), c.startsLikeOne ? 0 : 0x1234) << c.name;
        EXPECT_EQ(b.Sp(), 0x07) << c.name;
        b.Run(100);
    }
    EXPECT_TRUE(b.LoadState(good));
    EXPECT_EQ(b.Acc(), a.Acc());
    EXPECT_EQ(b.Cycles(), a.Cycles());
}

} // namespace zandrel
