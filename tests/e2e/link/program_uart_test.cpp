// A program that sets up the UART, its baud clock and the timers for itself, on every monitor
// image: the monitor still reports its breakpoints, steps it and answers, shows the program's
// values of those SFRs and hands an edited value to the program when it runs.
#include "board_link_test.h"

namespace zandrel {

namespace {

constexpr std::uint8_t kPcon = 0x87;
constexpr std::uint8_t kTcon = 0x88;
constexpr std::uint8_t kTmod = 0x89;
constexpr std::uint8_t kTl1 = 0x8B;
constexpr std::uint8_t kTh1 = 0x8D;
constexpr std::uint8_t kScon = 0x98;
constexpr std::uint8_t kT2con = 0xC8;
constexpr std::uint8_t kAdcon = 0xD8;

// Its own rate (300 Bd from timer 1, which no image uses), timer 0 running, the 8052's timer 2
// and the 80535's generator taken off the UART; then a loop that copies TH1 and SCON to 31h
// and 32h, as the program finds them.
const std::vector<std::uint8_t> kOwnRate = {
    0x75, kTmod,  0x21, // 8000 MOV TMOD,#21h
    0x75, kTh1,   0xA0, // 8003 MOV TH1,#0A0h
    0x75, kTl1,   0xA0, // 8006 MOV TL1,#0A0h
    0x75, kPcon,  0x00, // 8009 MOV PCON,#0: no SMOD
    0x75, kScon,  0x50, // 800C MOV SCON,#50h
    0x75, kT2con, 0x30, // 800F MOV T2CON,#30h: RCLK, TCLK from a timer 2 that stands
    0x75, kAdcon, 0x00, // 8012 MOV ADCON,#0: BD off
    0x75, kTcon,  0x50, // 8015 MOV TCON,#50h: TR1, TR0
    0x85, kTh1,   0x31, // 8018 MOV 31h,TH1
    0x85, kScon,  0x32, // 801B MOV 32h,SCON
    0x05, 0x30,         // 801E INC 30h
    0x80, 0xF6,         // 8020 SJMP 8018h
};
constexpr std::uint16_t kOwnRateLoop = 0x8018;

// Stops every baud clock: timer 1, the 8052's timer 2 and the 80535's generator.
const std::vector<std::uint8_t> kClockStopped = {
    0xC2, 0x8E,         // 8000 CLR TR1
    0x53, kT2con, 0xFB, // 8002 ANL T2CON,#0FBh: TR2
    0x53, kAdcon, 0x7F, // 8005 ANL ADCON,#7Fh: BD
    0x05, 0x30,         // 8008 INC 30h
    0x00,               // 800A NOP: the loop leaves the breakpoint's bytes
    0x80, 0xFB,         // 800B SJMP 8008h
};
constexpr std::uint16_t kClockStoppedLoop = 0x8008;

class ProgramUart : public BoardLinkTest {
protected:
    bool Is8052() const {
        return GetParam().internalRamBytes == 256 && std::string(GetParam().type) != "80535";
    }
};

TEST_P(ProgramUart, ItsOwnRateIsShownEditedAndInForceWhileTheMonitorKeepsAnswering) {
    ASSERT_NO_FATAL_FAILURE(RunToLoop(kOwnRate, kOwnRateLoop));
    SfrBlock sfrs = Sfrs();
    EXPECT_EQ(sfrs[kTmod - 0x80], 0x21);
    EXPECT_EQ(sfrs[kTh1 - 0x80], 0xA0);
    EXPECT_GE(sfrs[kTl1 - 0x80], 0xA0) << "timer 1 counts from its reload";
    EXPECT_EQ(sfrs[kScon - 0x80], 0x50);
    EXPECT_EQ(sfrs[kTcon - 0x80] & 0x5F, 0x50) << "TR1 and TR0, the INT flags clear";
    EXPECT_EQ(sfrs[kPcon - 0x80] & 0x80, 0) << "no SMOD";
    if (Is8052()) {
        EXPECT_EQ(sfrs[kT2con - 0x80], 0x30);
    }
    if (std::string(GetParam().type) == "80535") {
        EXPECT_EQ(sfrs[kAdcon - 0x80] & 0x80, 0) << "BD off";
    }

    // Edits go to the program, and IT0 with them: a step must not take it.
    ASSERT_EQ(m_link->WriteSfr(kTh1, 0xB0), 1);
    ASSERT_EQ(m_link->WriteSfr(kScon, 0x40), 1);
    ASSERT_EQ(m_link->WriteSfr(kTcon, 0x51), 1);
    sfrs = Sfrs();
    EXPECT_EQ(sfrs[kTh1 - 0x80], 0xB0);
    EXPECT_EQ(sfrs[kScon - 0x80], 0x40);
    const std::uint8_t before = Idata(0x30);
    ASSERT_EQ(m_link->Continue(nullptr, kOwnRateLoop), 1);
    ExpectBreakAt(kOwnRateLoop);
    EXPECT_EQ(Idata(0x31), 0xB0) << "TH1 as edited when the program ran";
    EXPECT_EQ(Idata(0x32), 0x40) << "SCON as edited when the program ran";
    const std::uint8_t count = Idata(0x30);
    EXPECT_EQ(count, static_cast<std::uint8_t>(before + 1)) << "one round of the loop";

    std::uint16_t pc = kOwnRateLoop;
    ASSERT_EQ(m_link->SingleStep(pc), 1);
    EXPECT_EQ(pc, 0x801B);
    ASSERT_EQ(m_link->SingleStep(pc), 1);
    EXPECT_EQ(pc, 0x801E);
    ASSERT_EQ(m_link->SingleStep(pc), 1);
    EXPECT_EQ(pc, 0x8020);
    EXPECT_EQ(Idata(0x30), static_cast<std::uint8_t>(count + 1));
    TargetRegisters registers;
    ASSERT_EQ(m_link->ReadRegisters(registers), 1);
    EXPECT_EQ(registers.m_sp, 0x07);
    sfrs = Sfrs();
    EXPECT_EQ(sfrs[kTcon - 0x80] & 0x51, 0x51) << "TR1, TR0 and IT0 after the steps";
    EXPECT_EQ(sfrs[kTh1 - 0x80], 0xB0);
    EXPECT_EQ(m_link->Probe(), 1);
}

TEST_P(ProgramUart, AStoppedBaudClockStillStopsAtBreakpointsAndSteps) {
    ASSERT_NO_FATAL_FAILURE(RunToLoop(kClockStopped, kClockStoppedLoop));
    const SfrBlock sfrs = Sfrs();
    EXPECT_EQ(sfrs[kTcon - 0x80] & 0x40, 0) << "TR1 as the program left it";
    if (Is8052()) {
        EXPECT_EQ(sfrs[kT2con - 0x80] & 0x04, 0) << "TR2 as the program left it";
    }
    const std::uint8_t before = Idata(0x30);
    std::uint16_t pc = kClockStoppedLoop;
    ASSERT_EQ(m_link->SingleStep(pc), 1);
    EXPECT_EQ(pc, 0x800A);
    ASSERT_EQ(m_link->SingleStep(pc), 1);
    EXPECT_EQ(pc, 0x800B);
    ASSERT_EQ(m_link->SingleStep(pc), 1);
    EXPECT_EQ(pc, kClockStoppedLoop);
    EXPECT_EQ(Idata(0x30), static_cast<std::uint8_t>(before + 1));
    ASSERT_EQ(m_link->Continue(nullptr, kClockStoppedLoop), 1);
    ExpectBreakAt(kClockStoppedLoop);
    EXPECT_EQ(m_link->Probe(), 1);
}

std::string ImageName(const ::testing::TestParamInfo<BoardImage>& info) {
    return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(Images, ProgramUart, ::testing::ValuesIn(AllBoardImages()), ImageName);

} // namespace

} // namespace zandrel
