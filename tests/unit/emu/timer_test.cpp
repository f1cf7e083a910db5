// Timers 0 and 1 in modes 0 to 3, gating and counting, timer 2 of the 8052 and the 80535.
// The code RAM is full of NOPs, so run(n) lets exactly n machine cycles pass.
#include "emu_fixture.h"

namespace zandrel {

namespace {

class Timers : public EmuFixture {
protected:
    Timers() { cpu->SetPc(kOrg); }
    void advance(std::uint64_t n) { ASSERT_EQ(cpu->Run(n).cycles, n); }
    std::uint8_t tcon() { return cpu->Sfr(sfr::kTcon); }
};

TEST_F(Timers, Mode1CountsMachineCyclesAndOverflowsAt16Bits) {
    cpu->SetSfr(sfr::kTmod, 0x01);
    cpu->SetSfr(sfr::kTh0, 0xFF);
    cpu->SetSfr(sfr::kTl0, 0xF0);
    cpu->SetSfr(sfr::kTcon, 0x10); // TR0
    advance(15);
    EXPECT_EQ(cpu->Sfr(sfr::kTl0), 0xFF);
    EXPECT_FALSE(tcon() & 0x20);
    advance(1);
    EXPECT_EQ(cpu->Sfr(sfr::kTl0), 0x00);
    EXPECT_EQ(cpu->Sfr(sfr::kTh0), 0x00);
    EXPECT_TRUE(tcon() & 0x20);
    advance(0x1234);
    EXPECT_EQ(cpu->Sfr(sfr::kTh0), 0x12);
    EXPECT_EQ(cpu->Sfr(sfr::kTl0), 0x34);
}

TEST_F(Timers, Mode0IsThirteenBitsWithAFiveBitPrescaler) {
    cpu->SetSfr(sfr::kTmod, 0x00);
    cpu->SetSfr(sfr::kTh0, 0xFF);
    cpu->SetSfr(sfr::kTl0, 0xFE); // upper three bits of TL0 take no part
    cpu->SetSfr(sfr::kTcon, 0x10);
    advance(1);
    EXPECT_EQ(cpu->Sfr(sfr::kTl0), 0xFF);
    EXPECT_FALSE(tcon() & 0x20);
    advance(1);
    EXPECT_EQ(cpu->Sfr(sfr::kTl0), 0xE0);
    EXPECT_EQ(cpu->Sfr(sfr::kTh0), 0x00);
    EXPECT_TRUE(tcon() & 0x20);
    advance(33);
    EXPECT_EQ(cpu->Sfr(sfr::kTh0), 0x01);
    EXPECT_EQ(cpu->Sfr(sfr::kTl0), 0xE1);
}

TEST_F(Timers, Mode2ReloadsFromThEveryPeriod) {
    cpu->SetSfr(sfr::kTmod, 0x20);
    cpu->SetSfr(sfr::kTh1, 0xFD);
    cpu->SetSfr(sfr::kTl1, 0xFD);
    cpu->SetSfr(sfr::kTcon, 0x40); // TR1
    advance(2);
    EXPECT_EQ(cpu->Sfr(sfr::kTl1), 0xFF);
    EXPECT_FALSE(tcon() & 0x80);
    advance(1);
    EXPECT_EQ(cpu->Sfr(sfr::kTl1), 0xFD);
    EXPECT_TRUE(tcon() & 0x80);
    cpu->SetSfr(sfr::kTcon, 0x40); // clear TF1
    advance(3 * 1000 + 1);
    EXPECT_EQ(cpu->Sfr(sfr::kTl1), 0xFE);
    EXPECT_TRUE(tcon() & 0x80);
}

TEST_F(Timers, BitJumpSeesAFlagRisingInItsFirstCycle) {
    struct Case {
        std::uint8_t tl0;
        std::uint8_t tl0AfterLoop;
    };
    // The overflow falls in the first cycle of a JNB (seen) or in its second (seen by the next).
    const Case cases[] = {{0xF1, 0x01}, {0xF0, 0x02}};
    for (const Case& c : cases) {
        load({0x30, 0x8D, 0xFD, 0xE5, 0x8A}); // JNB TF0,$; MOV A,TL0
        cpu->SetSfr(sfr::kTcon, 0x00);
        cpu->SetSfr(sfr::kTmod, 0x01);
        cpu->SetSfr(sfr::kTh0, 0xFF);
        cpu->SetSfr(sfr::kTl0, c.tl0);
        cpu->SetSfr(sfr::kTcon, 0x10);
        runTo(0x8003);
        step();
        EXPECT_EQ(cpu->Acc(), c.tl0AfterLoop) << int(c.tl0);
    }
}

TEST_F(Timers, StoppedTimerHoldsItsCount) {
    cpu->SetSfr(sfr::kTmod, 0x11);
    cpu->SetSfr(sfr::kTl1, 0x05);
    advance(100);
    EXPECT_EQ(cpu->Sfr(sfr::kTl1), 0x05);
    EXPECT_EQ(cpu->Sfr(sfr::kTl0), 0x00);
}

TEST_F(Timers, Mode3SplitsTimer0AndLendsTr1AndTf1ToTh0) {
    cpu->SetSfr(sfr::kTmod, 0x03);
    cpu->SetSfr(sfr::kTl0, 0xFE);
    cpu->SetSfr(sfr::kTh0, 0xF0);
    cpu->SetSfr(sfr::kTcon, 0x50); // TR0 runs TL0, TR1 runs TH0
    advance(2);
    EXPECT_EQ(cpu->Sfr(sfr::kTl0), 0x00);
    EXPECT_EQ(cpu->Sfr(sfr::kTh0), 0xF2);
    EXPECT_TRUE(tcon() & 0x20);
    EXPECT_FALSE(tcon() & 0x80);
    advance(14);
    EXPECT_EQ(cpu->Sfr(sfr::kTh0), 0x00);
    EXPECT_TRUE(tcon() & 0x80);
}

TEST_F(Timers, Timer1RunsWithoutTr1WhileTimer0IsInMode3) {
    cpu->SetSfr(sfr::kTmod, 0x23);
    cpu->SetSfr(sfr::kTh1, 0xF0);
    cpu->SetSfr(sfr::kTl1, 0xF0);
    cpu->SetSfr(sfr::kTh0, 0x00);
    advance(20);
    EXPECT_EQ(cpu->Sfr(sfr::kTl1), 0xF4); // one reload after 16 counts, with TR1 clear
    EXPECT_FALSE(tcon() & 0x80);          // TF1 belongs to TH0
    EXPECT_EQ(cpu->Sfr(sfr::kTh0), 0x00); // TH0 waits for TR1
    cpu->SetSfr(sfr::kTcon, 0x40);
    advance(20);
    EXPECT_EQ(cpu->Sfr(sfr::kTh0), 20);
}

TEST_F(Timers, Timer1InMode3Stops) {
    cpu->SetSfr(sfr::kTmod, 0x30);
    cpu->SetSfr(sfr::kTcon, 0x40);
    advance(50);
    EXPECT_EQ(cpu->Sfr(sfr::kTl1), 0x00);
}

TEST_F(Timers, GateLetsTheIntPinControlTheTimer) {
    cpu->SetSfr(sfr::kTmod, 0x09); // GATE, mode 1
    cpu->SetSfr(sfr::kTcon, 0x10);
    cpu->SetPortInput(3, 0xFB); // INT0 low
    advance(10);
    EXPECT_EQ(cpu->Sfr(sfr::kTl0), 0);
    cpu->SetPortInput(3, 0xFF);
    advance(10);
    EXPECT_EQ(cpu->Sfr(sfr::kTl0), 10);
}

TEST_F(Timers, CounterModeCountsFallingEdgesOnT0) {
    cpu->SetSfr(sfr::kTmod, 0x06); // counter, mode 2
    cpu->SetSfr(sfr::kTh0, 0xFE);
    cpu->SetSfr(sfr::kTl0, 0xFE);
    cpu->SetSfr(sfr::kTcon, 0x10);
    advance(20);
    EXPECT_EQ(cpu->Sfr(sfr::kTl0), 0xFE);
    for (int i = 0; i < 2; ++i) {
        cpu->SetPortInput(3, 0xEF);
        cpu->SetPortInput(3, 0xFF);
    }
    EXPECT_EQ(cpu->Sfr(sfr::kTl0), 0xFE); // FEh, FFh, overflow, reload FEh
    EXPECT_TRUE(tcon() & 0x20);
}

TEST_F(Timers, Timer1PeriodFeedsTheBaudRate) {
    cpu->SetSfr(sfr::kTmod, 0x20);
    cpu->SetSfr(sfr::kTh1, 0xF3);
    cpu->SetSfr(sfr::kScon, 0x50);
    EXPECT_EQ(cpu->UartBaudRate(), 0); // TR1 off: no clock
    cpu->SetSfr(sfr::kTcon, 0x40);
    EXPECT_NEAR(cpu->UartBaudRate(), 12e6 / 12 / 13 / 32, 1e-6);
}

class Timer2Of8052 : public Emu8052Fixture {
protected:
    Timer2Of8052() { cpu->SetPc(kOrg); }
    void advance(std::uint64_t n) { ASSERT_EQ(cpu->Run(n).cycles, n); }
};

TEST_F(Timer2Of8052, AutoReloadSetsTf2AndReloadsFromRcap2) {
    cpu->SetSfr(sfr::kRcap2h, 0xFF);
    cpu->SetSfr(sfr::kRcap2l, 0x00);
    cpu->SetSfr(sfr::kTh2, 0xFF);
    cpu->SetSfr(sfr::kTl2, 0xFE);
    cpu->SetSfr(sfr::kT2con, 0x04); // TR2
    advance(2);
    EXPECT_EQ(cpu->Sfr(sfr::kTh2), 0xFF);
    EXPECT_EQ(cpu->Sfr(sfr::kTl2), 0x00);
    EXPECT_TRUE(cpu->Sfr(sfr::kT2con) & 0x80);
    advance(0x10);
    EXPECT_EQ(cpu->Sfr(sfr::kTl2), 0x10);
}

TEST_F(Timer2Of8052, CaptureModeWrapsToZeroAndCapturesOnT2ex) {
    cpu->SetSfr(sfr::kTh2, 0xFF);
    cpu->SetSfr(sfr::kTl2, 0xFF);
    cpu->SetSfr(sfr::kT2con, 0x0D); // EXEN2, TR2, CP/RL2
    advance(1);
    EXPECT_EQ(cpu->Sfr(sfr::kTh2), 0x00);
    EXPECT_EQ(cpu->Sfr(sfr::kTl2), 0x00);
    EXPECT_TRUE(cpu->Sfr(sfr::kT2con) & 0x80);
    advance(0x42);
    cpu->SetPortInput(1, 0xFD); // falling edge on T2EX (P1.1)
    EXPECT_EQ(cpu->Sfr(sfr::kRcap2l), 0x42);
    EXPECT_EQ(cpu->Sfr(sfr::kRcap2h), 0x00);
    EXPECT_TRUE(cpu->Sfr(sfr::kT2con) & 0x40);
}

TEST_F(Timer2Of8052, CounterModeCountsFallingEdgesOnT2AndReloads) {
    cpu->SetSfr(sfr::kRcap2h, 0x12);
    cpu->SetSfr(sfr::kRcap2l, 0x34);
    cpu->SetSfr(sfr::kTh2, 0xFF);
    cpu->SetSfr(sfr::kTl2, 0xFF);
    cpu->SetSfr(sfr::kT2con, 0x06); // TR2, C/T2: counts the T2 pin (P1.0)
    advance(100);
    EXPECT_EQ(cpu->Sfr(sfr::kTl2), 0xFF) << "machine cycles do not count";
    cpu->SetPortInput(1, 0xFE); // falling edge: overflow and reload
    EXPECT_EQ(cpu->Sfr(sfr::kTh2), 0x12);
    EXPECT_EQ(cpu->Sfr(sfr::kTl2), 0x34);
    EXPECT_TRUE(cpu->Sfr(sfr::kT2con) & 0x80);
    cpu->SetPortInput(1, 0xFF); // a rising edge does not count
    EXPECT_EQ(cpu->Sfr(sfr::kTl2), 0x34);
    cpu->SetPortInput(1, 0xFE);
    EXPECT_EQ(cpu->Sfr(sfr::kTl2), 0x35);
}

TEST_F(Timer2Of8052, BaudRateModeCountsAtHalfTheCrystalWithoutTf2) {
    cpu->SetSfr(sfr::kRcap2h, 0xFF);
    cpu->SetSfr(sfr::kRcap2l, 0xDC); // 36 counts: 9600 baud at 11.0592 MHz
    cpu->SetSfr(sfr::kScon, 0x50);
    cpu->SetSfr(sfr::kT2con, 0x34); // RCLK, TCLK, TR2
    EXPECT_NEAR(cpu->UartBaudRate(), 9600.0, 1e-6);
    EXPECT_NEAR(cpu->UartReceiveBaudRate(), 9600.0, 1e-6);
    advance(1000);
    EXPECT_FALSE(cpu->Sfr(sfr::kT2con) & 0x80);
    cpu->SetSfr(sfr::kT2con, 0x14); // TCLK only: the receiver goes back to timer 1 (stopped)
    EXPECT_NEAR(cpu->UartBaudRate(), 9600.0, 1e-6);
    EXPECT_EQ(cpu->UartReceiveBaudRate(), 0);
}

class Timer2Of80535 : public Emu80535Fixture {
protected:
    Timer2Of80535() { cpu->SetPc(kOrg); }
    void advance(std::uint64_t n) { ASSERT_EQ(cpu->Run(n).cycles, n); }
};

TEST_F(Timer2Of80535, ReloadMode0SetsTf2InIrcon) {
    cpu->SetSfr(sfr::kCrch, 0xFF);
    cpu->SetSfr(sfr::kCrcl, 0xF0);
    cpu->SetSfr(sfr::kTh2, 0xFF);
    cpu->SetSfr(sfr::kTl2, 0xFF);
    cpu->SetSfr(sfr::kT2con, 0x11); // reload mode 0, timer input fosc/12
    advance(1);
    EXPECT_EQ(cpu->Sfr(sfr::kTl2), 0xF0);
    EXPECT_TRUE(cpu->Sfr(sfr::kIrcon) & 0x40);
    advance(0x20);
    EXPECT_EQ(cpu->Sfr(sfr::kTl2), 0xF0);
}

TEST_F(Timer2Of80535, ExternalInputCountsFallingEdgesOnT2) {
    cpu->SetSfr(sfr::kCrch, 0xAB);
    cpu->SetSfr(sfr::kCrcl, 0xCD);
    cpu->SetSfr(sfr::kTh2, 0xFF);
    cpu->SetSfr(sfr::kTl2, 0xFF);
    cpu->SetSfr(sfr::kT2con, 0x12); // reload mode 0, external input on T2 (P1.7)
    advance(100);
    EXPECT_EQ(cpu->Sfr(sfr::kTl2), 0xFF) << "machine cycles do not count";
    cpu->SetPortInput(1, 0x7F); // falling edge: overflow and reload
    EXPECT_EQ(cpu->Sfr(sfr::kTh2), 0xAB);
    EXPECT_EQ(cpu->Sfr(sfr::kTl2), 0xCD);
    EXPECT_TRUE(cpu->Sfr(sfr::kIrcon) & 0x40);
    cpu->SetPortInput(1, 0xFF);
    cpu->SetPortInput(1, 0x7F);
    EXPECT_EQ(cpu->Sfr(sfr::kTl2), 0xCE);
}

TEST_F(Timer2Of80535, PrescalerHalvesTheCountRate) {
    cpu->SetSfr(sfr::kT2con, 0x81); // T2PS, timer input
    advance(101);
    EXPECT_EQ(cpu->Sfr(sfr::kTl2), 50);
    advance(1);
    EXPECT_EQ(cpu->Sfr(sfr::kTl2), 51);
}

} // namespace

} // namespace zandrel
