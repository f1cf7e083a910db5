#include "link/link_busy_observer.h"
#include "link_fixture.h"

#include <string>

namespace zandrel {

namespace {

TEST(OpenPort, OpensConfiguresAndFlushesOrRefuses) {
    struct Case {
        int port;
        int baud;
        int openResult;
        int configureResult;
        LinkResult result;
        const char* trace;
    };
    const Case cases[] = {
        {2, 4, 0, 0, 1, "open2 cfg4 T R"},
        {4, 5, 3, 0, 1, "open4 cfg5 T R"},
        {5, 2, 0, 0, 0, ""},
        {0, 2, 0, 0, 0, ""},
        {1, 0, 0, 0, 0, ""},
        {1, 6, 0, 0, 1, "open1 cfg6 T R"},
        {1, 7, 0, 0, 1, "open1 cfg7 T R"},
        {1, 8, 0, 0, 0, ""},
        {3, 2, -1, 0, 0, "open3"},
        {3, 2, 0, -1, 0, "open3 cfg2 close"},
    };
    for (const auto& c : cases) {
        FakeClock clock;
        FakeSerialChannel line(clock);
        CTargetLink link(line, clock);
        line.SetOpenResult(c.openResult);
        line.SetConfigureResult(c.configureResult);
        EXPECT_EQ(link.OpenPort(c.port, c.baud), c.result) << c.trace;
        EXPECT_EQ(line.Trace(), c.trace);
        EXPECT_EQ(link.IsOpen(), c.result == 1);
        // Port and baud change only with a successful open.
        EXPECT_EQ(link.GetPort(), c.result == 1 ? c.port : 1);
        EXPECT_EQ(link.GetBaudIndex(), c.result == 1 ? c.baud : 2);
    }
}

TEST_F(LinkTest, ReopenClosesFirstAndAFailedReopenLeavesTheLinkClosed) {
    EXPECT_EQ(m_link.OpenPort(1, 4), 1);
    EXPECT_EQ(m_line.Trace(), "close open1 cfg4 T R");
    m_line.ClearTrace();
    EXPECT_EQ(m_link.OpenPort(5, 4), 0);
    EXPECT_EQ(m_line.Trace(), "close");
    EXPECT_FALSE(m_link.IsOpen());
    EXPECT_EQ(m_link.GetPort(), 1);
    EXPECT_EQ(m_link.GetBaudIndex(), 4);
}

TEST_F(LinkTest, ReopenTellsTheWatcherFirst) {
    m_link.EnableRxNotify(&m_observer);
    m_line.ClearTrace();
    EXPECT_EQ(m_link.OpenPort(2, 2), 1);
    EXPECT_EQ(m_line.Trace(), "N- close open2 cfg2 T R");
}

TEST(ClosedLink, EveryPrimitiveAndCommandFailsWithoutWaiting) {
    FakeClock clock;
    FakeSerialChannel line(clock);
    CTargetLink link(line, clock);
    line.Incoming({0x4B, 0x55});
    EXPECT_EQ(link.SendByte(0x81), -1);
    EXPECT_EQ(link.ReceiveByte(), -1);
    EXPECT_EQ(link.ReceiveByteWait(100), -1);
    EXPECT_EQ(link.Probe(), -1);
    EXPECT_EQ(link.TestLevelConverter(), 0);
    std::uint16_t value = 7;
    EXPECT_EQ(link.TestRam(value), -1);
    EXPECT_EQ(link.QueryRamSize(value), -1);
    EXPECT_EQ(value, 7);
    EXPECT_EQ(clock.Time(), 0u);
    EXPECT_TRUE(line.Sent().empty());
    EXPECT_EQ(link.GetFd(), -1);
}

TEST_F(LinkTest, SendByteSendsTheLowBitsAndClearsTheErrorFirst) {
    EXPECT_EQ(m_link.SendByte(0x1FF), 1);
    EXPECT_EQ(m_link.SendByte(-1), 1);
    EXPECT_EQ(m_line.Trace(), "FF FF");
    EXPECT_EQ(m_line.ClearErrorCalls(), 2);
    m_line.SetWriteRefused(true);
    EXPECT_EQ(m_link.SendByte(0x12), -2);
}

TEST_F(LinkTest, ReceiveByteTakesOneWaitingByteOrFailsAtOnce) {
    EXPECT_EQ(m_link.ReceiveByte(), -2);
    m_line.ArriveAfter(1, {0x00});
    EXPECT_EQ(m_link.ReceiveByte(), -2);
    m_line.AdvanceTime(1);
    EXPECT_EQ(m_link.ReceiveByte(), 0x00);
    m_line.Incoming({0xFF});
    EXPECT_EQ(m_link.ReceiveByte(), 0xFF);
    EXPECT_EQ(m_clock.Time(), 1u);
    EXPECT_EQ(m_line.WaitCalls(), 0);
}

TEST_F(LinkTest, AReceiveErrorLastsUntilTheNextSendByte) {
    m_line.Incoming({FakeSerialChannel::kError, 0x41});
    EXPECT_EQ(m_link.ReceiveByte(), -2);
    Mark();
    EXPECT_EQ(m_link.ReceiveByteWait(100), -2);
    EXPECT_EQ(Elapsed(), 0u);
    m_link.SendByte(0x00);
    EXPECT_EQ(m_link.ReceiveByte(), 0x41);
}

TEST_F(LinkTest, ReceiveByteWaitTimeOutEdges) {
    struct Case {
        std::uint64_t start; // fake time of the call
        std::uint32_t timeout;
        int delay; // arrival after the call, -1 = nothing comes
        int value;
        LinkResult result;
        std::uint64_t elapsed;
    };
    const Case cases[] = {
        {0, 100, 0, 0x4B, 0x4B, 0},
        {0, 100, 99, 0x4B, 0x4B, 99},
        {0, 100, 100, 0x4B, -2, 100},
        {0, 100, -1, 0, -2, 100},
        {0, 0, 0, 0x4B, -2, 0},
        {0, 3000, 2999, 0x31, 0x31, 2999},
        {0, 3000, 3000, 0x31, -2, 3000},
        {0, 100, 10, FakeSerialChannel::kError, -2, 10},
        // The tick counter wraps during the wait.
        {0xFFFFFFF0u, 100, -1, 0, -2, 100},
        {0xFFFFFFF0u, 100, 99, 0x55, 0x55, 99},
        {0xFFFFFFFFu, 100, 100, 0x55, -2, 100},
        {0xFFFFFFFFu, 0xFFFFFFFFu, -1, 0, -2, 0xFFFFFFFFu},
    };
    for (const auto& c : cases) {
        FakeClock clock;
        FakeSerialChannel line(clock);
        CTargetLink link(line, clock);
        ASSERT_EQ(link.OpenPort(1, 2), 1);
        clock.Set(c.start);
        if (c.delay >= 0) {
            line.ArriveAfter(static_cast<std::uint32_t>(c.delay), {c.value});
        }
        EXPECT_EQ(link.ReceiveByteWait(c.timeout), c.result)
            << "timeout " << c.timeout << " delay " << c.delay << " start " << c.start;
        EXPECT_EQ(clock.Time() - c.start, c.elapsed) << "timeout " << c.timeout;
    }
}

TEST_F(LinkTest, ReceiveByteWaitOfZeroLeavesAWaitingByte) {
    m_line.Incoming({0x4B});
    EXPECT_EQ(m_link.ReceiveByteWait(0), -2);
    EXPECT_EQ(m_line.Readable(), 1u);
}

TEST_F(LinkTest, NotificationFlushesBothQueuesAndHandsOverTheDescriptor) {
    m_line.Incoming({0x55});
    m_link.EnableRxNotify(&m_observer);
    EXPECT_EQ(m_line.Trace(), "R T N+");
    EXPECT_EQ(m_line.Readable(), 0u);
    EXPECT_GE(m_observer.Fd(), 0);
    EXPECT_EQ(m_observer.Fd(), m_link.GetFd());
    m_line.ClearTrace();
    m_link.DisableRxNotify();
    m_link.DisableRxNotify();
    EXPECT_EQ(m_line.Trace(), "N-");
    EXPECT_FALSE(m_line.NotifyEnabled());
}

class BusyCounter : public LinkBusyObserver {
public:
    void OnBusyBegin() override { m_events += "["; }
    void OnBusyEnd() override { m_events += "]"; }
    std::string m_events;
};

TEST_F(LinkTest, OnlyLongWaitsAreReportedAsBusy) {
    BusyCounter busy;
    m_link.SetBusyObserver(&busy);
    m_link.ReceiveByteWait(100);
    EXPECT_EQ(busy.m_events, "");
    m_link.ReceiveByteWait(1000);
    std::uint16_t fault = 0;
    m_link.TestRam(fault);
    EXPECT_EQ(busy.m_events, "[][]");
}

} // namespace

} // namespace zandrel
