// The program's own UART and the cycle counts through the engine: on the simulator they reach
// the machine, on a board they are refused before anything goes on the line.
#include "engine_fixture.h"

#include "debug/debug_result.h"
#include "debug/sim_target.h"

#include <unistd.h>

namespace zandrel {

namespace {

// 9600 Bd; each byte received goes back one higher, then SJMP to wait again.
std::vector<std::uint8_t> EchoPlusOne() {
    return {
        0x75, 0x89, 0x20, // 8000 MOV TMOD,#20h
        0x75, 0x8D, 0xFD, // 8003 MOV TH1,#0FDh
        0x75, 0x98, 0x50, // 8006 MOV SCON,#50h
        0xD2, 0x8E,       // 8009 SETB TR1
        0x30, 0x98, 0xFD, // 800B JNB RI,$
        0xC2, 0x98,       // 800E CLR RI
        0xE5, 0x99,       // 8010 MOV A,SBUF
        0x04,             // 8012 INC A
        0xF5, 0x99,       // 8013 MOV SBUF,A
        0x30, 0x99, 0xFD, // 8015 JNB TI,$
        0xC2, 0x99,       // 8018 CLR TI
        0x80, 0xEF,       // 801A SJMP 800B
    };
}

class SimConsole : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string path = m_dir.Write("echo.hex", IntelHexText(0x8000, EchoPlusOne()));
        ASSERT_TRUE(m_engine.LoadProgram(path));
        ASSERT_EQ(m_engine.Download(path, nullptr), 1);
    }

    TempDir m_dir;
    CSimTarget m_target{SimOptions{}};
    CDebugEngine m_engine{m_target, nullptr};
};

} // namespace

TEST_F(SimConsole, InputReachesTheProgramAndItsOutputComesBackThroughTheEngine) {
    ASSERT_TRUE(m_engine.Capabilities().m_programUart);
    ASSERT_EQ(m_engine.SendProgramInput("abc"), 1);
    ASSERT_EQ(m_engine.Continue(0x8000), 1);
    CycleCounts counts;
    EXPECT_EQ(m_engine.ReadCycleCounts(counts), debug_code::kRunning);
    EXPECT_EQ(m_engine.ResetStopwatch(), debug_code::kRunning);
    std::string out;
    for (int i = 0; i < 5000 && out.size() < 3; ++i) {
        m_engine.OnBreakReport();
        out += m_engine.TakeProgramOutput();
        usleep(1000);
    }
    EXPECT_EQ(out, "bcd");
    StopEvent stop;
    ASSERT_EQ(m_engine.Pause(stop), 1);
    EXPECT_EQ(m_engine.TakeProgramOutput(), "");
    // Six frames of 10 bits at 9600 Bd: at least 5.5 ms of 921600 cycles per second.
    ASSERT_EQ(m_engine.ReadCycleCounts(counts), 1);
    EXPECT_GT(counts.m_sinceReset, 5000u);
    EXPECT_EQ(counts.m_sinceStop, counts.m_sinceReset);
    EXPECT_EQ(counts.m_stopwatch, counts.m_sinceReset);
    EXPECT_EQ(counts.m_crystalHz, 11059200u);
}

TEST_F(SimConsole, TheStopwatchStartsAtZeroAndCountsTheStepsAfter) {
    StopEvent stop;
    ASSERT_EQ(m_engine.StepInstruction(0x8000, stop), 1); // MOV TMOD: 2 cycles
    ASSERT_EQ(m_engine.ResetStopwatch(), 1);
    CycleCounts counts;
    ASSERT_EQ(m_engine.ReadCycleCounts(counts), 1);
    EXPECT_EQ(counts.m_stopwatch, 0u);
    ASSERT_EQ(m_engine.StepInstruction(stop.m_pc, stop), 1); // MOV TH1
    ASSERT_EQ(m_engine.StepInstruction(stop.m_pc, stop), 1); // MOV SCON
    ASSERT_EQ(m_engine.ReadCycleCounts(counts), 1);
    EXPECT_EQ(counts.m_sinceReset, 6u);
    EXPECT_EQ(counts.m_sinceStop, 2u);
    EXPECT_EQ(counts.m_stopwatch, 4u);
}

TEST_F(EngineTest, ABoardHasNoProgramUartNorCyclesAndNothingGoesOnTheLine) {
    const std::size_t before = m_line.Sent().size();
    CycleCounts counts;
    EXPECT_EQ(m_engine.SendProgramInput("x"), debug_code::kNotSupported);
    EXPECT_EQ(m_engine.ReadCycleCounts(counts), debug_code::kNotSupported);
    EXPECT_EQ(m_engine.ResetStopwatch(), debug_code::kNotSupported);
    EXPECT_EQ(m_line.Sent().size(), before);
}

} // namespace zandrel
