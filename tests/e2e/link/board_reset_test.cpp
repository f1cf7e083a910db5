// The board's reset button (SIGUSR1) while zandrel holds the port: whatever the board was doing,
// the next command after the reset is answered.
#include "board_process.h"
#include "e2e_support.h"

#include "link/target_link.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <ostream>
#include <string>
#include <thread>

namespace zandrel {

namespace {

enum class Before { kIdle, kRunningFree, kRunningUnderMonitor, kInsideRamTest };

struct ResetCase {
    const char* name;
    Before before;
};

void PrintTo(const ResetCase& c, std::ostream* os) {
    *os << c.name;
}

int Count(const std::string& text, const std::string& what) {
    int n = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
        ++n;
    }
    return n;
}

// Presses the button and waits until the board says it did.
bool PressReset(CBoardProcess& board) {
    const std::string said = "Reset-Taste gedrückt";
    const int before = Count(board.Output(), said);
    if (!board.Signal(SIGUSR1)) {
        return false;
    }
    for (int i = 0; i < 500; ++i) {
        if (Count(board.Output(), said) > before) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

class BoardReset : public ::testing::TestWithParam<ResetCase> {};

TEST_P(BoardReset, TheNextCommandIsAnswered) {
    const BoardImage& image = DefaultBoardImage();
    CBoardProcess board;
    // In real time, as a user meets it.
    ASSERT_TRUE(board.Start({"--type", image.type, "--baud", image.baud, "--monitor",
                             std::string(ZANDREL_BIN_DIR) + "/" + image.name + ".hex"}))
        << board.Output();
    CTargetLink link(board.Dir());
    ASSERT_EQ(link.OpenPort(1, image.baudIndex), 1);
    ASSERT_EQ(link.Probe(), 1);

    const std::string program = WriteTempFile(":0280000080FE00\n:00000001FF\n"); // SJMP $
    ASSERT_FALSE(program.empty());
    ASSERT_EQ(link.DownloadFile(program, nullptr), 1);

    switch (GetParam().before) {
    case Before::kIdle:
        break;
    case Before::kRunningFree:
        ASSERT_EQ(link.StartPlain(nullptr), 1);
        EXPECT_EQ(link.Probe(), -1) << "started without debugging, the board is deaf";
        break;
    case Before::kRunningUnderMonitor:
        ASSERT_EQ(link.Continue(nullptr, 0x8000), 1);
        break;
    case Before::kInsideRamTest: {
        // The button is pressed while the monitor tests its RAM and the link waits for it.
        std::thread press([&board] {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            PressReset(board);
        });
        std::uint16_t fault = 0;
        link.TestRam(fault);
        press.join();
        break;
    }
    }
    if (GetParam().before != Before::kInsideRamTest) {
        ASSERT_TRUE(PressReset(board)) << board.Output();
    }

    EXPECT_EQ(link.Probe(), 1) << board.Output();
    TargetRegisters registers;
    EXPECT_EQ(link.ReadRegisters(registers), 1);
    EXPECT_EQ(registers.m_sp, 0x07) << "the monitor started afresh";
    // The RAM test leaves nothing of the program.
    EXPECT_EQ(link.DownloadFile(program, nullptr), 1);
    std::remove(program.c_str());
    std::uint16_t pc = 0x8000;
    EXPECT_EQ(link.SingleStep(pc), 1);
    EXPECT_EQ(pc, 0x8000) << "SJMP $ steps onto itself";
}

INSTANTIATE_TEST_SUITE_P(
    Resets, BoardReset,
    ::testing::Values(ResetCase{"Idle", Before::kIdle},
                      ResetCase{"RunningFree", Before::kRunningFree},
                      ResetCase{"RunningUnderMonitor", Before::kRunningUnderMonitor},
                      ResetCase{"InsideRamTest", Before::kInsideRamTest}),
    [](const ::testing::TestParamInfo<ResetCase>& info) { return std::string(info.param.name); });

} // namespace

} // namespace zandrel
