// The engine's way back: on the simulator every stop on the way back is the stop the program
// had there going forward; on the monitor each command is refused without a byte on the line.
#include "engine_fixture.h"

#include "debug/debug_result.h"
#include "debug/sim_target.h"
#include "sim/sim_result.h"

#include <functional>

namespace zandrel {

namespace {

// 8000 MOV SP,#30h / 8003 MOV R0,#0 / 8005 LCALL 800Dh / 8008 INC R0 / 8009 SJMP 8005h /
// 800D INC 40h / 800F RET
const std::vector<std::uint8_t> kCallLoop = {0x75, 0x81, 0x30, 0x78, 0x00, 0x12, 0x80, 0x0D,
                                             0x08, 0x80, 0xFA, 0x00, 0x00, 0x05, 0x40, 0x22};
constexpr std::uint16_t kRoutine = 0x800D;

struct Seen {
    std::uint16_t pc;
    TargetRegisters registers;
    std::uint8_t counter; // 40h
};

class EngineHistory : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string path = m_dir.Write("prog.hex", IntelHexText(0x8000, kCallLoop));
        ASSERT_TRUE(m_engine.LoadProgram(path));
        ASSERT_EQ(m_engine.Download(path, nullptr), 1);
        m_engine.SetPc(0x8000);
    }

    Seen Now() {
        Seen s{m_engine.Pc(), {}, 0};
        EXPECT_EQ(m_engine.ReadRegisters(s.registers), 1);
        EXPECT_EQ(m_engine.ReadData(MemorySpace::InternalData, 0x40,
                                    std::span<std::uint8_t>(&s.counter, 1)),
                  1);
        return s;
    }

    static void ExpectSame(const Seen& got, const Seen& want) {
        EXPECT_EQ(got.pc, want.pc);
        EXPECT_EQ(got.registers.m_r, want.registers.m_r);
        EXPECT_EQ(got.registers.m_sp, want.registers.m_sp);
        EXPECT_EQ(got.registers.m_psw, want.registers.m_psw);
        EXPECT_EQ(got.counter, want.counter);
    }

    /// Steps n instructions forward and returns what the engine showed before each step and
    /// after the last.
    std::vector<Seen> StepForward(int n) {
        std::vector<Seen> seen{Now()};
        for (int i = 0; i < n; ++i) {
            StopEvent stop;
            EXPECT_EQ(m_engine.StepInstruction(m_engine.Pc(), stop), 1);
            seen.push_back(Now());
        }
        return seen;
    }

    TempDir m_dir;
    CSimTarget m_target{SimOptions{}};
    CDebugEngine m_engine{m_target, nullptr};
};

} // namespace

TEST_F(EngineHistory, EveryStepBackShowsTheStopOfTheWayForward) {
    const std::vector<Seen> forward = StepForward(25);
    for (std::size_t i = forward.size() - 1; i > 0; --i) {
        SCOPED_TRACE(testing::Message() << "back to point " << i - 1);
        StopEvent stop;
        ASSERT_EQ(m_engine.StepBack(stop), 1);
        EXPECT_EQ(stop.m_reason, StopReason::kStep);
        EXPECT_EQ(stop.m_step, StepKind::kInstruction);
        EXPECT_EQ(stop.m_error, 1);
        EXPECT_EQ(stop.m_pc, forward[i - 1].pc);
        // The values the engine had read for the later stop are not shown for this one.
        ExpectSame(Now(), forward[i - 1]);
        EXPECT_EQ(m_engine.Previous().m_pc, forward[i].pc);
    }
    StopEvent stop;
    ASSERT_EQ(m_engine.StepBack(stop), 1);
    EXPECT_EQ(stop.m_error, sim_code::kHistoryStart);
    EXPECT_EQ(stop.m_pc, 0x8000);
}

TEST_F(EngineHistory, ReverseContinueStopsAtEachEarlierBreakpointHitThenAtTheOldestPoint) {
    ASSERT_GE(m_engine.AddBreakpoint(kRoutine), 0);
    const std::vector<Seen> forward = StepForward(30);
    std::vector<Seen> hits;
    for (const Seen& s : forward) {
        if (s.pc == kRoutine) {
            hits.push_back(s);
        }
    }
    ASSERT_GE(hits.size(), 3u);
    for (std::size_t i = hits.size(); i-- > 0;) {
        SCOPED_TRACE(testing::Message() << "hit " << i);
        StopEvent stop;
        ASSERT_EQ(m_engine.ReverseContinue(stop), 1);
        EXPECT_EQ(stop.m_reason, StopReason::kBreakpoint);
        EXPECT_EQ(stop.m_error, 1);
        ExpectSame(Now(), hits[i]);
    }
    StopEvent stop;
    ASSERT_EQ(m_engine.ReverseContinue(stop), 1);
    EXPECT_EQ(stop.m_reason, StopReason::kStep);
    EXPECT_EQ(stop.m_error, sim_code::kHistoryStart);
    ExpectSame(Now(), forward.front());
}

TEST_F(EngineHistory, WithoutSourceLinesALineStepBackIsOneInstruction) {
    const std::vector<Seen> forward = StepForward(4);
    StopEvent stop;
    ASSERT_EQ(m_engine.StepBackLine(stop), 1);
    ExpectSame(Now(), forward[3]);
}

TEST_F(EngineHistory, AProgramThatRunsCannotGoBack) {
    StepForward(3);
    ASSERT_EQ(m_engine.Continue(m_engine.Pc()), 1);
    StopEvent stop;
    EXPECT_EQ(m_engine.StepBack(stop), debug_code::kRunning);
    EXPECT_EQ(m_engine.StepBackLine(stop), debug_code::kRunning);
    EXPECT_EQ(m_engine.ReverseContinue(stop), debug_code::kRunning);
    ASSERT_EQ(m_engine.Pause(stop), 1);
    EXPECT_EQ(m_engine.StepBack(stop), 1);
}

TEST_F(EngineHistory, AStartWithoutDebuggingOnTheSimulatorCanBeStoppedAndGoneBackFrom) {
    // No monitor goes deaf: the program runs without breakpoints and stops when asked.
    ASSERT_EQ(m_engine.StartPlain(), 1);
    EXPECT_TRUE(m_engine.IsRunning());
    EXPECT_FALSE(m_engine.IsFreeRunning());
    StopEvent stop;
    ASSERT_EQ(m_engine.Pause(stop), 1);
    EXPECT_FALSE(m_engine.IsRunning());
    // The answer of a test afterwards is no board reset: the session stays as it is.
    ASSERT_EQ(m_engine.Probe(), 1);
    EXPECT_FALSE(m_engine.TakeBoardReset());
    EXPECT_TRUE(m_engine.ImageOnBoard());
    EXPECT_EQ(m_engine.StepBack(stop), 1);
}

TEST_F(EngineTest, TheMonitorRefusesEveryWayBackWithoutTraffic) {
    Download(0x8000, kCallLoop);
    const std::size_t sent = m_line.Sent().size();
    using Command = std::function<LinkResult(StopEvent&)>;
    const std::vector<Command> commands = {
        [this](StopEvent& s) { return m_engine.StepBack(s); },
        [this](StopEvent& s) { return m_engine.StepBackLine(s); },
        [this](StopEvent& s) { return m_engine.ReverseContinue(s); },
    };
    for (const Command& command : commands) {
        StopEvent stop;
        EXPECT_EQ(command(stop), debug_code::kNoHistory);
    }
    EXPECT_EQ(m_line.Sent().size(), sent);
    EXPECT_NE(DebugErrorText(debug_code::kNoHistory).find("Simulator"), std::string::npos);
}

} // namespace zandrel
