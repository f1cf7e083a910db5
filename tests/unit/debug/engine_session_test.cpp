// Conditions on breakpoints, and the breakpoints of a remembered session, on the fake monitor.
#include "debug/debug_result.h"
#include "engine_fixture.h"

namespace zandrel {

namespace {

// The program's route comes from the board's path, not from the image, which is all zero bytes and
// would run straight through. Each pair in the path is an address and the SP on arrival there.
class ConditionTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // 80h bytes cover 8000h-807Fh, so every address the tests below plant at lies inside the
        // image.
        Download(0x8000, std::vector<std::uint8_t>(0x80, 0x00));
        // Lets a function breakpoint find its address by name: add_entry gives 8054h.
        m_engine.Symbols().Add({"add_entry", 0x8054, SymbolKind::kCode, ""});
        // A loop that passes 8010h three times, then ends at 8030h (one instruction after a
        // breakpoint is run as the step off it, so 8020h comes between).
        m_board.SetPath({{0x8000, 0x50},
                         {0x8010, 0x50},
                         {0x8020, 0x50},
                         {0x8010, 0x50},
                         {0x8020, 0x50},
                         {0x8010, 0x50},
                         {0x8020, 0x50},
                         {0x8030, 0x50}});
    }

    // Sets only the address and the hit condition. The result also serves as an expected value
    // under ==, so the other fields must keep their defaults.
    SessionBreakpoint At(std::uint16_t address, const char* hit = "") {
        SessionBreakpoint b;
        b.m_address = address;
        b.m_hitCondition = hit;
        return b;
    }
};

TEST_F(ConditionTest, AHitCountRunsOnUntilItsArrival) {
    PlantUser(0x8010);
    PlantUser(0x8030);
    // The texts are condition, hit condition and log message. An empty return means accepted, any
    // other is the refusal.
    ASSERT_EQ(m_engine.SetBreakpointCondition(0x8010, "", "== 3", ""), "");
    // Taken after the planting, so that the difference below counts only this run's continue
    // commands (8Fh).
    const int continues = m_board.Count(0x8F);
    ASSERT_EQ(m_engine.Continue(0x8000), 1);
    const auto stop = WaitStop();
    ASSERT_TRUE(stop.has_value());
    EXPECT_EQ(stop->m_pc, 0x8010);
    EXPECT_EQ(stop->m_reason, StopReason::kBreakpoint);
    EXPECT_EQ(m_board.Count(0x8F) - continues, 3); // the start and two arrivals run on
    // The arrival that stops is counted too: 1 and 2 run on, 3 meets "== 3".
    EXPECT_EQ(m_engine.BreakpointConditionAt(0x8010)->Hits(), 3);
    EXPECT_FALSE(m_engine.IsRunning());
}

TEST_F(ConditionTest, ALogpointNotesEachArrivalAndNeverStops) {
    PlantUser(0x8010);
    // Without a condition, so this one ends the run; the logpoint at 8010h yields no stop to wait
    // for.
    PlantUser(0x8030);
    ASSERT_EQ(m_engine.SetBreakpointCondition(0x8010, "", "", "vorbei"), "");
    ASSERT_EQ(m_engine.Continue(0x8000), 1);
    const auto stop = WaitStop();
    ASSERT_TRUE(stop.has_value());
    EXPECT_EQ(stop->m_pc, 0x8030);
    EXPECT_EQ(m_engine.TakeBreakpointNotes(),
              (std::vector<std::string>{"vorbei", "vorbei", "vorbei"}));
    // Taking the notes empties the list, so each note is handed out once.
    EXPECT_TRUE(m_engine.TakeBreakpointNotes().empty());
}

TEST_F(ConditionTest, ARefusedTextChangesNothingAndAConditionGoesWithItsBreakpoint) {
    PlantUser(0x8010);
    ASSERT_EQ(m_engine.SetBreakpointCondition(0x8010, "", "2", ""), "");
    // Not a number, so the call returns a message and the earlier "2" stays in force.
    EXPECT_NE(m_engine.SetBreakpointCondition(0x8010, "", "fünf", ""), "");
    ASSERT_NE(m_engine.BreakpointConditionAt(0x8010), nullptr);
    EXPECT_EQ(m_engine.BreakpointConditionAt(0x8010)->HitCondition(), "2");
    ASSERT_EQ(m_engine.RemoveBreakpoint(0x8010), 1);
    EXPECT_EQ(m_engine.BreakpointConditionAt(0x8010), nullptr);
    PlantUser(0x8010);
    EXPECT_EQ(m_engine.BreakpointConditionAt(0x8010), nullptr); // a new one starts plain
    ASSERT_EQ(m_engine.SetBreakpointCondition(0x8010, "", "2", ""), "");
    // Three empty texts take the condition away altogether: the lookup gives null again, not an
    // empty condition.
    ASSERT_EQ(m_engine.SetBreakpointCondition(0x8010, "", "", ""), "");
    EXPECT_EQ(m_engine.BreakpointConditionAt(0x8010), nullptr);
}

TEST_F(ConditionTest, ARestoredSessionIsPlantedWithTheDownloadAndSaysWhatItCouldNot) {
    SessionBreakpoint function;
    function.m_kind = SessionBreakpoint::Kind::kFunction;
    function.m_function = "add_entry";
    function.m_logMessage = "drin";
    // Differs from the first only in its name, which no symbol carries, so the missing name alone
    // causes the refusal.
    SessionBreakpoint gone = function;
    gone.m_function = "weg";
    // The order matters: 8010h is planted first and its patch takes 8010h-8012h, so 8011h is the
    // one refused as too close. The notes come in this order as well.
    const std::vector<SessionBreakpoint> session = {At(0x8010, "3"), function, gone, At(0x8011)};
    m_engine.RestoreBreakpoints(session);
    EXPECT_TRUE(m_engine.Breakpoints().empty()); // nothing is planted before the download
    EXPECT_EQ(m_board.Count(0x93), 0);
    EXPECT_EQ(m_engine.SessionBreakpoints(), session); // and nothing is lost meanwhile

    ASSERT_GT(m_engine.Download(m_dir.Path("prog.hex"), nullptr), 0);
    const auto planted = m_engine.Breakpoints();
    ASSERT_EQ(planted.size(), 2u);
    EXPECT_EQ(planted[0].m_address, 0x8010);
    EXPECT_EQ(planted[1].m_address, 0x8054);
    EXPECT_EQ(m_engine.BreakpointConditionAt(0x8010)->HitCondition(), "3");
    EXPECT_EQ(m_engine.BreakpointConditionAt(0x8054)->LogMessage(), "drin");
    // Refusals from the restore arrive by the same list as logpoint messages.
    const std::vector<std::string> notes = m_engine.TakeBreakpointNotes();
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_EQ(notes[0], "Breakpoint weg nicht gesetzt: nicht im Programm");
    EXPECT_EQ(notes[1], "Breakpoint 8011 nicht gesetzt: " + DebugErrorText(debug_code::kTooClose));
    // What stands now is what a session keeps: the routine's breakpoint by its name.
    const std::vector<SessionBreakpoint> kept = m_engine.SessionBreakpoints();
    // Four entries went in; the two that could not be planted are dropped from the session.
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[0], At(0x8010, "3"));
    EXPECT_EQ(kept[1], function);
}

TEST_F(ConditionTest, ANewProgramStartsWithoutConditionsOrWaitingBreakpoints) {
    PlantUser(0x8010);
    // Set first, so that the null after loading shows the condition was dropped.
    ASSERT_EQ(m_engine.SetBreakpointCondition(0x8010, "", "3", ""), "");
    m_engine.RestoreBreakpoints({At(0x8040)});
    ASSERT_TRUE(m_engine.LoadProgram(m_dir.Path("prog.hex")));
    EXPECT_EQ(m_engine.BreakpointConditionAt(0x8010), nullptr);
    // Whatever is still held of the planted 8010h and the waiting 8040h goes here, leaving nothing
    // to remember.
    m_engine.ForgetBreakpoints();
    EXPECT_TRUE(m_engine.SessionBreakpoints().empty());
}

TEST_F(EngineTest, AStepIntoATimersRoutineIsToldOnceItEntersIt) {
    // The timer's routine at 8040h-804Fh, as the debug file beside the program says.
    m_dir.Write("prog.cdb", "M:prog\n"
                            "F:G$tick$0_0$0({2}DF,SV:S),C,0,0,1,1,0\n"
                            "L:G$tick$0$0:8040\n"
                            "L:XG$tick$0$0:804F\n");
    // The debug file has to be written before this, so that the routine's range is known when the
    // stepping starts.
    Download(0x8000, std::vector<std::uint8_t>(0x80, 0x00));
    // SP rises from 50h to 52h for the return address pushed on entry, and is back at 50h at
    // 8002h, outside the routine.
    m_board.SetPath({{0x8000, 0x50}, {0x8040, 0x52}, {0x8041, 0x52}, {0x8002, 0x50}});
    // The name comes only with the step that crosses into the range: 8040h gives "tick", 8041h is
    // still inside and gives nothing.
    const char* expected[] = {"tick", "", ""}; // entered, inside, left
    std::uint16_t pc = 0x8000;
    for (const char* routine : expected) {
        StopEvent stop;
        ASSERT_EQ(m_engine.StepInstruction(pc, stop), 1);
        // The next step starts where this one stopped, which keeps it in line with the path.
        pc = stop.m_pc;
        EXPECT_EQ(m_engine.EnteredInterruptRoutine(), routine) << std::hex << pc;
    }
}

} // namespace

} // namespace zandrel
