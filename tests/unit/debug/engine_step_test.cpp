#include "debug/debug_result.h"
#include "engine_fixture.h"

namespace zandrel {

namespace {

using Visit = FakeMonitor::Visit;

// 8040 LCALL 8060, 8043-8047 NOP, 8048 SJMP 8048; 8054 ACALL 8060, 8056 NOP; 8060 INC A,
// 8061 RET. A temporary at 8043, 8044 or 8056 covers nothing the program enters.
const std::vector<std::uint8_t> kProgram = [] {
    std::vector<std::uint8_t> p(0x30, 0x00);
    const std::uint8_t call[] = {0x12, 0x80, 0x60};
    std::copy(std::begin(call), std::end(call), p.begin());
    p[0x08] = 0x80;
    p[0x09] = 0xFE;
    p[0x14] = 0x11; // ACALL 8060
    p[0x15] = 0x60;
    p[0x20] = 0x04;
    p[0x21] = 0x22;
    return p;
}();

class StepTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Download(0x8040, kProgram);
    }
    // No patch is left on the board and no temporary in the link's table.
    void ExpectNothingLeftBehind(int userBreakpoints = 0) {
        EXPECT_EQ(m_board.Patches(), userBreakpoints);
        EXPECT_EQ(m_link.GetBreakpointCount(), userBreakpoints);
        EXPECT_EQ(m_engine.TemporaryCount(), 0);
    }
};

TEST_F(StepTest, StepOverRunsACallToTheNextInstructionInThisFrame) {
    struct Case {
        const char* what;
        std::uint16_t start;
        std::vector<Visit> path;
        std::uint16_t stop;
        int continues;
    };
    const Case cases[] = {
        {"LCALL",
         0x8040,
         {{0x8040, 0x50}, {0x8060, 0x52}, {0x8061, 0x52}, {0x8043, 0x50}},
         0x8043,
         1},
        {"ACALL",
         0x8054,
         {{0x8054, 0x50}, {0x8060, 0x52}, {0x8061, 0x52}, {0x8056, 0x50}},
         0x8056,
         1},
        // The call recurses: the inner return reaches 8043 with SP above the start's.
        {"recursion",
         0x8040,
         {{0x8040, 0x50},
          {0x8060, 0x52},
          {0x8040, 0x52},
          {0x8060, 0x54},
          {0x8061, 0x54},
          {0x8043, 0x52},
          {0x8061, 0x52},
          {0x8043, 0x50}},
         0x8043,
         2},
        // An interrupt routine runs the code at 8043 while the call is under way.
        {"interrupt",
         0x8040,
         {{0x8040, 0x50}, {0x8060, 0x52}, {0x8043, 0x54}, {0x8061, 0x52}, {0x8043, 0x50}},
         0x8043,
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_board.SetPath(c.path);
        const int continuesBefore = m_board.Count(0x8F);
        std::optional<StopEvent> stop;
        ASSERT_EQ(m_engine.StepOver(c.start, stop), 1);
        EXPECT_FALSE(stop.has_value());
        EXPECT_TRUE(m_engine.IsRunning());
        const auto event = WaitStop();
        ASSERT_TRUE(event.has_value());
        EXPECT_EQ(event->m_reason, StopReason::kStep);
        EXPECT_EQ(event->m_pc, c.stop);
        EXPECT_EQ(event->m_error, 1);
        EXPECT_EQ(m_board.Count(0x8F) - continuesBefore, c.continues);
        EXPECT_EQ(m_board.Pc(), c.stop);
        ExpectNothingLeftBehind();
    }
    // The image told the opcodes: code was never read over the line.
    EXPECT_EQ(m_board.Count(0xA9), 0);
}

TEST_F(StepTest, StepOverOfAnyOtherInstructionIsOneStep) {
    m_board.SetPath({{0x8043, 0x50}, {0x8044, 0x50}});
    m_line.ClearTrace();
    std::optional<StopEvent> stop;
    ASSERT_EQ(m_engine.StepOver(0x8043, stop), 1);
    ASSERT_TRUE(stop.has_value());
    EXPECT_EQ(stop->m_reason, StopReason::kStep);
    EXPECT_EQ(stop->m_pc, 0x8044);
    EXPECT_FALSE(m_engine.IsRunning());
    EXPECT_EQ(m_line.Trace(), "R R 91 43 80"); // exactly the single step's traffic
}

TEST_F(StepTest, AUserBreakpointReachedFirstEndsTheCommandAndLiftsTheTemporary) {
    PlantUser(0x8061);
    // Step over, step out and run to address alike; the interrupt case hits it at a deeper SP.
    m_board.SetPath({{0x8040, 0x50}, {0x8060, 0x52}, {0x8061, 0x52}, {0x8043, 0x50}});
    std::optional<StopEvent> stop;
    ASSERT_EQ(m_engine.StepOver(0x8040, stop), 1);
    auto event = WaitStop();
    ASSERT_TRUE(event.has_value());
    EXPECT_EQ(event->m_reason, StopReason::kBreakpoint);
    EXPECT_EQ(event->m_pc, 0x8061);
    ExpectNothingLeftBehind(1);

    m_board.SetPath({{0x8040, 0x50}, {0x8060, 0x52}, {0x8061, 0x52}, {0x8044, 0x50}});
    ASSERT_EQ(m_engine.RunToAddress(0x8040, 0x8044, m_ran), 1);
    event = WaitStop();
    ASSERT_TRUE(event.has_value());
    EXPECT_EQ(event->m_reason, StopReason::kBreakpoint);
    ExpectNothingLeftBehind(1);
    EXPECT_EQ(m_engine.Breakpoints().size(), 1u);
}

TEST_F(StepTest, AUserBreakpointOnTheTargetServesAsTheTemporary) {
    PlantUser(0x8043);
    // A deeper arrival is the user's breakpoint and stops; the arrival in the frame is the step.
    m_board.SetPath({{0x8040, 0x50}, {0x8060, 0x52}, {0x8043, 0x54}, {0x8043, 0x50}});
    std::optional<StopEvent> stop;
    ASSERT_EQ(m_engine.StepOver(0x8040, stop), 1);
    auto event = WaitStop();
    ASSERT_TRUE(event.has_value());
    EXPECT_EQ(event->m_reason, StopReason::kBreakpoint);
    EXPECT_EQ(m_board.Count(0x93), 1); // only the user's own planting
    m_board.SetPath({{0x8040, 0x50}, {0x8060, 0x52}, {0x8043, 0x50}});
    ASSERT_EQ(m_engine.StepOver(0x8040, stop), 1);
    event = WaitStop();
    ASSERT_TRUE(event.has_value());
    EXPECT_EQ(event->m_reason, StopReason::kStep);
    ExpectNothingLeftBehind(1);
}

TEST_F(StepTest, StepOutRunsToTheReturnAddressInTheCallersFrame) {
    // In 8060 with SP 52: the return address 8043 sits at 51h (low) and 52h (high).
    m_board.Iram()[0x51] = 0x43;
    m_board.Iram()[0x52] = 0x80;
    m_board.SetPath({{0x8060, 0x52},
                     {0x8040, 0x52},
                     {0x8060, 0x54},
                     {0x8043, 0x52}, // the recursive inner return: deeper, runs on
                     {0x8061, 0x52},
                     {0x8043, 0x50}});
    ASSERT_EQ(m_engine.StepOut(0x8060, m_ran), 1);
    const auto event = WaitStop();
    ASSERT_TRUE(event.has_value());
    EXPECT_EQ(event->m_reason, StopReason::kStep);
    EXPECT_EQ(event->m_pc, 0x8043);
    EXPECT_EQ(m_board.Count(0x8F), 2);
    ExpectNothingLeftBehind();
}

TEST_F(StepTest, RunToAddressStopsAtTheFirstArrivalAtAnyDepth) {
    m_board.SetPath({{0x8040, 0x50}, {0x8060, 0x52}, {0x8061, 0x52}, {0x8043, 0x50}});
    ASSERT_EQ(m_engine.RunToAddress(0x8040, 0x8060, m_ran), 1);
    EXPECT_FALSE(m_ran.has_value());
    const auto event = WaitStop();
    ASSERT_TRUE(event.has_value());
    EXPECT_EQ(event->m_reason, StopReason::kTarget);
    EXPECT_EQ(event->m_pc, 0x8060);
    ExpectNothingLeftBehind();
}

TEST_F(StepTest, PauseDuringAStepOverLiftsTheTemporary) {
    m_board.SetPath({{0x8040, 0x50}, {0x8060, 0x52}}); // never returns
    std::optional<StopEvent> stop;
    ASSERT_EQ(m_engine.StepOver(0x8040, stop), 1);
    EXPECT_EQ(m_engine.OnBreakReport(), std::nullopt);
    EXPECT_EQ(m_board.Patches(), 1);
    StopEvent paused;
    ASSERT_EQ(m_engine.Pause(paused), 1);
    EXPECT_EQ(paused.m_reason, StopReason::kPause);
    EXPECT_EQ(paused.m_pc, 0x8060);
    EXPECT_EQ(paused.m_error, 1);
    ExpectNothingLeftBehind();
}

TEST_F(StepTest, WithAllTwentySlotsTakenATemporaryIsRefusedBeforeAnyTraffic) {
    for (int i = 0; i < 19; ++i) {
        PlantUser(static_cast<std::uint16_t>(0x9000 + 3 * i));
    }
    // 19 planted: the temporary takes the 20th slot.
    m_board.SetPath({{0x8040, 0x50}, {0x8060, 0x52}, {0x8043, 0x50}});
    std::optional<StopEvent> stop;
    ASSERT_EQ(m_engine.StepOver(0x8040, stop), 1);
    ASSERT_TRUE(WaitStop().has_value());
    ExpectNothingLeftBehind(19);

    PlantUser(0x9100);
    m_board.SetPath({{0x8043, 0x50}, {0x8044, 0x50}});
    const int plantings = m_board.Count(0x93);
    EXPECT_EQ(m_engine.StepOver(0x8043, stop), 1); // a NOP: one step needs no slot
    m_board.SetPath({{0x8040, 0x50}, {0x8060, 0x52}, {0x8043, 0x50}});
    EXPECT_EQ(m_engine.StepOver(0x8040, stop), debug_code::kNoFreeSlot);
    EXPECT_EQ(m_engine.RunToAddress(0x8040, 0x8060, m_ran), debug_code::kNoFreeSlot);
    EXPECT_EQ(m_board.Count(0x93), plantings);
    EXPECT_EQ(m_board.Count(0x8F), 1);
    EXPECT_FALSE(m_engine.IsRunning());
    EXPECT_NE(DebugErrorText(debug_code::kNoFreeSlot).find("20"), std::string::npos);
    ExpectNothingLeftBehind(20);
}

TEST_F(StepTest, ATargetInsideAUserBreakpointsBytesIsRefused) {
    PlantUser(0x8042); // its patch covers 8042-8044, where 8043 is
    m_line.ClearTrace();
    std::optional<StopEvent> stop;
    m_board.SetPath({{0x8040, 0x50}});
    EXPECT_EQ(m_engine.StepOver(0x8040, stop), debug_code::kSlotOverlap);
    EXPECT_EQ(m_board.Count(0x8F), 0);
    ExpectNothingLeftBehind(1);
}

TEST_F(StepTest, AFailureInTheMiddleLeavesNoTemporaryBehind) {
    struct Case {
        const char* what;
        std::uint8_t command;
        int nth;
        std::vector<Visit> path;
        bool stops;        // the failure comes after the program ran
        LinkResult result; // of the command, or of the stop's m_error
    };
    const Case cases[] = {
        {"planting", 0x93, 0, {{0x8040, 0x50}}, false, -1},
        {"continue", 0x8F, 0, {{0x8040, 0x50}}, false, -1},
        {"SP at the arrival", 0x9D, 1, {{0x8040, 0x50}, {0x8043, 0x54}, {0x8044, 0x54}}, true, -1},
        {"running on",
         0x8F,
         1,
         {{0x8040, 0x50}, {0x8043, 0x54}, {0x8061, 0x52}, {0x8043, 0x50}},
         true,
         -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_engine.NoteStop(StopReason::kPause, 0x8040); // a fresh stop: SP is read again
        m_board.SetPath(c.path);
        m_board.FailNth(c.command, c.nth);
        std::optional<StopEvent> stop;
        const LinkResult r = m_engine.StepOver(0x8040, stop);
        if (!c.stops) {
            EXPECT_EQ(r, c.result);
            // A continue that went out without its answer may have started the program: it
            // counts as running until the pause finds out, which lifts the temporaries.
            const bool sent = c.command == 0x8F;
            EXPECT_EQ(m_engine.IsRunning(), sent);
            StopEvent paused;
            if (sent) {
                EXPECT_EQ(m_engine.Pause(paused), 1);
            }
        } else {
            ASSERT_EQ(r, 1);
            const auto event = WaitStop();
            ASSERT_TRUE(event.has_value());
            EXPECT_EQ(event->m_error, c.result);
            EXPECT_EQ(event->m_pc, 0x8043);
        }
        ExpectNothingLeftBehind();
    }
}

TEST_F(StepTest, ATemporaryThatCouldNotBeLiftedIsLiftedBeforeTheNextRun) {
    m_board.SetPath({{0x8040, 0x50}, {0x8060, 0x52}, {0x8043, 0x50}});
    std::optional<StopEvent> stop;
    ASSERT_EQ(m_engine.StepOver(0x8040, stop), 1);
    m_board.FailNth(0x95, 0);
    const auto event = WaitStop();
    ASSERT_TRUE(event.has_value());
    EXPECT_EQ(event->m_error, -1);
    EXPECT_EQ(m_engine.TemporaryCount(), 1);
    EXPECT_TRUE(m_engine.Breakpoints().empty()); // never listed as the user's
    m_board.SetPath({{0x8043, 0x50}, {0x8044, 0x50}});
    ASSERT_EQ(m_engine.RunToAddress(0x8043, 0x8044, m_ran), 1);
    EXPECT_EQ(m_board.Patches(), 1); // the old one lifted, the new one planted
    ASSERT_TRUE(WaitStop().has_value());
    ExpectNothingLeftBehind();
}

TEST_F(StepTest, ThePartsContinueAndBreakReportKeepTheirTraffic) {
    PlantUser(0x8043);
    m_board.SetPath({{0x8040, 0x50}, {0x8043, 0x50}});
    m_line.ClearTrace();
    ASSERT_EQ(m_engine.Continue(0x8040), 1);
    const auto event = m_engine.OnBreakReport();
    ASSERT_TRUE(event.has_value());
    EXPECT_EQ(event->m_reason, StopReason::kBreakpoint);
    EXPECT_EQ(event->m_pc, 0x8043);
    EXPECT_EQ(m_line.Trace(), "R T N+ R R 8F 40 80"); // no register read, no lifting
}

} // namespace

} // namespace zandrel
