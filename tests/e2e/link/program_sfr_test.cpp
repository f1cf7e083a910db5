// The SFR window against the monitor on every image: a write of SBUF or of P3 must not cut the
// monitor off from the PC, and the program keeps its own interrupt priorities, which it sees
// and which the window shows and edits, while breakpoints, steps and Stop go on working.
#include "board_link_test.h"

#include <string>
#include <vector>

namespace zandrel {

namespace {

constexpr std::uint8_t kSbuf = 0x99;
constexpr std::uint8_t kP3 = 0xB0;
constexpr std::uint8_t kIp = 0xB8;  // IP; IEN1 on the 80535
constexpr std::uint8_t kIp0 = 0xA9; // 80535
constexpr std::uint8_t kIp1 = 0xB9; // 80535

// Sets the priorities (timer 0 above the UART: the monitor's INT0 and UART bits clear), then
// a loop that copies them to 31h and 32h as the program reads them.
std::vector<std::uint8_t> OwnPriorities(bool is80535) {
    const std::uint8_t low = is80535 ? kIp0 : kIp;
    const std::uint8_t high = is80535 ? kIp1 : kIp;
    return {
        0x75, low,  0x02, // 8000 MOV IP,#02h (IP0)
        0x75, high, 0x02, // 8003 MOV IP,#02h again (IP1 on the 80535: level 3)
        0x85, low,  0x31, // 8006 MOV 31h,IP (IP0)
        0x85, high, 0x32, // 8009 MOV 32h,IP (IP1)
        0x05, 0x30,       // 800C INC 30h
        0x80, 0xF6,       // 800E SJMP 8006h
    };
}
constexpr std::uint16_t kLoop = 0x8006;

class ProgramSfrs : public BoardLinkTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(BoardLinkTest::SetUp());
        ASSERT_NO_FATAL_FAILURE(RunToLoop(OwnPriorities(Is80535()), kLoop));
    }

    bool Is80535() const { return std::string(GetParam().type) == "80535"; }
    std::uint8_t LowIp() const { return Is80535() ? kIp0 : kIp; }
    std::uint8_t HighIp() const { return Is80535() ? kIp1 : kIp; }
};

TEST_P(ProgramSfrs, WritesOfSbufAndP3LeaveTheLineToTheMonitor) {
    // Each write is answered as ever, and the commands behind it are still understood.
    ASSERT_EQ(m_link->WriteSfr(kSbuf, 0x42), 1) << "SBUF";
    EXPECT_EQ(m_link->Probe(), 1) << "after SBUF";
    ASSERT_EQ(m_link->WriteSfr(kP3, 0x00), 1) << "P3";
    EXPECT_EQ(m_link->Probe(), 1) << "after P3";
    EXPECT_EQ(Sfrs()[kP3 - 0x80], 0x03)
        << "P3.0 (RXD) and P3.1 (TXD) released, the rest as written";
    ASSERT_EQ(m_link->WriteSfr(kP3, 0xFF), 1);

    // The program runs, steps and stops at its breakpoint as before the writes.
    std::uint16_t pc = kLoop;
    ASSERT_EQ(m_link->SingleStep(pc), 1);
    EXPECT_EQ(pc, 0x8009);
    ASSERT_EQ(m_link->Continue(nullptr, pc), 1);
    ExpectBreakAt(kLoop);
    EXPECT_EQ(m_link->Probe(), 1);
}

TEST_P(ProgramSfrs, TheProgramKeepsItsOwnPrioritiesAndStillStops) {
    // Resumed twice: the monitor no longer raises its INT0 and UART bits in them.
    ASSERT_EQ(m_link->Continue(nullptr, kLoop), 1);
    ExpectBreakAt(kLoop);
    EXPECT_EQ(Idata(0x31), 0x02) << "what the program reads";
    EXPECT_EQ(Idata(0x32), 0x02);
    SfrBlock sfrs = Sfrs();
    EXPECT_EQ(sfrs[LowIp() - 0x80] & 0x3F, 0x02) << "what the window shows";
    EXPECT_EQ(sfrs[HighIp() - 0x80] & 0x3F, 0x02);

    // An edit reaches the program when it runs; a step does not leave INT0's bit behind.
    ASSERT_EQ(m_link->WriteSfr(LowIp(), 0x04), 1);
    EXPECT_EQ(Sfrs()[LowIp() - 0x80] & 0x3F, 0x04) << "the edit shown";
    ASSERT_EQ(m_link->Continue(nullptr, kLoop), 1);
    ExpectBreakAt(kLoop);
    EXPECT_EQ(Idata(0x31), 0x04) << "the edit as the program read it";
    std::uint16_t pc = kLoop;
    ASSERT_EQ(m_link->SingleStep(pc), 1);
    EXPECT_EQ(pc, 0x8009);
    ASSERT_EQ(m_link->SingleStep(pc), 1);
    EXPECT_EQ(pc, 0x800C);
    EXPECT_EQ(Idata(0x31), 0x04) << "a stepped instruction reads the program's own, too";
    EXPECT_EQ(Sfrs()[LowIp() - 0x80] & 0x3F, 0x04) << "after the steps";

    // Stop reaches the program outside its interrupt routines at its own priorities.
    ASSERT_EQ(m_link->RemoveAllBreakpoints(), 1);
    ASSERT_EQ(m_link->Continue(nullptr, pc), 1);
    ASSERT_EQ(m_link->Stop(pc), 1);
    EXPECT_GE(pc, kLoop);
    EXPECT_LE(pc, 0x800E);
    EXPECT_EQ(Sfrs()[LowIp() - 0x80] & 0x3F, 0x04) << "after the stop";
}

std::string ImageName(const ::testing::TestParamInfo<BoardImage>& info) {
    return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(Images, ProgramSfrs, ::testing::ValuesIn(AllBoardImages()), ImageName);

} // namespace

} // namespace zandrel
