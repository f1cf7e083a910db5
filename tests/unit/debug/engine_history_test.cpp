// The engine's way back: on the simulator every stop on the way back is the stop the program
// had there going forward; on the monitor each command is refused without a byte on the line.
#include "engine_fixture.h"

#include "debug/debug_result.h"
#include "debug/sim_target.h"
#include "sim/sim_result.h"

#include <functional>

#include <unistd.h>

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
    void SetUp() override { Load(kCallLoop); }

    void Load(const std::vector<std::uint8_t>& program) {
        const std::string path = m_dir.Write("prog.hex", IntelHexText(0x8000, program));
        ASSERT_TRUE(m_engine.LoadProgram(path));
        ASSERT_EQ(m_engine.Download(path, nullptr), 1);
        m_engine.SetPc(0x8000);
    }

    std::optional<StopEvent> WaitForStop() {
        std::optional<StopEvent> stop;
        for (int wait = 0; wait < 1000 && !stop; ++wait) {
            stop = m_engine.OnBreakReport();
            if (!stop) {
                usleep(1000);
            }
        }
        return stop;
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

TEST_F(EngineHistory, ADataBreakpointStopsARunAndAReverseContinueWithTheAccess) {
    const MemoryWatch counter{WatchSpace::kIram, 0x40, 0x40, WatchAccess::kWrite};
    ASSERT_EQ(m_engine.SetDataBreakpoints(std::span<const MemoryWatch>(&counter, 1)), 1);
    std::vector<StopEvent> stops;
    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(m_engine.Continue(m_engine.Pc()), 1);
        std::optional<StopEvent> stop;
        for (int wait = 0; wait < 1000 && !stop; ++wait) {
            stop = m_engine.OnBreakReport();
            usleep(1000);
        }
        ASSERT_TRUE(stop);
        EXPECT_EQ(stop->m_reason, StopReason::kBreakpoint);
        EXPECT_EQ(stop->m_pc, 0x800F); // after INC 40h
        ASSERT_EQ(stop->m_dataHits.size(), 1u);
        EXPECT_EQ(stop->m_dataHits[0].pc, kRoutine);
        EXPECT_EQ(stop->m_dataHits[0].value, i + 1);
        EXPECT_EQ(stop->m_dataHits[0].old, i);
        stops.push_back(*stop);
    }
    EXPECT_EQ(CDebugEngine::DataHitText(stops[1].m_dataHits[0]),
              "Datenbreakpoint: Schreiben IDATA 40h, Wert 02h (vorher 01h), Befehl bei 800Dh");
    StopEvent back;
    ASSERT_EQ(m_engine.ReverseContinue(back), 1);
    EXPECT_EQ(back.m_reason, StopReason::kBreakpoint);
    ASSERT_EQ(back.m_dataHits.size(), 1u);
    EXPECT_EQ(back.m_dataHits[0].value, 1);
    EXPECT_EQ(Now().counter, 1);
    // Without data breakpoints a run goes past the access.
    ASSERT_EQ(m_engine.SetDataBreakpoints({}), 1);
    ASSERT_GE(m_engine.AddBreakpoint(0x8008), 0);
    ASSERT_EQ(m_engine.Continue(m_engine.Pc()), 1);
    std::optional<StopEvent> stop;
    for (int wait = 0; wait < 1000 && !stop; ++wait) {
        stop = m_engine.OnBreakReport();
        usleep(1000);
    }
    ASSERT_TRUE(stop);
    EXPECT_EQ(stop->m_pc, 0x8008);
    EXPECT_TRUE(stop->m_dataHits.empty());
}

TEST_F(EngineHistory, ANewProgramStartsWithoutTheDataBreakpointsOfTheOldOne) {
    const MemoryWatch counter{WatchSpace::kIram, 0x40, 0x40, WatchAccess::kWrite};
    ASSERT_EQ(m_engine.SetDataBreakpoints(std::span<const MemoryWatch>(&counter, 1)), 1);
    Load(kCallLoop);
    EXPECT_TRUE(m_engine.DataBreakpoints().empty());
    // The run goes past the INC 40h to the breakpoint behind it, with no access told.
    ASSERT_GE(m_engine.AddBreakpoint(0x8008), 0);
    ASSERT_EQ(m_engine.Continue(m_engine.Pc()), 1);
    const std::optional<StopEvent> stop = WaitForStop();
    ASSERT_TRUE(stop);
    EXPECT_EQ(stop->m_pc, 0x8008);
    EXPECT_TRUE(stop->m_dataHits.empty());
    // And the way back works in the new program as in the first.
    StopEvent back;
    ASSERT_EQ(m_engine.StepBack(back), 1);
    EXPECT_NE(m_engine.Pc(), 0x8008);
}

TEST_F(EngineHistory, ASingleStepTellsTheWatchedAccessOfItsInstructionAndStaysAStep) {
    const MemoryWatch counter{WatchSpace::kIram, 0x40, 0x40, WatchAccess::kWrite};
    ASSERT_EQ(m_engine.SetDataBreakpoints(std::span<const MemoryWatch>(&counter, 1)), 1);
    // MOV SP / MOV R0 / LCALL / INC 40h / RET / INC R0: only the INC 40h writes it.
    for (int i = 0; i < 6; ++i) {
        const std::uint16_t at = m_engine.Pc();
        StopEvent stop;
        ASSERT_EQ(m_engine.StepInstruction(at, stop), 1);
        EXPECT_EQ(stop.m_reason, StopReason::kStep);
        if (at != kRoutine) {
            EXPECT_TRUE(stop.m_dataHits.empty()) << "step at " << at;
            continue;
        }
        ASSERT_EQ(stop.m_dataHits.size(), 1u);
        EXPECT_EQ(CDebugEngine::DataHitText(stop.m_dataHits[0]),
                  "Datenbreakpoint: Schreiben IDATA 40h, Wert 01h (vorher 00h), Befehl bei 800Dh");
    }
    // Steps back over the access are steps, not a reverse continue's hit.
    for (int i = 0; i < 3; ++i) {
        StopEvent back;
        ASSERT_EQ(m_engine.StepBack(back), 1);
        EXPECT_EQ(back.m_reason, StopReason::kStep);
        EXPECT_TRUE(back.m_dataHits.empty());
    }
    ASSERT_EQ(m_engine.Pc(), kRoutine);
    // Without data breakpoints the same step tells nothing.
    ASSERT_EQ(m_engine.SetDataBreakpoints({}), 1);
    StopEvent again;
    ASSERT_EQ(m_engine.StepInstruction(kRoutine, again), 1);
    EXPECT_TRUE(again.m_dataHits.empty());
    EXPECT_EQ(Now().counter, 1);
}

TEST_F(EngineHistory, ADataHitWhereADeeperFrameMeetsTheStepsTargetStops) {
    // 8000 MOV SP,#30h / 8003 MOV 40h,#0 / 8006 LCALL 8010h / 8009 SJMP 8009h /
    // 8010 INC 40h / 8012 MOV A,40h / 8014 CJNE A,#3,8018h / 8017 RET /
    // 8018 LCALL 8010h / 801B RET: three frames deep, each returning to 801Bh.
    std::vector<std::uint8_t> recursion(0x1C, 0x00);
    const std::vector<std::uint8_t> head = {0x75, 0x81, 0x30, 0x75, 0x40, 0x00,
                                            0x12, 0x80, 0x10, 0x80, 0xFE};
    const std::vector<std::uint8_t> routine = {0x05, 0x40, 0xE5, 0x40, 0xB4, 0x03,
                                               0x01, 0x22, 0x12, 0x80, 0x10, 0x22};
    std::copy(head.begin(), head.end(), recursion.begin());
    std::copy(routine.begin(), routine.end(), recursion.begin() + 0x10);
    Load(recursion);
    ASSERT_GE(m_engine.AddBreakpoint(0x8018), 0);
    ASSERT_EQ(m_engine.Continue(m_engine.Pc()), 1);
    std::optional<StopEvent> stop = WaitForStop();
    ASSERT_TRUE(stop);
    ASSERT_EQ(stop->m_pc, 0x8018);
    ASSERT_EQ(m_engine.RemoveBreakpoint(0x8018), 1);
    // The innermost RET reads the return address at 35h-36h and lands on the step's target,
    // one frame deeper than the step began (SP 34h against 32h).
    const MemoryWatch returnAddress{WatchSpace::kIram, 0x35, 0x36, WatchAccess::kRead};
    ASSERT_EQ(m_engine.SetDataBreakpoints(std::span<const MemoryWatch>(&returnAddress, 1)), 1);
    ASSERT_EQ(m_engine.StepOver(0x8018, stop), 1);
    ASSERT_FALSE(stop); // it runs
    stop = WaitForStop();
    ASSERT_TRUE(stop);
    EXPECT_EQ(stop->m_pc, 0x801B);
    EXPECT_EQ(stop->m_reason, StopReason::kBreakpoint);
    ASSERT_EQ(stop->m_dataHits.size(), 2u);
    EXPECT_EQ(stop->m_dataHits[0].pc, 0x8017);
    EXPECT_EQ(Now().registers.m_sp, 0x34);
    EXPECT_FALSE(m_engine.IsRunning());
    // On from there, the step's own frame still arrives.
    ASSERT_EQ(m_engine.SetDataBreakpoints({}), 1);
    ASSERT_EQ(m_engine.StepOut(0x801B, stop), 1);
    if (!stop) {
        stop = WaitForStop();
    }
    ASSERT_TRUE(stop);
    EXPECT_EQ(stop->m_pc, 0x801B);
    EXPECT_EQ(Now().registers.m_sp, 0x32);
}

TEST_F(EngineHistory, ALoadedMachineIsTheSavedOneAndItsHistoryStartsThere) {
    const std::vector<Seen> before = StepForward(7);
    const std::string path = m_dir.Path("m.state");
    ASSERT_EQ(m_engine.SaveMachine(path), 1);
    CycleCounts saved;
    ASSERT_EQ(m_engine.ReadCycleCounts(saved), 1);
    StepForward(9);
    StopEvent stop;
    ASSERT_EQ(m_engine.LoadMachine(path, stop), 1);
    EXPECT_EQ(stop.m_reason, StopReason::kPause);
    EXPECT_EQ(stop.m_pc, before.back().pc);
    // The engine shows the machine read, not what it had read for the later stop.
    ExpectSame(Now(), before.back());
    CycleCounts loaded;
    ASSERT_EQ(m_engine.ReadCycleCounts(loaded), 1);
    EXPECT_EQ(loaded.m_sinceReset, saved.m_sinceReset);
    // Nothing before the loaded point is recorded; forward it runs as it ran the first time.
    ASSERT_EQ(m_engine.StepBack(stop), 1);
    EXPECT_EQ(stop.m_error, sim_code::kHistoryStart);
    ExpectSame(Now(), before.back());
    // A file that is no state leaves the machine alone.
    const std::string junk = m_dir.Write("junk.state", "kein Zustand");
    EXPECT_EQ(m_engine.LoadMachine(junk, stop), sim_code::kNoStateFile);
    EXPECT_EQ(m_engine.LoadMachine(m_dir.Path("none.state"), stop), link_code::kCannotOpenFile);
    ExpectSame(Now(), before.back());
    ASSERT_EQ(m_engine.Continue(m_engine.Pc()), 1);
    EXPECT_EQ(m_engine.SaveMachine(path), debug_code::kRunning);
    EXPECT_EQ(m_engine.LoadMachine(path, stop), debug_code::kRunning);
    ASSERT_EQ(m_engine.Pause(stop), 1);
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
    const MemoryWatch any{WatchSpace::kIram, 0x30, 0x30, WatchAccess::kRead};
    EXPECT_EQ(m_engine.SetDataBreakpoints(std::span<const MemoryWatch>(&any, 1)),
              debug_code::kNoDataBreakpoints);
    TempDir dir;
    EXPECT_EQ(m_engine.SaveMachine(dir.Path("m.state")), debug_code::kNoMachineState);
    StopEvent stop;
    EXPECT_EQ(m_engine.LoadMachine(dir.Path("m.state"), stop), debug_code::kNoMachineState);
    EXPECT_EQ(m_line.Sent().size(), sent);
    EXPECT_NE(DebugErrorText(debug_code::kNoHistory).find("Simulator"), std::string::npos);
    EXPECT_NE(DebugErrorText(debug_code::kNoMachineState).find("Simulator"), std::string::npos);
}

} // namespace zandrel
