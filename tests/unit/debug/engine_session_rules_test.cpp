// Rules of the session that every front end gets from the engine: the 3-byte clearance of
// every way of planting, the state a lost board leaves, and a board reset after a start
// without debugging.

#include "debug/debug_result.h"
#include "engine_fixture.h"
#include "logic/breakpoint_list_edit.h"

#include <algorithm>
#include <functional>

namespace zandrel {

namespace {

class SessionRulesTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // Lines 10, 11 and 12 of m.c start at 8010h, 8012h and 8015h.
        m_dir.Write("prog.cdb", "L:C$m.c$10$1_0$1:8010\n"
                                "L:C$m.c$11$1_0$1:8012\n"
                                "L:C$m.c$12$1_0$1:8015\n");
        std::vector<std::uint8_t> code(0x40, 0x00);
        code[0] = 0x12; // LCALL 8030h
        code[1] = 0x80;
        code[2] = 0x30;
        Download(0x8000, code);
        m_board.SetPath({{0x8000, 0x07}});
        ASSERT_TRUE(m_engine.Source().HasLines());
    }
};

TEST_F(SessionRulesTest, EveryWayOfPlantingRefusesWithinThreeBytesOfABreakpoint) {
    struct Way {
        const char* name;
        std::function<LinkResult(CDebugEngine&, std::uint16_t)> plant;
        LinkResult refusal;
    };
    const Way ways[] = {
        {"address (disassembly, adapter)",
         [](CDebugEngine& e, std::uint16_t a) { return e.AddBreakpoint(a); },
         debug_code::kTooClose},
        {"toggle", [](CDebugEngine& e, std::uint16_t a) { return e.ToggleBreakpoint(a); },
         debug_code::kTooClose},
        {"the set of a request",
         [](CDebugEngine& e, std::uint16_t a) {
             const std::uint16_t set[] = {0x8010, a};
             return e.SetBreakpoints(set);
         },
         debug_code::kTooClose},
        {"the dialog's list",
         [](CDebugEngine& e, std::uint16_t a) {
             const std::uint16_t list[] = {0x8010, a};
             return e.ReplaceBreakpoints(list);
         },
         debug_code::kTooClose},
        {"source margin",
         [](CDebugEngine& e, std::uint16_t a) {
             const int line = a == 0x8012 ? 11 : 12;
             return e.ToggleLineBreakpoint("m.c", line);
         },
         debug_code::kTooClose},
        {"temporary (run to cursor, step over)",
         [](CDebugEngine& e, std::uint16_t a) {
             std::optional<StopEvent> ran;
             const LinkResult r = e.RunToAddress(0x8000, a, ran);
             if (r > 0) {
                 StopEvent stop;
                 e.Pause(stop);
             }
             return r;
         },
         debug_code::kSlotOverlap},
    };
    for (const Way& w : ways) {
        SCOPED_TRACE(w.name);
        ASSERT_EQ(m_engine.SetBreakpoints({}), 1);
        PlantUser(0x8010);
        // Line 11 starts 2 bytes after the breakpoint: the patches would share a byte.
        EXPECT_EQ(w.plant(m_engine, 0x8012), w.refusal);
        EXPECT_EQ(m_board.Patches(), 1);
        EXPECT_EQ(m_engine.TemporaryCount(), 0);
        // Line 12, 5 bytes on, is clear.
        EXPECT_GE(w.plant(m_engine, 0x8015), 0);
    }
    // The dialog refuses the same pair as it is typed.
    BreakpointAddressList list(kMaxBreakpointAddresses + 1, kBreakpointListEnd);
    std::uint16_t address = 0;
    ASSERT_EQ(AddBreakpointAddress(list, "8010", address), BreakpointAddResult::kAdded);
    EXPECT_EQ(AddBreakpointAddress(list, "8012", address), BreakpointAddResult::kTooClose);
    EXPECT_EQ(AddBreakpointAddress(list, "8013", address), BreakpointAddResult::kAdded);
}

TEST_F(SessionRulesTest, ALostBoardLeavesTheSessionAsAfterAFailedCommand) {
    // A step over a call is running with its temporary planted when the line fails.
    m_board.SetPath({{0x8000, 0x07}, {0x8030, 0x09}});
    std::optional<StopEvent> stop;
    ASSERT_EQ(m_engine.StepOver(0x8000, stop), 1);
    ASSERT_TRUE(m_engine.IsRunning());
    ASSERT_EQ(m_engine.TemporaryCount(), 1);
    m_line.Incoming({FakeSerialChannel::kError});
    EXPECT_FALSE(m_engine.OnBreakReport().has_value());
    EXPECT_TRUE(m_engine.TakeLostBoard());
    EXPECT_FALSE(m_engine.TakeLostBoard()); // said once
    EXPECT_FALSE(m_engine.IsRunning());
    EXPECT_EQ(m_engine.TemporaryCount(), 0);
    // Commands are no longer refused as if the program ran: they meet the line as it is.
    StopEvent step;
    EXPECT_NE(m_engine.StepInstruction(0x8000, step), debug_code::kRunning);
}

TEST_F(SessionRulesTest, AReportOfNoBreakpointIsAskedAboutAndMayBeTheProgramsOutput) {
    m_engine.SetBoardChecks(true);
    PlantUser(0x8010);
    m_board.SetPath({{0x8000, 0x07}, {0x8002, 0x07}});
    ASSERT_EQ(m_engine.Continue(0x8000), 1);
    // The program sends "h", 0BBh 12h 34h, "!": 1231h holds no breakpoint, and the monitor,
    // asked, answers where the running program was; it goes on there.
    m_line.Incoming({'h', 0xBB, 0x12, 0x34, '!'});
    for (int i = 0; i < 2; ++i) {
        EXPECT_FALSE(m_engine.OnBreakReport().has_value());
    }
    EXPECT_TRUE(m_engine.IsRunning());
    EXPECT_EQ(m_board.Count(0x8D), 1);
    EXPECT_EQ(m_board.Count(0x8F), 2); // the continue, and the going on
    m_line.Incoming({'i'});
    EXPECT_FALSE(m_engine.OnBreakReport().has_value());
    EXPECT_EQ(m_engine.TakeProgramOutput(), "h\xBB\x12\x34!i");
    EXPECT_EQ(m_engine.TakeProgramOutput(), "");
    // A report of the breakpoint is one, unasked.
    const int stops = m_board.Count(0x8D);
    m_line.Incoming({0xBB, 0x80, 0x13});
    const std::optional<StopEvent> stop = m_engine.OnBreakReport();
    ASSERT_TRUE(stop.has_value());
    EXPECT_EQ(stop->m_pc, 0x8010);
    EXPECT_EQ(m_board.Count(0x8D), stops);
}

TEST_F(SessionRulesTest, AQuietLineWhileTheProgramRunsIsNoLostBoard) {
    ASSERT_EQ(m_engine.Continue(0x8000), 1);
    EXPECT_FALSE(m_engine.OnBreakReport().has_value());
    EXPECT_FALSE(m_engine.TakeLostBoard());
    EXPECT_TRUE(m_engine.IsRunning());
}

TEST_F(SessionRulesTest, TheMonitorAnsweringAfterAStartWithoutDebuggingMeansAFreshBoard) {
    PlantUser(0x8010);
    // Before any start without debugging, an answer is only an answer.
    ASSERT_EQ(m_engine.Probe(), 1);
    EXPECT_FALSE(m_engine.TakeBoardReset());
    ASSERT_EQ(m_engine.StartPlain(), 1);
    EXPECT_TRUE(m_engine.IsRunning());
    EXPECT_TRUE(m_engine.IsFreeRunning());
    // The board is deaf until its reset button is pressed.
    EXPECT_EQ(m_engine.Probe(), link_code::kNoAnswer);
    EXPECT_FALSE(m_engine.TakeBoardReset());
    EXPECT_TRUE(m_engine.IsFreeRunning());
    m_board.PressReset();
    ASSERT_EQ(m_engine.Probe(), 1);
    EXPECT_TRUE(m_engine.TakeBoardReset());
    EXPECT_FALSE(m_engine.TakeBoardReset());
    EXPECT_FALSE(m_engine.IsRunning());
    EXPECT_FALSE(m_engine.IsFreeRunning());
    EXPECT_FALSE(m_engine.ImageOnBoard());
    EXPECT_TRUE(m_engine.Breakpoints().empty());
}

} // namespace

namespace {

// Writes a HEX file of bytes at 8000h and the debug file beside it, for a download through the
// engine.
std::string ProgramFiles(TempDir& dir, const std::string& cdb, std::size_t size) {
    dir.Write("next.cdb", cdb);
    std::string hex;
    for (std::size_t at = 0; at < size; at += 16) {
        const auto a = static_cast<unsigned>(0x8000 + at);
        unsigned sum = 16 + (a >> 8) + (a & 0xFF);
        char head[16];
        std::snprintf(head, sizeof head, ":10%04X00", a);
        hex += head;
        hex += std::string(32, '0');
        char tail[8];
        std::snprintf(tail, sizeof tail, "%02X\n", (0x100 - (sum & 0xFF)) & 0xFF);
        hex += tail;
    }
    hex += ":00000001FF\n";
    return dir.Write("next.hex", hex);
}

TEST_F(SessionRulesTest, ADownloadPlantsSourceBreakpointsAgainByLine) {
    ASSERT_GE(m_engine.ToggleLineBreakpoint("m.c", 10), 0);
    ASSERT_GE(m_engine.ToggleLineBreakpoint("m.c", 12), 0);
    PlantUser(0x8030); // the breakpoint table's own: a download empties it, as always
    ASSERT_EQ(m_engine.SourceBreakpoints().size(), 2u);

    // Built anew: line 10 moved to 8020h, line 12 has no code any more.
    const std::string hex = ProgramFiles(m_dir,
                                         "L:C$m.c$10$1_0$1:8020\n"
                                         "L:C$m.c$11$1_0$1:8024\n",
                                         0x40);
    ASSERT_TRUE(m_engine.LoadProgram(hex));
    m_engine.ForgetBreakpoints(); // as opening a file does
    m_board.SetPath({{0x8000, 0x07}});
    ASSERT_GT(m_engine.Download(hex, nullptr), 0) << "the fake monitor takes the records";
    std::vector<std::uint16_t> planted;
    for (const UserBreakpoint& b : m_engine.Breakpoints()) {
        planted.push_back(b.m_address);
    }
    EXPECT_EQ(planted, (std::vector<std::uint16_t>{0x8020}));
    const auto& kept = m_engine.SourceBreakpoints();
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_TRUE(kept[0].m_planted);
    EXPECT_FALSE(kept[1].m_planted);
    EXPECT_FALSE(kept[1].m_reason.empty());
    // A click on the grey one takes it away; lifting a planted one forgets it.
    EXPECT_EQ(m_engine.ToggleLineBreakpoint("m.c", 12), 1);
    EXPECT_EQ(m_engine.RemoveBreakpoint(0x8020), 1);
    EXPECT_TRUE(m_engine.SourceBreakpoints().empty());
}

// A program whose line 10 of m.c and routine add_entry start at the given addresses.
std::string Built(TempDir& dir, const char* line10, const char* addEntry) {
    std::string cdb = std::string("L:C$m.c$10$1_0$1:") + line10 + "\n";
    if (addEntry != nullptr) {
        cdb += std::string("F:G$add_entry$0_0$0({2}DF,SV:S),C,0,0,0,0,0\nL:G$add_entry$0$0:") +
               addEntry + "\n";
    }
    return ProgramFiles(dir, cdb, 0x40);
}

TEST_F(SessionRulesTest, BreakpointsByLineAndByNameKeepTheirConditionsInAProgramBuiltAnew) {
    std::string hex = Built(m_dir, "8010", "8030");
    ASSERT_TRUE(m_engine.LoadProgram(hex));
    m_engine.ForgetBreakpoints();
    ASSERT_GT(m_engine.Download(hex, nullptr), 0);
    ASSERT_GE(m_engine.ToggleLineBreakpoint("m.c", 10), 0);
    // The dialog's OK: add_entry typed by its name, 8040h by its address.
    const std::uint16_t list[] = {0x8010, 0x8030, 0x8040};
    const std::string names[] = {"add_entry"};
    ASSERT_EQ(m_engine.ReplaceBreakpoints(list, names), 1);
    ASSERT_EQ(m_engine.SetBreakpointCondition(0x8010, "", "== 2", ""), "");
    ASSERT_EQ(m_engine.SetBreakpointCondition(0x8030, "", "", "drin"), "");
    ASSERT_EQ(m_engine.SetBreakpointCondition(0x8040, "1", "", ""), "");
    const auto planted = [this] {
        std::vector<std::uint16_t> at;
        for (const UserBreakpoint& b : m_engine.Breakpoints()) {
            at.push_back(b.m_address);
        }
        std::sort(at.begin(), at.end());
        return at;
    };

    // The same program again: the monitor's own table is empty as ever, the line's and the
    // name's come back with their texts.
    ASSERT_GT(m_engine.Download(hex, nullptr), 0);
    EXPECT_EQ(planted(), (std::vector<std::uint16_t>{0x8010, 0x8030}));
    EXPECT_EQ(m_engine.BreakpointConditionAt(0x8040), nullptr);

    // Built anew, both moved: opened (the texts wait with their places) and downloaded.
    hex = Built(m_dir, "8020", "8034");
    ASSERT_TRUE(m_engine.LoadProgram(hex));
    m_engine.ForgetBreakpoints();
    EXPECT_TRUE(m_engine.Breakpoints().empty());
    const std::vector<SessionBreakpoint> waiting = m_engine.SessionBreakpoints();
    ASSERT_EQ(waiting.size(), 2u);
    EXPECT_EQ(waiting[0].m_hitCondition, "== 2");
    EXPECT_EQ(waiting[1].m_function, "add_entry");
    EXPECT_EQ(waiting[1].m_logMessage, "drin");
    ASSERT_GT(m_engine.Download(hex, nullptr), 0);
    EXPECT_EQ(planted(), (std::vector<std::uint16_t>{0x8020, 0x8034}));
    ASSERT_NE(m_engine.BreakpointConditionAt(0x8020), nullptr);
    EXPECT_EQ(m_engine.BreakpointConditionAt(0x8020)->HitCondition(), "== 2");
    ASSERT_NE(m_engine.BreakpointConditionAt(0x8034), nullptr);
    EXPECT_EQ(m_engine.BreakpointConditionAt(0x8034)->LogMessage(), "drin");
    EXPECT_EQ(m_engine.NamedBreakpoints(), std::vector<std::string>{"add_entry"});
    EXPECT_TRUE(m_engine.TakeBreakpointNotes().empty());

    // A routine that is gone says so at the download; the line stays.
    hex = Built(m_dir, "8024", nullptr);
    ASSERT_TRUE(m_engine.LoadProgram(hex));
    m_engine.ForgetBreakpoints();
    ASSERT_GT(m_engine.Download(hex, nullptr), 0);
    EXPECT_EQ(planted(), std::vector<std::uint16_t>{0x8024});
    EXPECT_EQ(m_engine.TakeBreakpointNotes(),
              std::vector<std::string>{"Breakpoint add_entry nicht gesetzt: nicht im Programm"});
    // It is no longer one by name.
    EXPECT_TRUE(m_engine.NamedBreakpoints().empty());
}

} // namespace

namespace {

class InterruptLevelTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        m_dir.Write("prog.cdb", "F:G$isr$0_0$0({2}DF,SV:S),C,0,0,1,1,0\n"
                                "L:G$isr$0$0:8010\n"
                                "L:XG$isr$0$0:8018\n");
        Download(0x8000, std::vector<std::uint8_t>(0x40, 0x00));
        m_path = m_dir.Write("prog.hex", ":01800000007F\n:00000001FF\n");
    }
    std::string m_path;
};

TEST_F(InterruptLevelTest, ADownloadOrAContinueElsewhereFromAnInterruptRoutineIsTold) {
    struct Case {
        const char* name;
        std::uint16_t stop;
        std::function<LinkResult(CDebugEngine&)> command;
        bool pending;
        std::uint16_t goesOnAt = 0x8000;
    };
    const Case cases[] = {
        {"download in the routine", 0x8012,
         [this](CDebugEngine& e) { return e.Download(m_path, nullptr); }, true},
        {"download elsewhere", 0x8004,
         [this](CDebugEngine& e) { return e.Download(m_path, nullptr); }, false},
        {"continue outside it", 0x8012, [](CDebugEngine& e) { return e.Continue(0x8000); }, true},
        {"continue inside it", 0x8012, [](CDebugEngine& e) { return e.Continue(0x8014); }, false,
         0x8014},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(m_engine.Restart(), 1); // leaves every level
        EXPECT_FALSE(m_engine.InterruptLevelPending());
        StopEvent paused;
        m_board.SetPath({{c.stop, 0x07}});
        ASSERT_EQ(m_engine.Pause(paused), 1);
        ASSERT_EQ(paused.m_pc, c.stop);
        m_board.SetPath({{c.goesOnAt, 0x07}});
        ASSERT_GT(c.command(m_engine), 0);
        EXPECT_EQ(m_engine.InterruptLevelPending(), c.pending);
        if (m_engine.IsRunning()) {
            ASSERT_EQ(m_engine.Pause(paused), 1);
        }
    }
}

} // namespace

} // namespace zandrel
