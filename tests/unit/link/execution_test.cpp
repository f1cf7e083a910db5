#include "link_fixture.h"

#include <string>
#include <vector>

namespace zandrel {

namespace {

// A monitor that answers every command at once, except single steps, whose next PC it takes
// from a list and sends after a delay per byte. It keeps the PC where the list runs out.
class SteppingBoard {
public:
    SteppingBoard(FakeSerialChannel& line, std::vector<std::uint16_t> nextPcs,
                  std::uint32_t byteDelay)
        : m_line(line), m_nextPcs(std::move(nextPcs)), m_byteDelay(byteDelay) {
        m_line.SetSendHook([this](std::uint8_t b) { OnByte(b); });
    }
    ~SteppingBoard() { m_line.SetSendHook({}); }
    int Steps() const { return m_steps; }

private:
    void OnByte(std::uint8_t b) {
        m_command.push_back(b);
        const std::uint8_t cmd = m_command[0];
        const std::size_t need = cmd == 0x95 ? 6 : 3;
        if (m_command.size() < need) {
            return;
        }
        m_command.clear();
        if (cmd == 0x91) {
            const std::uint16_t pc = m_nextPcs[std::min<std::size_t>(
                static_cast<std::size_t>(m_steps), m_nextPcs.size() - 1)];
            ++m_steps;
            m_line.ArriveAfter(m_byteDelay, {pc >> 8, pc & 0xFF}, m_byteDelay);
        } else if (cmd == 0x93) {
            m_line.Incoming({0x11, 0x22, 0x33});
        } else {
            m_line.Incoming({'U'});
        }
    }

    FakeSerialChannel& m_line;
    std::vector<std::uint16_t> m_nextPcs;
    std::uint32_t m_byteDelay;
    std::vector<std::uint8_t> m_command;
    int m_steps = 0;
};

TEST_F(LinkTest, StartAndRestartSwitchTheNotificationOnFirst) {
    struct Case {
        bool plain;
        std::vector<int> reply;
        LinkResult result;
        const char* trace;
    };
    const Case cases[] = {
        {true, {'U'}, 1, "R T N+ R 89"},
        {true, {}, -1, "R T N+ R 89"},
        {false, {'U'}, 1, "R T N+ R 8B"},
        {false, {'K'}, -1, "R T N+ R 8B"},
    };
    for (const auto& c : cases) {
        m_line.ClearTrace();
        m_line.Answer(1, c.reply);
        const LinkResult r = c.plain ? m_link.StartPlain(&m_observer) : m_link.Restart(&m_observer);
        EXPECT_EQ(r, c.result);
        EXPECT_EQ(m_line.Trace(), c.trace);
        EXPECT_TRUE(m_line.NotifyEnabled()); // stays on after a failure too
        m_link.DisableRxNotify();
    }
}

TEST_F(LinkTest, StopSwitchesTheNotificationOffEvenWithoutAnswer) {
    m_link.EnableRxNotify(&m_observer);
    m_line.ClearTrace();
    std::uint16_t pc = 0x4711;
    EXPECT_EQ(m_link.Stop(pc), -1);
    EXPECT_EQ(m_line.Trace(), "N- R 8D");
    EXPECT_FALSE(m_line.NotifyEnabled());
    EXPECT_EQ(pc, 0x4711);

    m_line.Answer(1, {0x81});
    EXPECT_EQ(m_link.Stop(pc), -1);
    EXPECT_EQ(pc, 0x4711);
    m_line.Answer(1, {0x81, 0x23});
    EXPECT_EQ(m_link.Stop(pc), 1);
    EXPECT_EQ(pc, 0x8123);
}

TEST_F(LinkTest, ContinueOutsideBreakpointsSendsThePcLowByteFirst) {
    Plant(0x9000, {1, 2, 3});
    m_line.Answer(3, {'U'});
    EXPECT_EQ(m_link.Continue(&m_observer, 0x1234), 1);
    EXPECT_EQ(m_line.Trace(), "R T N+ R R 8F 34 12");
    m_line.ClearTrace();
    EXPECT_EQ(m_link.Continue(&m_observer, 0x1234), -1);
    EXPECT_EQ(m_line.Trace(), "R T N+ R R 8F 34 12");
}

TEST_F(LinkTest, ContinueOnABreakpointStepsOutOfItsThreeBytes) {
    // The window of a breakpoint at a is a, a+1, a+2; a+3 is outside.
    struct Case {
        std::uint16_t pc;
        const char* trace;
    };
    const Case cases[] = {
        {0x8000, "R T N+ R R R 95 80 00 11 22 33 91 00 80 91 02 80 R 93 80 00 8F 05 80"},
        {0x8002, "R T N+ R R R 95 80 00 11 22 33 91 02 80 91 02 80 R 93 80 00 8F 05 80"},
        {0x8003, "R T N+ R R 8F 03 80"},
        {0x7FFF, "R T N+ R R 8F FF 7F"},
    };
    for (const auto& c : cases) {
        m_link.ForgetBreakpoints();
        Plant(0x8000, {0x11, 0x22, 0x33});
        Plant(0x9000, {9, 9, 9});
        SteppingBoard board(m_line, {0x8002, 0x8005}, 0);
        EXPECT_EQ(m_link.Continue(&m_observer, c.pc), 1);
        EXPECT_EQ(m_line.Trace(), c.trace);
        // Re-planted at the end of the table.
        EXPECT_EQ(m_link.GetBreakpointCount(), 2);
        EXPECT_EQ(m_link.GetBreakpointAddress(c.pc >= 0x8003 || c.pc < 0x8000 ? 0 : 1), 0x8000);
    }
}

TEST_F(LinkTest, SteppingOutGivesUpAfterTheStepOutTimeOut) {
    Plant(0x8000, {0x80, 0xFE, 0x00}); // a jump to itself
    // 100 ms per step: after the tenth step exactly 1000 ms have passed, which is not yet too
    // long; the eleventh step passes the time-out.
    SteppingBoard board(m_line, {0x8000}, 50);
    EXPECT_EQ(m_link.Continue(&m_observer, 0x8000), -10);
    EXPECT_EQ(board.Steps(), 11);
    const std::string trace = m_line.Trace();
    EXPECT_NE(trace.find("R 93 80 00"), std::string::npos);
    EXPECT_EQ(trace.find("8F"), std::string::npos);
    EXPECT_EQ(m_link.GetBreakpointCount(), 1);
}

TEST_F(LinkTest, SingleStepOnABreakpointStepsOnce) {
    Plant(0x8010, {0xAA, 0xBB, 0xCC});
    SteppingBoard board(m_line, {0x8012}, 0);
    std::uint16_t pc = 0x8010;
    EXPECT_EQ(m_link.SingleStep(pc), 1);
    EXPECT_EQ(m_line.Trace(), "R R R 95 80 10 AA BB CC 91 10 80 R 93 80 10");
    EXPECT_EQ(pc, 0x8012);
    EXPECT_EQ(m_link.GetBreakpointCount(), 1);
}

TEST_F(LinkTest, SingleStepElsewhereSendsOneStep) {
    m_line.Answer(3, {0x80, 0x07});
    std::uint16_t pc = 0x8004;
    EXPECT_EQ(m_link.SingleStep(pc), 1);
    EXPECT_EQ(m_line.Trace(), "R R 91 04 80");
    EXPECT_EQ(pc, 0x8007);
    m_line.Answer(3, {0x80});
    EXPECT_EQ(m_link.SingleStep(pc), -1);
    EXPECT_EQ(pc, 0x8007);
}

TEST_F(LinkTest, AFailedStepLeavesTheBreakpointLifted) {
    Plant(0x8000, {1, 2, 3});
    m_line.Answer(6, {'U'});
    std::uint16_t pc = 0x8000;
    EXPECT_EQ(m_link.SingleStep(pc), -1);
    EXPECT_EQ(m_line.Trace(), "R R R 95 80 00 01 02 03 91 00 80");
    EXPECT_EQ(m_link.GetBreakpointCount(), 0);
    EXPECT_EQ(pc, 0x8000);
}

TEST_F(LinkTest, ABreakpointThatCannotBeLiftedStopsTheStep) {
    Plant(0x8000, {1, 2, 3});
    std::uint16_t pc = 0x8001;
    EXPECT_EQ(m_link.SingleStep(pc), -1);
    EXPECT_EQ(m_line.Trace(), "R R R 95 80 00 01 02 03");
    EXPECT_EQ(m_link.GetBreakpointCount(), 1);
}

TEST_F(LinkTest, OfOverlappingBreakpointsTheLastInTheTableIsLifted) {
    Plant(0x8000, {1, 2, 3});
    Plant(0x8001, {4, 5, 6});
    SteppingBoard board(m_line, {0x8010}, 0);
    std::uint16_t newPc = 0;
    bool lifted = false;
    EXPECT_EQ(m_link.StepOverBreakpoint(0x8002, StepOverMode::OneStep, newPc, lifted), 1);
    EXPECT_TRUE(lifted);
    EXPECT_EQ(newPc, 0x8010);
    EXPECT_EQ(m_line.Trace(), "R R 95 80 01 04 05 06 91 02 80 R 93 80 01");
}

TEST_F(LinkTest, StepOverWithoutBreakpointChangesNothing) {
    std::uint16_t newPc = 0;
    bool lifted = true;
    EXPECT_EQ(m_link.StepOverBreakpoint(0x8000, StepOverMode::LeaveWindow, newPc, lifted), 1);
    EXPECT_FALSE(lifted);
    EXPECT_EQ(newPc, 0x8000);
    EXPECT_EQ(m_line.Trace(), "R");
}

TEST_F(LinkTest, BreakReports) {
    struct Case {
        std::vector<int> incoming;
        LinkResult result;
        std::uint16_t pc;
        std::size_t left;
    };
    const Case cases[] = {
        {{0xBB, 0x80, 0x13}, 1, 0x8010, 0},
        {{0xBB, 0x00, 0x02}, 1, 0xFFFF, 0},
        {{0x55}, 0, 0x1111, 0},
        {{0x55, 0xBB, 0x80, 0x13}, 0, 0x1111, 3},
        {{0xBB, 0x80}, 0, 0x1111, 0},
        {{}, 0, 0x1111, 0},
    };
    for (const auto& c : cases) {
        m_line.Answer(1, {'U'});
        ASSERT_EQ(m_link.Restart(&m_observer), 1); // only a program under debugging reports
        m_line.FlushReceive();
        m_line.ClearTrace();
        m_line.Incoming(c.incoming);
        std::uint16_t pc = 0x1111;
        EXPECT_EQ(m_link.ReadBreakReport(pc), c.result);
        EXPECT_EQ(pc, c.pc);
        EXPECT_EQ(m_line.Readable(), c.left);
        EXPECT_EQ(m_line.Trace(), ""); // no flush: the report is what waits
    }
}

TEST_F(LinkTest, AStopKeepsTheRunningProgramsWaitingBytesAsItsOutput) {
    struct Case {
        std::vector<int> waiting;
        std::uint16_t answer;
        const char* output;
    };
    const std::vector<Case> cases = {
        {{'h', 'i', '\n'}, 0x8123, "hi\n"},
        // a report waiting after the output: cut by the flush, the monitor answers its place
        {{'o', 'k', 0xBB, 0x80}, 0x8010, "ok"},
        {{}, 0x8123, ""},
    };
    for (const auto& c : cases) {
        m_line.Answer(1, {'U'});
        ASSERT_EQ(m_link.Restart(&m_observer), 1);
        m_line.FlushReceive();
        m_line.Incoming(c.waiting);
        m_line.ClearTrace();
        m_line.Answer(1, {c.answer >> 8, c.answer & 0xFF});
        std::uint16_t pc = 0;
        EXPECT_EQ(m_link.Stop(pc), 1);
        EXPECT_EQ(pc, c.answer);
        EXPECT_EQ(m_line.Trace(), "N- R 8D"); // the wire traffic of a Stop stays
        EXPECT_EQ(m_link.TakeProgramOutput(), c.output);
    }
    // A stopped program sends nothing: what waits then is dropped as before.
    m_line.Incoming({'x'});
    m_line.Answer(1, {0x81, 0x23});
    std::uint16_t pc = 0;
    EXPECT_EQ(m_link.Stop(pc), 1);
    EXPECT_EQ(m_link.TakeProgramOutput(), "");
}

TEST_F(LinkTest, BytesOfTheRunningProgramBetweenReportsAreItsOutput) {
    m_line.Answer(1, {'U'});
    ASSERT_EQ(m_link.Restart(&m_observer), 1);
    m_line.FlushReceive();
    m_line.Incoming({'o', 'k', '\n', 0xBB, 0x80, 0x13, 'x'});
    std::uint16_t pc = 0;
    int reports = 0;
    for (int i = 0; i < 6; ++i) {
        reports += m_link.ReadBreakReport(pc);
    }
    EXPECT_EQ(reports, 1);
    EXPECT_EQ(pc, 0x8010);
    // The byte after the report came while the program stood: dropped, as before.
    EXPECT_EQ(m_link.TakeProgramOutput(), "ok\n");
    EXPECT_EQ(m_link.TakeProgramOutput(), "");
    EXPECT_EQ(m_line.Readable(), 0u);
}

TEST_F(LinkTest, AStopAfterADoubtedReportKeepsWhatTheStillRunningProgramSent) {
    // 0BBh 12h 34h came, then more: the program's own bytes if it still runs. The Stop that
    // asks keeps what waits and what comes before its answer; the traffic is a Stop's.
    m_line.Answer(1, {'U'});
    ASSERT_EQ(m_link.Restart(&m_observer), 1);
    m_line.FlushReceive();
    m_line.Incoming({0xBB, 0x12, 0x34, 'a', 'b'});
    std::uint16_t pc = 0;
    ASSERT_EQ(m_link.ReadBreakReport(pc), 1);
    ASSERT_EQ(pc, 0x1231);
    m_line.ClearTrace();
    m_line.Answer(1, {'c', 0x80, 0x42}, 0, 2);
    EXPECT_EQ(m_link.StopAfterReport(pc), 1);
    EXPECT_EQ(pc, 0x8042);
    EXPECT_FALSE(m_link.StopMetBreakpoint());
    EXPECT_EQ(m_line.Trace(), "N- R 8D");
    EXPECT_EQ(m_link.TakeProgramOutput(), "abc");
    EXPECT_FALSE(m_link.IsProgramRunning());
}

TEST_F(LinkTest, AReceiveErrorAtANotificationSwitchesTheNotificationOff) {
    m_link.EnableRxNotify(&m_observer);
    m_line.ClearTrace();
    m_line.Incoming({0x55});
    std::uint16_t pc = 0x1111;
    EXPECT_EQ(m_link.ReadBreakReport(pc), 0);
    EXPECT_TRUE(m_line.NotifyEnabled());
    m_line.Incoming({FakeSerialChannel::kError});
    EXPECT_EQ(m_link.ReadBreakReport(pc), 0);
    EXPECT_FALSE(m_line.NotifyEnabled());
    EXPECT_EQ(m_line.Trace(), "N-");
}

TEST_F(LinkTest, ABreakReportWhoseAddressComesLateIsDropped) {
    m_line.Answer(1, {'U'});
    ASSERT_EQ(m_link.Restart(&m_observer), 1);
    m_line.ArriveAfter(0, {0xBB, 0x80, 0x13}, 100);
    std::uint16_t pc = 0x1111;
    EXPECT_EQ(m_link.ReadBreakReport(pc), 0);
    EXPECT_EQ(pc, 0x1111);
}

} // namespace

} // namespace zandrel
