// Step over, step out and run to cursor where a temporary's patch would cover code the program
// enters: the engine gets there by single steps and never patches the program.
#include "debug/debug_result.h"
#include "engine_fixture.h"

namespace zandrel {

namespace {

using Visit = FakeMonitor::Visit;

// 8040 LCALL 8044, 8043 RET, 8044 INC A, 8045 INC A, 8046 RET: a patch at 8043 would cover the
// start of the routine the call enters.
const std::vector<std::uint8_t> kProgram = {0x12, 0x80, 0x44, 0x22, 0x04, 0x04, 0x22};
// Each visit pairs a pc with the stack pointer there. LCALL pushes two bytes, so 50h becomes 52h
// inside the routine, and the RET at 8046h brings it back to 50h. Five visits are four moves,
// hence the four steps of the cases that start at 8040h.
const std::vector<Visit> kThroughTheCall = {
    {0x8040, 0x50}, {0x8044, 0x52}, {0x8045, 0x52}, {0x8046, 0x52}, {0x8043, 0x50}};

class UnsafeTemporaryTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Download(0x8040, kProgram);
        // The return address of the call at 8040 on the stack, for the step out.
        m_board.Iram()[0x51] = 0x43;
        // LCALL pushes the low byte first, so 43h belongs at 51h and 80h at 52h. With the stack
        // pointer at 52h, a step out from 8044h finds 8043h as its return address.
        m_board.Iram()[0x52] = 0x80;
    }
};

// Three commands aim at the same address, 8043h, and differ in where they start and in what the
// stop reports.
TEST_F(UnsafeTemporaryTest, EachRunToAPlaceGetsThereBySingleStepsWithoutAPatch) {
    struct Case {
        const char* what;
        std::function<LinkResult(CDebugEngine&, std::optional<StopEvent>&)> command;
        std::vector<Visit> path;
        StopReason reason;
        StepKind step;
        // One less than the visits in path, because the first visit is where the program already
        // stands: step out has four visits and takes three steps.
        int steps;
    };
    const Case cases[] = {
        {"step over",
         [](CDebugEngine& e, std::optional<StopEvent>& s) { return e.StepOver(0x8040, s); },
         kThroughTheCall, StopReason::kStep, StepKind::kOver, 4},
        {"step out",
         [](CDebugEngine& e, std::optional<StopEvent>& s) { return e.StepOut(0x8044, s); },
         {{0x8044, 0x52}, {0x8045, 0x52}, {0x8046, 0x52}, {0x8043, 0x50}},
         StopReason::kStep,
         StepKind::kOut,
         3},
        {"run to cursor",
         [](CDebugEngine& e, std::optional<StopEvent>& s) {
             return e.RunToAddress(0x8040, 0x8043, s);
         },
         kThroughTheCall, StopReason::kTarget, StepKind::kInstruction, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_engine.NoteStop(StopReason::kPause, c.path.front().m_pc); // a fresh stop
        m_board.SetPath(c.path);
        // The board's counts run on over all rows, so the steps are compared as a difference. The
        // 0x93 count below is compared whole, because it has to stay 0 from the first row to the
        // last.
        const int before = m_board.Count(0x91);
        std::optional<StopEvent> stop;
        ASSERT_EQ(c.command(m_engine, stop), 1);
        ASSERT_TRUE(stop.has_value());
        EXPECT_EQ(stop->m_pc, 0x8043);
        EXPECT_EQ(stop->m_reason, c.reason);
        EXPECT_EQ(stop->m_step, c.step);
        EXPECT_TRUE(stop->m_note.empty());
        EXPECT_FALSE(m_engine.IsRunning());
        EXPECT_EQ(m_engine.Pc(), 0x8043);
        EXPECT_EQ(m_board.Count(0x91) - before, c.steps);
        EXPECT_EQ(m_board.Count(0x93), 0) << "no patch planted";
        // 8044h still holds the INC A that a patch at 8043h would have overwritten.
        EXPECT_EQ(m_board.Code()[0x8044], 0x04);
    }
}

TEST_F(UnsafeTemporaryTest, AUserBreakpointOnTheWayOrTheStepLimitEndsTheSteps) {
    PlantUser(0x8046);
    m_board.SetPath(kThroughTheCall);
    std::optional<StopEvent> stop;
    ASSERT_EQ(m_engine.StepOver(0x8040, stop), 1);
    ASSERT_TRUE(stop.has_value());
    EXPECT_EQ(stop->m_reason, StopReason::kBreakpoint);
    EXPECT_EQ(stop->m_pc, 0x8046);
    ASSERT_EQ(m_engine.RemoveBreakpoint(0x8046), 1);

    // The routine never returns: the steps end at their limit, with a note, stopped.
    m_board.SetPath({{0x8040, 0x50}, {0x8044, 0x52}});
    const int before = m_board.Count(0x91);
    // stop still holds the breakpoint's event here, so the next check also shows that StepOver
    // empties it while steps remain to be done.
    ASSERT_EQ(m_engine.StepOver(0x8040, stop), 1);
    ASSERT_FALSE(stop.has_value()) << "so many steps go on from the front end's loop";
    stop = FinishSteps();
    ASSERT_TRUE(stop.has_value());
    // The limit covers the steps made inside StepOver and those made by FinishSteps together,
    // since before was read ahead of both.
    EXPECT_EQ(m_board.Count(0x91) - before, CDebugEngine::kMaxFallbackSteps);
    EXPECT_EQ(stop->m_pc, 0x8044);
    EXPECT_NE(stop->m_note.find("nicht erreicht"), std::string::npos) << stop->m_note;
    EXPECT_FALSE(m_engine.IsRunning());
    EXPECT_EQ(m_board.Count(0x93), 1) << "only the user breakpoint was ever planted";
}

// A false condition or a log text lets the steps go on to 8043h, while a true condition or a
// matching hit count ends them at 8046h.
TEST_F(UnsafeTemporaryTest, ABreakpointOnTheWayIsDecidedByItsConditionsAsInARun) {
    PlantUser(0x8046);
    struct Case {
        const char* condition;
        const char* hit;
        const char* log;
        StopReason reason;
        std::uint16_t pc;
        std::vector<std::string> notes;
    };
    const Case cases[] = {
        {"0", "", "", StopReason::kStep, 0x8043, {}},
        {"", "", "bei 8046", StopReason::kStep, 0x8043, {"bei 8046"}},
        {"", "== 1", "", StopReason::kBreakpoint, 0x8046, {}},
        {"2 > 1", "", "", StopReason::kBreakpoint, 0x8046, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.condition) + c.hit + c.log);
        // Each row sets all three texts anew on the one breakpoint, so nothing of the row before
        // remains. The two earlier arrivals at 8046h do not count against "== 1" in the third row.
        ASSERT_EQ(m_engine.SetBreakpointCondition(0x8046, c.condition, c.hit, c.log), "");
        m_engine.NoteStop(StopReason::kPause, 0x8040);
        m_board.SetPath(kThroughTheCall);
        std::optional<StopEvent> stop;
        ASSERT_EQ(m_engine.StepOver(0x8040, stop), 1);
        ASSERT_TRUE(stop.has_value());
        EXPECT_EQ(stop->m_reason, c.reason);
        EXPECT_EQ(stop->m_pc, c.pc);
        // Taking the notes also empties them: the row after the one with the log text expects
        // none.
        EXPECT_EQ(m_engine.TakeBreakpointNotes(), c.notes);
    }
}

// 8046h comes first in the list, so planting in list order and giving up at 8043h would leave a
// patch behind. After the refusal there may be no patch, no temporary and no running program.
TEST_F(UnsafeTemporaryTest, ARunToManyPlacesRefusesAnUnsafeOneAndPlantsNothing) {
    const std::uint16_t targets[] = {0x8046, 0x8043};
    EXPECT_EQ(m_engine.RunUntil(0x8040, targets, std::nullopt, StopReason::kTarget),
              debug_code::kUnsafeTarget);
    EXPECT_EQ(m_board.Patches(), 0);
    EXPECT_EQ(m_engine.TemporaryCount(), 0);
    EXPECT_FALSE(m_engine.IsRunning());
}

} // namespace

} // namespace zandrel
