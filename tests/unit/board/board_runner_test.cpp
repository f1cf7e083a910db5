#include "board_runner.h"
#include "emu/emulator.h"
#include "emu/stimulus_player.h"
#include "pty_bridge.h"
#include "pty_test_line.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <unistd.h>

namespace zandrel {

namespace {

// Echoes every received byte plus one, UART mode 1 at 9600 baud from timer 1 (11.0592 MHz).
const std::uint8_t kEchoPlusOne[] = {
    0x75, 0x89, 0x20, // 0000 MOV TMOD,#20h
    0x75, 0x8D, 0xFD, // 0003 MOV TH1,#0FDh
    0x75, 0x8B, 0xFD, // 0006 MOV TL1,#0FDh
    0x75, 0x98, 0x50, // 0009 MOV SCON,#50h
    0xD2, 0x8E,       // 000C SETB TR1
    0x30, 0x98, 0xFD, // 000E JNB RI,$
    0xC2, 0x98,       // 0011 CLR RI
    0xE5, 0x99,       // 0013 MOV A,SBUF
    0x04,             // 0015 INC A
    0xF5, 0x99,       // 0016 MOV SBUF,A
    0x30, 0x99, 0xFD, // 0018 JNB TI,$
    0xC2, 0x99,       // 001B CLR TI
    0x80, 0xEF,       // 001D SJMP 000E
};

class BoardRunnerTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_EQ(m_bridge.Open(m_dir.Dir() + "/COM1", 9600, error), 0) << error;
    }

    // Sends bytes from the PC, then runs the board in emulated time until `expected` bytes came
    // back (or two seconds of real time passed: the pseudo-terminal passes bytes on
    // asynchronously) and then for `extra` more cycles; returns what the PC received.
    std::string Exchange(CBoardRunner& runner, double& now, const std::string& send,
                         size_t expected, double extra = 2000) {
        m_pc.Write(send);
        std::string got;
        for (int i = 0; i < 2000 && got.size() < expected; ++i) {
            runner.Pump(now += 2000);
            got += m_pc.ReadAvailable();
            if (got.size() < expected) {
                usleep(1000);
            }
        }
        for (double end = now + extra; now < end;) {
            runner.Pump(now += 2000);
        }
        usleep(10000);
        return got + m_pc.ReadAvailable();
    }

    TempDir m_dir;
    CPtyBridge m_bridge;
    PtyTestLine m_pc;
};

TEST_F(BoardRunnerTest, BytesCrossTheLineAtTheSameRate) {
    auto emu = std::make_unique<CEmulator>(BoardOptions{});
    emu->LoadCode(0, kEchoPlusOne, sizeof kEchoPlusOne);
    emu->Reset();
    CBoardRunner runner(emu.get(), m_bridge, true);
    ASSERT_TRUE(m_pc.Open(m_bridge.LinkPath(), 9600));
    double now = 0;
    runner.Pump(now += 1000);
    // 10 bits of 96 cycles per frame each way.
    EXPECT_EQ(Exchange(runner, now, "ABC", 3), "BCD");
    EXPECT_EQ(Exchange(runner, now, std::string(1, '\x54'), 1), std::string(1, '\x55'));
}

TEST_F(BoardRunnerTest, AMismatchedRateGarblesTheBytes) {
    auto emu = std::make_unique<CEmulator>(BoardOptions{});
    emu->LoadCode(0, kEchoPlusOne, sizeof kEchoPlusOne);
    emu->Reset();
    CBoardRunner runner(emu.get(), m_bridge, true);
    ASSERT_TRUE(m_pc.Open(m_bridge.LinkPath(), 2400));
    double now = 0;
    runner.Pump(now += 1000);
    std::string got = Exchange(runner, now, "ABC", 1, 60000);
    EXPECT_FALSE(got.empty()) << "garbled bytes still arrive";
    EXPECT_EQ(got.find("BCD"), std::string::npos) << "no byte should pass a 4:1 mismatch intact";

    // Back at the board's rate the line works again.
    ASSERT_TRUE(m_pc.SetBaud(9600));
    Exchange(runner, now, "", 0, 20000);
    EXPECT_EQ(Exchange(runner, now, "xyz", 3), "yz{");
}

TEST_F(BoardRunnerTest, LoopbackEchoesEveryByte) {
    CBoardRunner runner(nullptr, m_bridge, true);
    ASSERT_TRUE(m_pc.Open(m_bridge.LinkPath(), 2400));
    double now = 0;
    EXPECT_EQ(Exchange(runner, now, std::string("\x55hallo\x00\xff", 8), 8),
              std::string("\x55hallo\x00\xff", 8));
}

TEST_F(BoardRunnerTest, LoopbackInRealTimeWaitsForTheFrame) {
    CBoardRunner runner(nullptr, m_bridge, false);
    ASSERT_TRUE(m_pc.Open(m_bridge.LinkPath(), 2400));
    m_pc.Write("U");
    // The loop-back clock counts microseconds: 10 bits at 2400 Bd take 4167 of them, so while
    // the clock stands at 0 nothing may come back.
    std::string early;
    for (int i = 0; i < 50; ++i) {
        runner.Pump(0);
        usleep(1000);
        early += m_pc.ReadAvailable();
    }
    EXPECT_EQ(early, "");
    std::string got;
    for (int i = 0; i < 2000 && got.empty(); ++i) {
        runner.Pump(5000);
        usleep(1000);
        got += m_pc.ReadAvailable();
    }
    EXPECT_EQ(got, "U");
}

TEST_F(BoardRunnerTest, SleepsUntilAFrameIsDueAndLongWhileTheLineIsQuiet) {
    auto emu = std::make_unique<CEmulator>(BoardOptions{});
    emu->LoadCode(0, kEchoPlusOne, sizeof kEchoPlusOne);
    emu->Reset();
    CBoardRunner runner(emu.get(), m_bridge, false);
    ASSERT_TRUE(m_pc.Open(m_bridge.LinkPath(), 9600));
    double now = 1000;
    runner.Pump(now);
    m_pc.Write("A");
    usleep(20000);
    runner.Pump(now); // the byte's arrival wakes the board
    std::string got;
    int rounds = 0;
    while (got.empty() && rounds < 1000) {
        const double wake = runner.WakeCycle();
        ASSERT_GT(wake, now);
        const std::uint64_t due = emu->NextTransmittedEnd();
        runner.Pump(now = wake);
        ++rounds;
        usleep(2000);
        got += m_pc.ReadAvailable();
        if (!got.empty()) {
            // It was seen under way a round before, and the board woke when it ended.
            EXPECT_EQ(static_cast<double>(due), wake);
        }
    }
    EXPECT_EQ(got, "B");
    EXPECT_LT(rounds, 20) << "a round a frame time at most";

    const double second = emu->CyclesPerSecond();
    const double quietFrom = now;
    int quietRounds = 0;
    while (now < quietFrom + second) {
        runner.Pump(now = runner.WakeCycle());
        ++quietRounds;
    }
    EXPECT_LT(quietRounds, 60);
    EXPECT_GE(runner.WakeCycle() - now, 0.04 * second) << "a quiet line is looked at seldom";

    // A byte after the quiet spell is still taken at once and answered on time.
    m_pc.Write("C");
    usleep(20000);
    runner.Pump(now);
    got.clear();
    for (int i = 0; i < 100 && got.empty(); ++i) {
        runner.Pump(now = runner.WakeCycle());
        usleep(1000);
        got += m_pc.ReadAvailable();
    }
    EXPECT_EQ(got, "D");
}

TEST_F(BoardRunnerTest, StimuliReachTheProgramAtTheirCyclesAndWakeTheBoard) {
    auto emu = std::make_unique<CEmulator>(BoardOptions{});
    emu->LoadCode(0, kEchoPlusOne, sizeof kEchoPlusOne);
    emu->Reset();
    auto parsed = ParseStimulusFile("200000 RXD \"A\"\n300000 P1.3 0\n", ChipType::k8051);
    ASSERT_TRUE(parsed.Ok()) << parsed.error;
    CStimulusPlayer player(std::move(parsed.events), emu->Cycles());
    CBoardRunner runner(emu.get(), m_bridge, false);
    runner.SetStimuli(&player);
    ASSERT_TRUE(m_pc.Open(m_bridge.LinkPath(), 9600));
    double now = 0;
    std::string got;
    while (now < 400000) {
        const double wake = runner.WakeCycle();
        if (now < 200000) {
            EXPECT_LE(wake, 200000) << "a quiet board still wakes for the next stimulus";
        }
        runner.Pump(now = wake);
        EXPECT_EQ(emu->PortInput(1), emu->Cycles() < 300000 ? 0xFF : 0xF7) << now;
        got += m_pc.ReadAvailable();
    }
    for (int i = 0; i < 100 && got.empty(); ++i) {
        usleep(1000);
        got += m_pc.ReadAvailable();
    }
    EXPECT_EQ(got, "B") << "the program received the stimulus at its own rate and answered";
    EXPECT_TRUE(player.Finished());
}

} // namespace

} // namespace zandrel
