// The link against boards built differently: faulty or missing RAM, the level converter
// looped back, and a PC at the wrong baud rate.
#include "board_process.h"
#include "e2e_support.h"

#include "link/target_link.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <string>

namespace zandrel {

namespace {

struct RamCase {
    const char* option;
    std::uint16_t size;
    int testResult;
    std::uint16_t fault;
};

void PrintTo(const RamCase& c, std::ostream* os) {
    *os << "--ram " << c.option;
}

class RamFitted : public ::testing::TestWithParam<RamCase> {};

TEST_P(RamFitted, SizeAndTest) {
    const RamCase& c = GetParam();
    CBoardProcess board;
    ASSERT_TRUE(board.Start(BoardOptionsFor(DefaultBoardImage(), {"--ram", c.option})))
        << board.Output();
    CTargetLink link(board.Dir());
    ASSERT_EQ(link.OpenPort(1, DefaultBoardImage().baudIndex), 1);

    std::uint16_t size = 0xFFFF;
    EXPECT_EQ(link.QueryRamSize(size), 1);
    EXPECT_EQ(size, c.size);
    std::uint16_t fault = 0;
    EXPECT_EQ(link.TestRam(fault), c.testResult);
    if (c.testResult == 0) {
        EXPECT_EQ(fault, c.fault);
    }
    EXPECT_EQ(link.Probe(), 1) << "the monitor's work area survives";
}

INSTANTIATE_TEST_SUITE_P(Sizes, RamFitted,
                         ::testing::Values(RamCase{"8K", 8192, 0, 0xA000},
                                           RamCase{"32K", 32768, 1, 0}, RamCase{"0", 0, 0, 0x8000}),
                         [](const ::testing::TestParamInfo<RamCase>& info) {
                             return std::string("Ram") +
                                    (info.param.option[0] == '0' ? "None" : info.param.option);
                         });

TEST(BoardVariants, InjectedRamFaultIsReported) {
    CBoardProcess board;
    // Bit 0 of 9012h stuck at 1: the test finds it, the size ends at its page.
    ASSERT_TRUE(board.Start(BoardOptionsFor(DefaultBoardImage(), {"--ram-fault", "9012:01:01"})))
        << board.Output();
    CTargetLink link(board.Dir());
    ASSERT_EQ(link.OpenPort(1, DefaultBoardImage().baudIndex), 1);
    std::uint16_t fault = 0;
    EXPECT_EQ(link.TestRam(fault), 0);
    EXPECT_EQ(fault, 0x9012);
    std::uint16_t size = 0;
    EXPECT_EQ(link.QueryRamSize(size), 1);
    EXPECT_EQ(size, 0x1000);
}

TEST(BoardVariants, StuckAtZeroFaultIsReported) {
    CBoardProcess board;
    ASSERT_TRUE(board.Start(BoardOptionsFor(DefaultBoardImage(), {"--ram-fault", "FFFE:80:00"})))
        << board.Output();
    CTargetLink link(board.Dir());
    ASSERT_EQ(link.OpenPort(1, DefaultBoardImage().baudIndex), 1);
    std::uint16_t fault = 0;
    EXPECT_EQ(link.TestRam(fault), 0);
    EXPECT_EQ(fault, 0xFFFE);
}

TEST(BoardVariants, LevelConverterLoopBack) {
    CBoardProcess board;
    ASSERT_TRUE(board.Start(BoardOptionsFor(DefaultBoardImage(), {"--loopback"})))
        << board.Output();
    CTargetLink link(board.Dir());
    ASSERT_EQ(link.OpenPort(1, DefaultBoardImage().baudIndex), 1);
    EXPECT_EQ(link.TestLevelConverter(), 1);
    EXPECT_EQ(link.Probe(), -1) << "the echoed 81h is no K";
}

TEST(BoardVariants, WrongBaudRateFailsAndTheBoardStaysUsable) {
    CBoardProcess board;
    ASSERT_TRUE(board.Start(BoardOptionsFor(DefaultBoardImage()))) << board.Output();
    CTargetLink link(board.Dir());
    for (int wrong : {2, 5}) { // 2400 and 19200 Bd against a 9600 Bd monitor
        ASSERT_EQ(link.OpenPort(1, wrong), 1);
        EXPECT_EQ(link.Probe(), -1) << "baud index " << wrong;
        TargetRegisters regs;
        EXPECT_EQ(link.ReadRegisters(regs), -1) << "baud index " << wrong;
    }
    ASSERT_EQ(link.OpenPort(1, DefaultBoardImage().baudIndex), 1);
    EXPECT_EQ(link.Probe(), 1);
    TargetRegisters regs;
    EXPECT_EQ(link.ReadRegisters(regs), 1);
    EXPECT_EQ(regs.m_sp, 0x07);
}

TEST(BoardVariants, LongestRecordAtTheLowestMonitorBaudRate) {
    // On the real-time board at 2400 Bd the 260 bytes of a 255-byte record take 1.08 s on the
    // line: its "1" must still count.
    CBoardProcess board;
    ASSERT_TRUE(board.Start({"--type", "8031", "--baud", "2400", "--monitor",
                             std::string(ZANDREL_BIN_DIR) + "/mon5124.hex"}))
        << board.Output();
    CTargetLink link(board.Dir());
    ASSERT_EQ(link.OpenPort(1, 2), 1);
    std::string record = ":FF900000";
    unsigned sum = 0xFF + 0x90;
    char digits[3];
    for (int i = 0; i < 255; ++i) {
        std::snprintf(digits, sizeof digits, "%02X", i);
        record += digits;
        sum += static_cast<unsigned>(i);
    }
    std::snprintf(digits, sizeof digits, "%02X", (0x100 - (sum & 0xFF)) & 0xFF);
    record += digits;
    const std::string path = WriteTempFile(record + "\n:00000001FF\n");
    EXPECT_EQ(link.DownloadFile(path, nullptr), 1);
    std::remove(path.c_str());
    std::uint8_t value = 0;
    ASSERT_EQ(link.ReadMemory(MemorySpace::Program, 0x90FE, value), 1);
    EXPECT_EQ(value, 0xFE);
}

} // namespace

} // namespace zandrel
