// UART frame timing and baud sources, and the receiver sampling host frames on RXD.
#include "emu_fixture.h"

#include <limits>

namespace zandrel {

namespace {

class Uart : public EmuFixture {
protected:
    Uart() : EmuFixture(ChipType::k8051, 11059200) { cpu->SetPc(kOrg); }

    /// Mode 1 at 9600 baud from timer 1 (TH1 = FDh, SMOD = 0): 96 machine cycles per bit.
    void setUp9600(std::uint8_t scon = 0x50) {
        cpu->SetSfr(sfr::kTmod, 0x20);
        cpu->SetSfr(sfr::kTh1, 0xFD);
        cpu->SetSfr(sfr::kTl1, 0xFD);
        cpu->SetSfr(sfr::kTcon, 0x40);
        cpu->SetSfr(sfr::kScon, scon);
    }
    void advance(std::uint64_t n) { ASSERT_EQ(cpu->Run(n).cycles, n); }
    std::uint8_t scon() { return cpu->Sfr(sfr::kScon); }
};

TEST_F(Uart, Mode1FrameTakesTenBitTimesAndTiRisesAtTheStopBit) {
    setUp9600();
    EXPECT_NEAR(cpu->UartBaudRate(), 9600.0, 1e-9);
    const std::uint64_t t0 = cpu->Cycles();
    cpu->SetSfr(sfr::kSbuf, 0x41);
    // The frame starts with the bit clock: after 32 overflows of timer 1, the first in 3 cycles.
    const std::uint64_t start = 3 + 31 * 3;
    UartTxByte out;
    advance(start + 9 * 96 - 1);
    EXPECT_FALSE(scon() & 0x02);
    advance(1);
    cpu->Step(); // flags rise at the next instruction boundary
    EXPECT_TRUE(scon() & 0x02);
    EXPECT_FALSE(cpu->TakeTransmitted(out)); // the stop bit is still on the line
    advance(96);
    ASSERT_TRUE(cpu->TakeTransmitted(out));
    EXPECT_EQ(out.data, 0x41);
    EXPECT_EQ(out.mode, 1);
    EXPECT_EQ(out.endCycle, t0 + start + 960);
    EXPECT_DOUBLE_EQ(out.bitCycles, 96.0);
    EXPECT_FALSE(cpu->TakeTransmitted(out));
}

TEST_F(Uart, FrameStartsOnTheBitClockNotOnTheWrite) {
    setUp9600();
    std::uint64_t ends[3] = {};
    // Writes at three points of one bit time all start on the same rollover of the divider.
    for (int i = 0; i < 3; ++i) {
        advance(2000 - cpu->Cycles() % 96 + static_cast<std::uint64_t>(i) * 40);
        cpu->SetSfr(sfr::kScon, 0x50);
        cpu->SetSfr(sfr::kSbuf, 0x55);
        advance(1200);
        UartTxByte out;
        ASSERT_TRUE(cpu->TakeTransmitted(out));
        ends[i] = out.endCycle % 96;
    }
    EXPECT_EQ(ends[0], ends[1]);
    EXPECT_EQ(ends[1], ends[2]);
}

TEST_F(Uart, SmodDoublesTheTimer1Rate) {
    setUp9600();
    cpu->SetSfr(sfr::kPcon, 0x80);
    EXPECT_NEAR(cpu->UartBaudRate(), 19200.0, 1e-9);
}

TEST_F(Uart, Mode2RunsAtAFixedFractionOfTheCrystal) {
    cpu->SetSfr(sfr::kScon, 0x88); // mode 2, TB8 = 1
    EXPECT_NEAR(cpu->UartBaudRate(), 11059200.0 / 64, 1e-6);
    cpu->SetSfr(sfr::kPcon, 0x80);
    EXPECT_NEAR(cpu->UartBaudRate(), 11059200.0 / 32, 1e-6);
    cpu->SetSfr(sfr::kSbuf, 0x12);
    advance(40);
    UartTxByte out;
    ASSERT_TRUE(cpu->TakeTransmitted(out));
    EXPECT_EQ(out.ninthBit, 1);
    EXPECT_EQ(out.mode, 2);
}

TEST_F(Uart, Mode0ShiftsEightBitsAtOnePerCycle) {
    cpu->SetSfr(sfr::kScon, 0x00);
    cpu->SetSfr(sfr::kSbuf, 0x99);
    advance(7);
    EXPECT_FALSE(scon() & 0x02);
    advance(1);
    cpu->Step();
    EXPECT_TRUE(scon() & 0x02);
}

TEST_F(Uart, FrameWaitsForAStoppedBaudClock) {
    cpu->SetSfr(sfr::kTmod, 0x20);
    cpu->SetSfr(sfr::kTh1, 0xFD);
    cpu->SetSfr(sfr::kScon, 0x40);
    cpu->SetSfr(sfr::kSbuf, 0x55);
    advance(5000);
    EXPECT_FALSE(scon() & 0x02);
    cpu->SetSfr(sfr::kTcon, 0x40);
    advance(2000);
    UartTxByte out;
    EXPECT_TRUE(cpu->TakeTransmitted(out));
    EXPECT_TRUE(scon() & 0x02);
}

TEST_F(Uart, BackToBackFramesFollowTheStopBit) {
    setUp9600();
    cpu->SetSfr(sfr::kSbuf, 0x01);
    advance(9 * 96 + 1);
    cpu->SetSfr(sfr::kSbuf, 0x02); // while the stop bit is still going out
    advance(3000);
    UartTxByte a, b;
    ASSERT_TRUE(cpu->TakeTransmitted(a));
    ASSERT_TRUE(cpu->TakeTransmitted(b));
    EXPECT_EQ(b.endCycle - a.endCycle, 960u);
}

TEST_F(Uart, ReceivesAHostByteAtTheSameRate) {
    setUp9600();
    ASSERT_EQ(cpu->InjectReceive(0xA7, 9600), 0);
    advance(9 * 96);
    EXPECT_FALSE(scon() & 0x01);
    advance(96);
    cpu->Step();
    EXPECT_TRUE(scon() & 0x01);
    EXPECT_EQ(cpu->Sfr(sfr::kSbuf), 0xA7);
    EXPECT_TRUE(scon() & 0x04); // RB8 = stop bit
}

TEST_F(Uart, ReceivesConsecutiveHostBytes) {
    setUp9600();
    const std::uint8_t text[] = {'Z', 'a', 'n', 0x00, 0xFF};
    for (std::uint8_t c : text) {
        ASSERT_EQ(cpu->InjectReceive(c, 9600), 0);
    }
    for (std::uint8_t c : text) {
        int guard = 0;
        while (!(scon() & 0x01) && guard++ < 2000) {
            cpu->Step();
        }
        EXPECT_EQ(cpu->Sfr(sfr::kSbuf), c);
        cpu->SetSfr(sfr::kScon, 0x50);
    }
}

TEST_F(Uart, HalfRateHostByteIsSampledWrongWithAFramingError) {
    setUp9600();
    // 55h sent at 4800 baud: the receiver at 9600 samples each host bit twice, reads 66h and
    // finds the host's data bit 3 (0) where it expects the stop bit.
    ASSERT_EQ(cpu->InjectReceive(0x55, 4800), 0);
    advance(1000);
    cpu->Step();
    EXPECT_TRUE(scon() & 0x01);
    EXPECT_EQ(cpu->Sfr(sfr::kSbuf), 0x66);
    EXPECT_FALSE(scon() & 0x04);
}

TEST_F(Uart, Sm2DropsFramesWithABadStopBit) {
    setUp9600(0x70); // mode 1, SM2, REN
    ASSERT_EQ(cpu->InjectReceive(0x55, 4800), 0);
    advance(1000); // the receiver has sampled the stop bit of its first frame
    EXPECT_FALSE(scon() & 0x01);
    advance(2000); // the line is idle again
    cpu->SetSfr(sfr::kScon, 0x70);
    ASSERT_EQ(cpu->InjectReceive(0x42, 9600), 0);
    advance(1000);
    EXPECT_TRUE(scon() & 0x01);
    EXPECT_EQ(cpu->Sfr(sfr::kSbuf), 0x42);
}

TEST_F(Uart, DisabledReceiverIgnoresTheLine) {
    setUp9600(0x40);
    ASSERT_EQ(cpu->InjectReceive(0x31, 9600), 0);
    advance(2000);
    EXPECT_FALSE(scon() & 0x01);
    cpu->SetSfr(sfr::kScon, 0x50); // enabling later does not recover a frame already gone
    advance(2000);
    EXPECT_FALSE(scon() & 0x01);
}

TEST_F(Uart, FullReceiveBufferLosesTheNextByte) {
    setUp9600();
    cpu->InjectReceive(0x11, 9600);
    cpu->InjectReceive(0x22, 9600);
    advance(2500);
    EXPECT_TRUE(scon() & 0x01);
    EXPECT_EQ(cpu->Sfr(sfr::kSbuf), 0x11);
}

TEST_F(Uart, ImpossibleHostRatesAreRefused) {
    setUp9600();
    for (double baud : {0.0, -9600.0, 1e-12, std::numeric_limits<double>::quiet_NaN(),
                        std::numeric_limits<double>::infinity()}) {
        EXPECT_EQ(cpu->InjectReceive(0x55, baud), -1) << baud;
    }
    advance(2000);
    EXPECT_FALSE(scon() & 0x01);
}

class Uart8052 : public Emu8052Fixture {
protected:
    Uart8052() { cpu->SetPc(kOrg); }
};

TEST_F(Uart8052, Timer2GeneratesTheTransmitRate) {
    cpu->SetSfr(sfr::kRcap2h, 0xFF);
    cpu->SetSfr(sfr::kRcap2l, 0xDC);
    cpu->SetSfr(sfr::kTh2, 0xFF);
    cpu->SetSfr(sfr::kTl2, 0xDC);
    cpu->SetSfr(sfr::kScon, 0x50);
    cpu->SetSfr(sfr::kT2con, 0x34);
    cpu->SetSfr(sfr::kSbuf, 0x5A);
    ASSERT_EQ(cpu->Run(1100).cycles, 1100u);
    UartTxByte out;
    ASSERT_TRUE(cpu->TakeTransmitted(out));
    EXPECT_DOUBLE_EQ(out.bitCycles, 96.0);
    // Sixteen overflows of 6 cycles to the first bit clock, then ten bits.
    EXPECT_EQ(out.endCycle, 96u + 960u);
}

class Uart80535 : public Emu80535Fixture {};

TEST_F(Uart80535, InternalGeneratorGives4800Or9600At12MHz) {
    cpu->SetSfr(sfr::kScon, 0x50);
    cpu->SetSfr(sfr::kAdcon, 0x80);
    EXPECT_NEAR(cpu->UartBaudRate(), 12e6 / 2496, 1e-6);
    cpu->SetSfr(sfr::kPcon, 0x80);
    EXPECT_NEAR(cpu->UartBaudRate(), 12e6 / 1248, 1e-6);
    // A PC at 9600 baud is 0.16 % off: close enough to receive every byte.
    cpu->SetPc(kOrg);
    ASSERT_EQ(cpu->InjectReceive(0xC3, 9600), 0);
    ASSERT_EQ(cpu->Run(1200).reason, StopReason::kCycleLimit);
    cpu->Step();
    EXPECT_TRUE(cpu->Sfr(sfr::kScon) & 0x01);
    EXPECT_EQ(cpu->Sfr(sfr::kSbuf), 0xC3);
}

TEST_F(Uart, AHostBurstTheReceiverCannotReadPassesTheLine) {
    // Bytes the receiver never takes must not stay on the line: it would fill up and shut out
    // the host. Three times the line's capacity of frames at 9600 Bd against a receiver at
    // 2400 Bd (all false starts for FFh) and against the shift register of mode 0.
    struct Case {
        std::uint8_t scon;
        std::uint8_t th1;
        std::uint8_t byte;
    };
    for (const Case& c : {Case{0x50, 0xF4, 0xFF}, Case{0x10, 0xFD, 0x55}}) {
        cpu->SetSfr(sfr::kTmod, 0x20);
        cpu->SetSfr(sfr::kTh1, c.th1);
        cpu->SetSfr(sfr::kTl1, c.th1);
        cpu->SetSfr(sfr::kTcon, 0x40);
        cpu->SetSfr(sfr::kScon, c.scon);
        const std::uint64_t start = cpu->Cycles();
        int sent = 0;
        while (sent < 3 * CSerialLine::kCapacity &&
               cpu->Cycles() - start < 2ULL * 3 * CSerialLine::kCapacity * 960) {
            while (sent < 3 * CSerialLine::kCapacity && cpu->InjectReceive(c.byte, 9600) == 0) {
                ++sent;
            }
            advance(96 * 100);
        }
        EXPECT_EQ(sent, 3 * CSerialLine::kCapacity) << int(c.scon);
        // Accepted as fast as the line carries them: a frame is 960 cycles.
        EXPECT_LT(cpu->Cycles() - start, (3u * CSerialLine::kCapacity + 5000u) * 960u);
        // Let the line run empty.
        advance(static_cast<std::uint64_t>(cpu->ReceiveLineEnd()) - cpu->Cycles() + 1000);
    }
    // The receiver still reads a byte at its own rate afterwards.
    cpu->SetSfr(sfr::kTh1, 0xF4);
    cpu->SetSfr(sfr::kScon, 0x50);
    ASSERT_EQ(cpu->InjectReceive(0x42, 2400), 0);
    advance(5000);
    EXPECT_TRUE(scon() & 0x01);
    EXPECT_EQ(cpu->Sfr(sfr::kSbuf), 0x42);
}

} // namespace

} // namespace zandrel
