#include "link_fixture.h"

#include <string>
#include <vector>

namespace zandrel {

namespace {

class RaceTest : public LinkTest {
protected:
    // A program started under debugging; the traffic is forgotten.
    void StartDebugging() {
        m_line.Answer(1, {'U'});
        ASSERT_EQ(m_link.Restart(&m_observer), 1);
        m_line.ClearTrace();
    }
};

TEST_F(RaceTest, StopTellsARacingBreakReportFromThePc) {
    // What follows the 8Dh on the line when the program reached the breakpoint at 8010h just
    // before it: the report (maybe cut at its front by the flush), then the PC the monitor
    // answers; or what the running program sent until the monitor stopped it, then the PC.
    // The bytes come 2 ms apart, as from a real line.
    struct Case {
        std::vector<int> answer;
        LinkResult result;
        std::uint16_t pc;
        bool metBreakpoint;
        std::string output;
    };
    const Case cases[] = {
        {{0xBB, 0x80, 0x13, 0x80, 0x10}, 1, 0x8010, true, ""},
        {{0x80, 0x13, 0x80, 0x10}, 1, 0x8010, true, ""},
        {{0x13, 0x80, 0x10}, 1, 0x8010, true, ""},
        {{0xBB, 0x80}, 1, 0xBB80, false, ""}, // a true PC with 0BBh as its high byte
        {{0x81, 0x23}, 1, 0x8123, false, ""},
        {{'h', 0x81, 0x23}, 1, 0x8123, false, "h"},
        {{'o', 'k', 0x81, 0x23}, 1, 0x8123, false, "ok"},
        {{'o', 'k', '\n', 0x81, 0x23}, 1, 0x8123, false, "ok\n"},
        {{'!', 0xBB, 0x80, 0x13, 0x80, 0x10}, 1, 0x8010, true, "!"}, // output, then the report
        // a cut report stands first: bytes like its tail after others are output
        {{0x55, 0x80, 0x13, 0x80, 0x10}, 1, 0x8010, false, "\x55\x80\x13"},
        {{0xBB, 0x80, 0x13, 0x80}, -1, 0x4711, false, ""},       // the PC's low byte is missing
        {{0xBB, 0x80, 0x13, 0x90, 0x10}, -1, 0x4711, false, ""}, // a PC that is not the report's
        {{'x', 0xBB, 0x81, 0x23}, -1, 0x4711, false, ""},        // a 0BBh that is no report
        {{0xBB, 0x80, 0x13, 0x80, 0x10, 0x10, 0x10, 0x10}, -1, 0x4711, false, ""}, // noise
        {{0x81}, -1, 0x4711, false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer.size());
        StartDebugging();
        m_line.Answer(1, c.answer, 0, 2);
        std::uint16_t pc = 0x4711;
        EXPECT_EQ(m_link.Stop(pc), c.result);
        EXPECT_EQ(pc, c.pc);
        EXPECT_EQ(m_link.StopMetBreakpoint(), c.metBreakpoint);
        EXPECT_EQ(m_link.TakeProgramOutput(), c.output);
        EXPECT_EQ(m_line.Trace(), "N- R 8D");
        if (c.answer.size() < 8) {
            EXPECT_EQ(m_line.Readable() + m_line.InFlight(), 0u); // nothing left to desync
        }
        EXPECT_FALSE(m_link.IsProgramRunning());
        m_line.FlushReceive();
        m_line.AdvanceTime(1000);
    }
}

TEST_F(RaceTest, AfterARacedStopTheNextCommandIsInStep) {
    StartDebugging();
    m_line.Answer(1, {0xBB, 0x80, 0x13, 0x80, 0x10}, 0, 2);
    std::uint16_t pc = 0;
    ASSERT_EQ(m_link.Stop(pc), 1);
    m_line.Answer(1, {0x80, 0x11}, 0, 2);
    EXPECT_EQ(m_link.SingleStep(pc), 1);
    EXPECT_EQ(pc, 0x8011);
    // The report was handled by the stop: a notification now finds nothing to report.
    m_line.Incoming({0xBB, 0x80, 0x13});
    EXPECT_EQ(m_link.ReadBreakReport(pc), 0);
    EXPECT_EQ(pc, 0x8011);
}

TEST_F(RaceTest, StopOfAProgramNotDebuggedTakesTwoBytesAndWaitsNoLonger) {
    m_line.Answer(1, {0xBB, 0x80, 0x13});
    Mark();
    std::uint16_t pc = 0;
    EXPECT_EQ(m_link.Stop(pc), 1);
    EXPECT_EQ(pc, 0xBB80);
    EXPECT_EQ(Elapsed(), 0u);
    EXPECT_EQ(m_line.Readable(), 1u);
}

TEST_F(RaceTest, AReportIsTakenOnlyWhileAProgramRuns) {
    struct Case {
        const char* state;
        bool reports;
    };
    const Case cases[] = {
        {"nothing started", false},
        {"restarted", true},
        {"continued", true},
        {"started plain", true},
        {"continue unanswered", true}, // the 8Fh went out
        {"stopped", false},
        {"at a breakpoint", false},
        {"continue refused", false}, // the breakpoint at the PC could not be lifted
        {"downloaded", false},
        {"port re-opened", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state);
        const std::string state = c.state;
        std::uint16_t pc = 0x1111;
        const auto acked = [this](std::size_t afterSent) { m_line.Answer(afterSent, {'U'}); };
        if (state != "nothing started") {
            acked(1);
            m_link.Restart(&m_observer);
        }
        if (state == "continued") {
            acked(3);
            m_link.Continue(&m_observer, 0x8000);
        } else if (state == "stopped") {
            m_line.Answer(1, {0x80, 0x00});
            m_link.Stop(pc);
        } else if (state == "at a breakpoint") {
            m_line.Incoming({0xBB, 0x90, 0x03});
            ASSERT_EQ(m_link.ReadBreakReport(pc), 1);
        } else if (state == "started plain") {
            acked(1);
            m_link.StartPlain(&m_observer);
        } else if (state == "continue unanswered") {
            m_line.Answer(3, {'K'});
            m_link.Continue(&m_observer, 0x8000);
        } else if (state == "continue refused") {
            m_line.Answer(1, {0x80, 0x00});
            m_link.Stop(pc);
            Plant(0x8000, {1, 2, 3});
            ASSERT_EQ(m_link.Continue(&m_observer, 0x8000), -1);
        } else if (state == "downloaded") {
            m_link.DownloadFile("/nonexistent/prog.obj", nullptr);
        } else if (state == "port re-opened") {
            m_link.OpenPort(1, 2);
        }
        ASSERT_EQ(m_line.PendingSteps(), 0u);
        m_line.AdvanceTime(1000);
        m_line.FlushReceive();
        pc = 0x1111;
        m_line.Incoming({0xBB, 0x80, 0x13});
        LinkResult r = m_link.ReadBreakReport(pc);
        if (c.reports) {
            EXPECT_EQ(r, 1);
            EXPECT_EQ(pc, 0x8010);
            continue;
        }
        // Dropped one byte per notification, the PC untouched.
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(r, 0);
            r = m_link.ReadBreakReport(pc);
        }
        EXPECT_EQ(r, 0);
        EXPECT_EQ(pc, 0x1111);
        EXPECT_EQ(m_line.Readable(), 0u);
    }
}

} // namespace

} // namespace zandrel
