#include "debug/breakpoint_repair.h"
#include "engine_fixture.h"
#include "support/call_program.h"

#include <functional>

namespace zandrel {

namespace {

using Visit = FakeMonitor::Visit;

const std::vector<std::uint8_t> kProgram = CallProgram();
constexpr std::uint16_t kStart = kCallProgramStart;

// One fresh engine and board with the program downloaded, for one lost byte each.
class Rig : public EngineTest {
public:
    Rig() { SetUp(); }
    ~Rig() override { TearDown(); }
    void TestBody() override {}

    using EngineTest::m_board;
    using EngineTest::m_engine;
    using EngineTest::m_link;
    using EngineTest::m_ran;
    using EngineTest::WaitStop;

    void Load() { Download(kStart, kProgram); }

    // The board's code is the program: where the link's table holds a breakpoint the board
    // has the monitor's patch and the table the program's bytes, elsewhere the program itself.
    void ExpectProgramIntact() {
        const CBreakpointTable& table = m_link.GetBreakpointTable();
        for (std::size_t i = 0; i < kProgram.size(); ++i) {
            const auto a = static_cast<std::uint16_t>(kStart + i);
            std::uint8_t saved = 0;
            if (table.SavedByte(a, saved)) {
                EXPECT_EQ(saved, kProgram[i]) << "saved byte at " << std::hex << a;
                continue;
            }
            EXPECT_EQ(m_board.Code()[a], kProgram[i]) << "code at " << std::hex << a;
        }
        for (int s = 0; s < table.Count(); ++s) {
            for (int i = 0; i < 3; ++i) {
                EXPECT_EQ(m_board.Code()[static_cast<std::uint16_t>(table.Address(s) + i)],
                          FakeMonitor::kPatch[i]);
            }
        }
    }

    // Heals the line and ends what the command left running or waiting: the stop puts
    // right what could not be checked while the line was down.
    void Settle() {
        m_board.HealLine();
        if (m_engine.IsRunning()) {
            WaitStop();
        }
        StopEvent stop;
        m_engine.Pause(stop);
    }
};

struct Case {
    const char* what;
    std::function<void(Rig&)> prepare; // on a healthy line
    std::function<void(Rig&)> command; // one of its reply bytes is lost
};

const std::vector<Case>& Cases() {
    static const std::vector<Case> cases = {
        {"plant a breakpoint", [](Rig&) {}, [](Rig& r) { r.m_engine.AddBreakpoint(0x8050); }},
        {"lift a breakpoint", [](Rig& r) { ASSERT_GE(r.m_engine.AddBreakpoint(0x8050), 0); },
         [](Rig& r) { r.m_engine.RemoveBreakpoint(0x8050); }},
        {"step over a call",
         [](Rig& r) {
             r.m_board.SetPath({{0x8040, 0x50}, {0x8060, 0x52}, {0x8061, 0x52}, {0x8043, 0x50}});
         },
         [](Rig& r) {
             std::optional<StopEvent> stop;
             r.m_engine.StepOver(0x8040, stop);
             r.WaitStop();
         }},
        {"step out",
         [](Rig& r) {
             r.m_board.SetPath({{0x8060, 0x52}, {0x8061, 0x52}, {0x8043, 0x50}});
             r.m_board.Iram()[0x51] = 0x43;
             r.m_board.Iram()[0x52] = 0x80;
         },
         [](Rig& r) {
             r.m_engine.StepOut(0x8060, r.m_ran);
             r.WaitStop();
         }},
        {"run to cursor",
         [](Rig& r) {
             r.m_board.SetPath({{0x8040, 0x50}, {0x8060, 0x52}, {0x8061, 0x52}, {0x8043, 0x50}});
         },
         [](Rig& r) {
             r.m_engine.RunToAddress(0x8040, 0x8043, r.m_ran);
             r.WaitStop();
         }},
        {"continue from a breakpoint",
         [](Rig& r) {
             ASSERT_GE(r.m_engine.AddBreakpoint(0x8050), 0);
             r.m_board.SetPath({{0x8050, 0x50}, {0x8060, 0x52}, {0x8061, 0x52}, {0x8052, 0x50}});
         },
         [](Rig& r) {
             r.m_engine.Continue(0x8050);
             r.WaitStop();
         }},
        {"single step on a breakpoint",
         [](Rig& r) {
             ASSERT_GE(r.m_engine.AddBreakpoint(0x8043), 0);
             r.m_board.SetPath({{0x8043, 0x50}, {0x8044, 0x50}});
         },
         [](Rig& r) {
             StopEvent stop;
             r.m_engine.StepInstruction(0x8043, stop);
         }},
    };
    return cases;
}

TEST(EngineLostByte, EveryReplyByteLostOrCutLeavesTheProgramIntact) {
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.what);
        int replies = 0;
        int sent = 0;
        {
            Rig healthy;
            healthy.Load();
            c.prepare(healthy);
            const int before = healthy.m_board.ReplyBytes();
            const int sentBefore = healthy.m_board.SentBytes();
            c.command(healthy);
            replies = healthy.m_board.ReplyBytes() - before;
            sent = healthy.m_board.SentBytes() - sentBefore;
            healthy.ExpectProgramIntact();
        }
        ASSERT_GT(replies, 0);
        ASSERT_GT(sent, 0);
        // One byte from the PC lost on its way to the board: the monitor drops the half
        // command after 100 ms, and the PC waits that long before its next one.
        for (int k = 0; k < sent; ++k) {
            SCOPED_TRACE("lost sent byte " + std::to_string(k) + " of " + std::to_string(sent));
            Rig rig;
            rig.Load();
            c.prepare(rig);
            rig.m_board.LoseSentByte(k);
            c.command(rig);
            rig.Settle();
            rig.ExpectProgramIntact();
            EXPECT_EQ(rig.m_engine.TemporaryCount(), 0);
        }
        // One reply byte lost, or the line cut before it and healed after the command.
        for (const bool cut : {false, true}) {
            for (int k = 0; k < replies; ++k) {
                SCOPED_TRACE(std::string(cut ? "cut at" : "lost") + " reply byte " +
                             std::to_string(k) + " of " + std::to_string(replies));
                Rig rig;
                rig.Load();
                c.prepare(rig);
                if (cut) {
                    rig.m_board.CutReplies(k);
                } else {
                    rig.m_board.LoseReplyByte(k);
                }
                c.command(rig);
                rig.Settle();
                rig.ExpectProgramIntact();
                EXPECT_EQ(rig.m_engine.TemporaryCount(), 0);
            }
        }
    }
}

// A patch that an earlier session left at the address is not the program: the planting
// saves the image's bytes, so lifting restores the program.
TEST(EngineLostByte, APatchLeftOnTheBoardIsNotSavedAsTheProgram) {
    Rig rig;
    rig.Load();
    rig.m_board.LoadCode(0x8050,
                         {FakeMonitor::kPatch[0], FakeMonitor::kPatch[1], FakeMonitor::kPatch[2]});
    ASSERT_GE(rig.m_engine.AddBreakpoint(0x8050), 0);
    ASSERT_EQ(rig.m_engine.RemoveBreakpoint(0x8050), 1);
    rig.ExpectProgramIntact();
}

// The repair's own read-back fails too: the patch is owed and taken back before the next run.
TEST(EngineLostByte, ARepairThatFailsIsDoneBeforeTheProgramRuns) {
    Rig rig;
    rig.Load();
    rig.m_board.SetPath({{0x8040, 0x50}, {0x8043, 0x50}});
    rig.m_board.LoseReplyByte(1); // the planting's second saved byte
    rig.m_board.FailNth(0xA9, 0); // the first read-back gets no answer
    EXPECT_EQ(rig.m_engine.AddBreakpoint(0x8050), -1);
    EXPECT_EQ(rig.m_board.Code()[0x8050], FakeMonitor::kPatch[0]);
    EXPECT_EQ(rig.m_engine.Continue(0x8040), 1);
    EXPECT_EQ(rig.m_board.Code()[0x8050], kProgram[0x10]);
    rig.Settle();
    rig.ExpectProgramIntact();
}

TEST(EngineLostByte, OnlyAnLcallIntoTheMonitorCountsAsItsPatch) {
    struct Row {
        CBreakpointRepair::Bytes bytes;
        bool patch;
    };
    const Row rows[] = {
        {{0x12, 0x07, 0x20}, true},
        {{0x12, 0x7F, 0xFF}, true},
        {{0x12, 0x80, 0x60}, false}, // a call into the program
        {{0x02, 0x07, 0x20}, false}, // LJMP
    };
    for (const Row& row : rows) {
        EXPECT_EQ(CBreakpointRepair::IsPatch(row.bytes), row.patch);
    }
}

} // namespace

namespace {

// A continue whose "U" is lost has gone out: the program runs, so pause stays available and
// finds it, and what the run planted stays until the stop.
TEST(EngineLostByte, AContinueWithoutItsAnswerCountsAsRunning) {
    {
        Rig rig;
        rig.Load();
        rig.m_board.SetPath({{0x8040, 0x50}, {0x8043, 0x50}});
        rig.m_board.LoseReplyByte(0);
        EXPECT_EQ(rig.m_engine.Continue(0x8040), -1);
        EXPECT_TRUE(rig.m_engine.IsRunning());
        EXPECT_TRUE(rig.m_board.Running());
        StopEvent stop;
        ASSERT_EQ(rig.m_engine.Pause(stop), 1);
        EXPECT_EQ(stop.m_pc, 0x8043);
        EXPECT_FALSE(rig.m_engine.IsRunning());
    }
    {
        Rig rig;
        rig.Load();
        rig.m_board.SetPath({{0x8040, 0x50}, {0x8060, 0x52}, {0x8061, 0x52}, {0x8043, 0x50}});
        rig.m_board.LoseReplyByte(3); // the planting's 3 bytes come, the "U" does not
        EXPECT_EQ(rig.m_engine.RunToAddress(0x8040, 0x8043, rig.m_ran), -1);
        EXPECT_TRUE(rig.m_engine.IsRunning());
        EXPECT_EQ(rig.m_engine.TemporaryCount(), 1);
        // The program reached the target at once: its report came where the "U" was due and
        // went with the failed wait. The pause finds it stopped there.
        EXPECT_FALSE(rig.WaitStop().has_value());
        StopEvent stop;
        ASSERT_EQ(rig.m_engine.Pause(stop), 1);
        EXPECT_EQ(stop.m_pc, 0x8043);
        EXPECT_EQ(rig.m_engine.TemporaryCount(), 0);
        rig.ExpectProgramIntact();
    }
}

} // namespace

} // namespace zandrel
