// Runs made of many single steps (a line step's instructions, a run to a place that may take no
// temporary) go on in slices from the front end's loop; Pause ends them between two steps and
// leaves the program and its breakpoints as they were.
#include "debug/debug_result.h"
#include "engine_fixture.h"

#include <functional>

namespace zandrel {

namespace {

using Visit = FakeMonitor::Visit;

// Counted through the fake board's Count; the difference between two counts is the number of
// instructions the engine stepped in between.
constexpr std::uint8_t kStepCommand = 0x91;

// 8000 LCALL 8044 (line 10, which ends with 8003 SJMP $), line 11 at 8005, which the SJMP at
// 8010 jumps to: a temporary at the return address 8003 would cover it. The routine at 8044
// never returns.
class PausableStepsTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        m_dir.Write("prog.cdb", "L:C$m.c$10$1_0$1:8000\n"
                                "L:C$m.c$11$1_0$1:8005\n");
        // The image covers 8000 to 805F and is NOPs apart from the bytes set below. A patch at
        // 805A, which a later test plants, still fits with its three bytes 805A to 805C.
        std::vector<std::uint8_t> code(0x60, 0x00);
        code[0] = 0x12;
        code[1] = 0x80;
        code[2] = 0x44;
        code[3] = 0x80; // SJMP $
        code[4] = 0xFE;
        // F3 is -13, and 8012 - 13 = 8005. A three-byte patch at 8003 would reach over 8003, 8004
        // and 8005, so this jump would land inside it; that is what forces the engine to go by
        // single steps.
        code[0x10] = 0x80; // SJMP 8005
        code[0x11] = 0xF3;
        Download(0x8000, code);
        ASSERT_TRUE(m_engine.Source().HasLines());
        // This breakpoint stays planted through the tests, so a patch count of 1 means that
        // nothing else was left on the board.
        PlantUser(0x8020); // off every path
    }
};

// Runs four ways of starting such steps, pausing after 0, 1 and 5 further slices. None of the
// paths reaches its step's end, so only Pause can finish the run.
TEST_F(PausableStepsTest, PauseEndsTheStepsAfterAnySliceAndLeavesNothingPlanted) {
    struct Case {
        const char* what;
        std::vector<Visit> path;
        std::function<DebugResult(CDebugEngine&, std::optional<StopEvent>&)> start;
        std::uint16_t at; // where the program stands once the steps go on
    };
    // A visit is a program counter and the SP there. The LCALL pushes a two-byte return address,
    // so SP goes from 07 to 09 in the routine. Once the path is used up the board stays at its
    // last visit, so SP never comes back to 07 and the call never counts as returned.
    const std::vector<Visit> intoTheRoutine = {{0x8000, 0x07}, {0x8044, 0x09}, {0x8045, 0x09}};
    const Case cases[] = {
        {"a line step's own instructions (a loop on its line)",
         {{0x8003, 0x07}},
         [](CDebugEngine& e, std::optional<StopEvent>& s) {
             return e.LineStep(CLineStepper::Kind::Over, 0x8003, s);
         },
         0x8003},
        {"a line step over a call by single steps", intoTheRoutine,
         [](CDebugEngine& e, std::optional<StopEvent>& s) {
             return e.LineStep(CLineStepper::Kind::Over, 0x8000, s);
         },
         0x8045},
        {"step over", intoTheRoutine,
         [](CDebugEngine& e, std::optional<StopEvent>& s) { return e.StepOver(0x8000, s); },
         0x8045},
        {"run to cursor", intoTheRoutine,
         [](CDebugEngine& e, std::optional<StopEvent>& s) {
             // The target 8003 is the address that cannot take a temporary, so the run to the
             // cursor has to be made of steps as well.
             return e.RunToAddress(0x8000, 0x8003, s);
         },
         0x8045},
    };
    for (const Case& c : cases) {
        for (const int slices : {0, 1, 5}) {
            SCOPED_TRACE(std::string(c.what) + ", after " + std::to_string(slices) + " slices");
            m_engine.NoteStop(StopReason::kPause, c.path.front().m_pc); // a fresh stop
            m_board.SetPath(c.path);
            // Taken with the patch at 8020 already in place. The comparison after the pause
            // therefore asks that this patch is still there, as well as that the other bytes are
            // unchanged.
            const std::vector<std::uint8_t> codeBefore(m_board.Code().begin() + 0x8000,
                                                       m_board.Code().begin() + 0x8060);
            const int stepsBefore = m_board.Count(kStepCommand);
            std::optional<StopEvent> stop;
            // A result of 1 with an empty stop means that the step was accepted and is still going
            // on; a stop would be filled in here if it had already ended.
            ASSERT_EQ(c.start(m_engine, stop).Code(), 1);
            ASSERT_FALSE(stop.has_value());
            EXPECT_TRUE(m_engine.IsStepping());
            EXPECT_TRUE(m_engine.IsRunning()) << "the front ends treat it as a run";
            // Stands in for the front end's loop: a call of OnBreakReport makes one slice, at
            // least one step so that the run gets on, and at most kStepsPerSlice so that the loop
            // gets its turn again.
            for (int i = 0; i < slices; ++i) {
                const int before = m_board.Count(kStepCommand);
                ASSERT_FALSE(m_engine.OnBreakReport().has_value());
                const int made = m_board.Count(kStepCommand) - before;
                EXPECT_GE(made, 1);
                EXPECT_LE(made, CDebugEngine::kStepsPerSlice);
            }
            // With slices at 0 this bounds the start alone, at two slices' worth of steps.
            EXPECT_LT(m_board.Count(kStepCommand) - stepsBefore,
                      (slices + 2) * CDebugEngine::kStepsPerSlice + 1);
            // The step commands sent so far have been answered, so Pause only has to end the
            // engine's own state. A byte sent here would mean that it tried to interrupt a program
            // that is not running.
            const int sentBefore = m_board.SentBytes();
            StopEvent paused;
            ASSERT_EQ(m_engine.Pause(paused), 1);
            EXPECT_EQ(m_board.SentBytes(), sentBefore) << "the program stands between two steps";
            EXPECT_EQ(paused.m_reason, StopReason::kPause);
            EXPECT_EQ(paused.m_pc, c.at);
            EXPECT_EQ(paused.m_error, 1);
            EXPECT_FALSE(m_engine.StopMetBreakpoint());
            EXPECT_FALSE(m_engine.IsStepping());
            EXPECT_FALSE(m_engine.IsRunning());
            EXPECT_FALSE(m_engine.LineStepActive());
            EXPECT_EQ(m_engine.Pc(), c.at);
            // The user's breakpoint alone, and the program's bytes as they were.
            EXPECT_EQ(m_board.Patches(), 1);
            // The link and the engine are asked as well as the board, since a temporary forgotten
            // by just one of them would leave their records apart.
            EXPECT_EQ(m_link.GetBreakpointCount(), 1);
            EXPECT_EQ(m_engine.TemporaryCount(), 0);
            ASSERT_EQ(m_engine.Breakpoints().size(), 1U);
            EXPECT_EQ(m_engine.Breakpoints()[0].m_address, 0x8020);
            EXPECT_TRUE(
                std::equal(codeBefore.begin(), codeBefore.end(), m_board.Code().begin() + 0x8000));
            // Nothing goes on after it.
            const int stepsAtPause = m_board.Count(kStepCommand);
            // The loop may well call once more after the pause. If the stepping state were still
            // set, this call would move the program on behind the user's back.
            EXPECT_FALSE(m_engine.OnBreakReport().has_value());
            EXPECT_EQ(m_board.Count(kStepCommand), stepsAtPause);
        }
    }
    // And the session goes on as after any stop.
    StopEvent step;
    // 8045 is where the last case of the table leaves the program; a new last case that ends
    // elsewhere needs another address here.
    EXPECT_EQ(m_engine.StepInstruction(0x8045, step), 1);
}

// Both paths stay at their last visit for good, so the steps can end only at the engine's limit.
// The step counts come from the constants but the notes spell the numbers out, so a changed limit
// has to be followed up in the texts.
TEST_F(PausableStepsTest, StepsLeftAloneEndAtTheirLimitSliceBySlice) {
    struct Case {
        const char* what;
        std::vector<Visit> path;
        std::function<DebugResult(CDebugEngine&, std::optional<StopEvent>&)> start;
        int steps;
        const char* note;
    };
    const Case cases[] = {
        {"line step",
         {{0x8003, 0x07}},
         [](CDebugEngine& e, std::optional<StopEvent>& s) {
             return e.LineStep(CLineStepper::Kind::Into, 0x8003, s);
         },
         CLineStepper::kMaxSteps,
         "Zeilenschritt nach 20000 Befehlen angehalten."},
        {"step over",
         {{0x8000, 0x07}, {0x8044, 0x09}},
         [](CDebugEngine& e, std::optional<StopEvent>& s) { return e.StepOver(0x8000, s); },
         CDebugEngine::kMaxFallbackSteps,
         "Ziel nach 2000 Einzelschritten nicht erreicht: angehalten."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_engine.NoteStop(StopReason::kPause, c.path.front().m_pc);
        m_board.SetPath(c.path);
        const int before = m_board.Count(kStepCommand);
        std::optional<StopEvent> stop;
        ASSERT_EQ(c.start(m_engine, stop).Code(), 1);
        // Starts at 1 because the start command makes the first steps itself.
        int calls = 1;
        while (!stop && m_engine.IsStepping()) {
            stop = m_engine.OnBreakReport();
            ++calls;
        }
        ASSERT_TRUE(stop.has_value());
        EXPECT_EQ(m_board.Count(kStepCommand) - before, c.steps);
        // Shows that the steps were really cut up: if a slice were 50 steps, 2000 steps would need
        // at least 40 calls, the start included. Fewer calls would mean that some slice ran too
        // long.
        EXPECT_GE(calls, c.steps / CDebugEngine::kStepsPerSlice);
        EXPECT_EQ(stop->m_note, c.note);
        // Reaching the limit is reported as the end of a step; only the note tells it from an
        // arrival.
        EXPECT_EQ(stop->m_reason, StopReason::kStep);
        EXPECT_FALSE(m_engine.IsRunning());
        EXPECT_EQ(m_board.Patches(), 1);
    }
}

TEST_F(PausableStepsTest, AStepThatArrivesInTheFirstSliceStopsAtOnce) {
    // The routine returns after three steps: the first slice ends the step.
    m_board.SetPath({{0x8000, 0x07}, {0x8044, 0x09}, {0x8045, 0x09}, {0x8003, 0x07}});
    std::optional<StopEvent> stop;
    // The stop comes back through the argument of the start itself, so a caller has to look there
    // before waiting for OnBreakReport. SP is back at 07 at 8003, which marks the return.
    ASSERT_EQ(m_engine.StepOver(0x8000, stop), 1);
    ASSERT_TRUE(stop.has_value());
    EXPECT_EQ(stop->m_pc, 0x8003);
    EXPECT_EQ(stop->m_step, StepKind::kOver);
    EXPECT_FALSE(m_engine.IsStepping());
    EXPECT_FALSE(m_engine.IsRunning());
}

// Makes the same step twice, with the breakpoint changed after the first slice and then with it
// changed before the start, and compares where, why and after how many steps the two end.
TEST_F(PausableStepsTest, BreakpointsChangedBetweenTwoSlicesActAsIfSetBeforeTheStep) {
    // The routine runs 30 instructions from 8044 and returns to 8003; line 11 follows at 8005.
    std::vector<Visit> path = {{0x8000, 0x07}};
    // The first step arrives at 8044, so 805A is reached by step 23 and 8003 by step 31. The steps
    // made by the start must end before step 23, or the change would come too late to matter.
    for (std::uint16_t a = 0x8044; a < 0x8044 + 30; ++a) {
        path.push_back({a, 0x09});
    }
    path.push_back({0x8003, 0x07});
    path.push_back({0x8005, 0x07});
    using Start = std::function<DebugResult(CDebugEngine&, std::optional<StopEvent>&)>;
    const Start stepOver = [](CDebugEngine& e, std::optional<StopEvent>& s) {
        return e.StepOver(0x8000, s);
    };
    const Start lineOver = [](CDebugEngine& e, std::optional<StopEvent>& s) {
        return e.LineStep(CLineStepper::Kind::Over, 0x8000, s);
    };
    struct Case {
        const char* what;
        Start start;
        std::optional<std::uint16_t> planted; // before the step
        bool remove;                          // the change lifts it, else plants at address
        std::uint16_t address;
        std::uint16_t stopPc;
        StopReason reason;
        bool reference; // planted before, the step runs for real: no reference by steps
    };
    // clang-format off
    const Case cases[] = {
        {"set on the step's way", stepOver, {}, false, 0x805A, 0x805A, StopReason::kBreakpoint, true},
        {"cleared on the step's way", stepOver, 0x805A, true, 0x805A, 0x8003, StopReason::kStep, true},
        {"set at the step's target", stepOver, {}, false, 0x8003, 0x8003, StopReason::kStep, false},
        {"set off the way", stepOver, {}, false, 0x8030, 0x8003, StopReason::kStep, true},
        {"set on a line step's way through a call", lineOver, {}, false, 0x805A, 0x805A,
         StopReason::kBreakpoint, true},
        {"cleared on a line step's way through a call", lineOver, 0x805A, true, 0x805A, 0x8003,
         StopReason::kStep, true},
    };
    // clang-format on
    struct Outcome {
        std::uint16_t pc;
        StopReason reason;
        StepKind step;
        int steps;
        bool planted;
    };
    // Makes one run of a case and returns how it ended. Both kinds of run begin from the same
    // stop, path and breakpoints, so their outcomes can be compared directly.
    const auto run = [&](const Case& c, bool changeDuring) {
        m_engine.NoteStop(StopReason::kPause, 0x8000);
        m_board.SetPath(path);
        // Lifts what an earlier run left behind. The list has to hold the addresses that the cases
        // plant; one missing here would carry over into the next run.
        for (const std::uint16_t a :
             {std::uint16_t{0x805A}, std::uint16_t{0x8003}, std::uint16_t{0x8030}}) {
            if (m_engine.HasBreakpoint(a)) {
                EXPECT_EQ(m_engine.RemoveBreakpoint(a), 1);
            }
        }
        if (c.planted) {
            PlantUser(*c.planted);
        }
        // Done before the start for the reference run, or between two slices while the step is
        // going on.
        const auto change = [&] {
            const DebugResult r =
                c.remove ? m_engine.RemoveBreakpoint(c.address) : m_engine.AddBreakpoint(c.address);
            EXPECT_GE(r.Code(), 0);
        };
        if (!changeDuring) {
            change();
        }
        const int before = m_board.Count(kStepCommand);
        std::optional<StopEvent> stop;
        EXPECT_EQ(c.start(m_engine, stop).Code(), 1);
        // The step must still be under way here, otherwise the change below would not fall between
        // two slices.
        EXPECT_FALSE(stop.has_value());
        EXPECT_TRUE(m_engine.IsStepping());
        if (changeDuring) {
            change();
            EXPECT_TRUE(m_engine.IsStepping()) << "the step goes on as a step";
            EXPECT_TRUE(m_engine.IsRunning());
        }
        while (!stop && m_engine.IsStepping()) {
            stop = m_engine.OnBreakReport();
        }
        EXPECT_TRUE(stop.has_value());
        // Without a stop the outcome is all defaults, and its address 0 fails the comparison with
        // the expected one instead of reading an empty optional.
        return stop ? Outcome{stop->m_pc, stop->m_reason, stop->m_step,
                              m_board.Count(kStepCommand) - before,
                              m_engine.HasBreakpoint(c.address)}
                    : Outcome{};
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Outcome during = run(c, true);
        EXPECT_EQ(during.pc, c.stopPc);
        EXPECT_EQ(during.reason, c.reason);
        if (c.reference) {
            const Outcome reference = run(c, false);
            EXPECT_EQ(reference.pc, c.stopPc);
            EXPECT_EQ(reference.reason, c.reason);
            EXPECT_EQ(during.step, reference.step);
            EXPECT_EQ(during.steps, reference.steps) << "as many steps as with the change before";
        } else {
            // This is the breakpoint set at 8003, the step's own target: the arrival there still
            // counts as the step over ending, not as a breakpoint met.
            EXPECT_EQ(during.step, StepKind::kOver);
        }
        // A breakpoint set during the step outlasts it, and one lifted during the step must not be
        // put back when the step ends.
        EXPECT_EQ(during.planted, !c.remove);
        EXPECT_FALSE(m_engine.IsRunning());
        EXPECT_EQ(m_engine.TemporaryCount(), 0);
        // The program's bytes carry exactly the user's patches.
        EXPECT_EQ(m_board.Patches(), static_cast<int>(m_engine.Breakpoints().size()));
    }
}

} // namespace

} // namespace zandrel
