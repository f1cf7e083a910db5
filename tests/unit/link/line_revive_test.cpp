#include "link_fixture.h"

namespace zandrel {

namespace {

TEST_F(LinkTest, AHungUpLineIsOpenedAgainQuietlyByTheNextCommand) {
    m_line.HangUp();
    m_line.Answer(1, {'K'});
    EXPECT_EQ(m_link.Probe(), 1);
    EXPECT_EQ(m_line.Trace(), "R close reopen cfg2 T R 81");
    EXPECT_TRUE(m_link.IsOpen());
    // Once back, commands go on without opening again.
    m_line.ClearTrace();
    m_line.Answer(1, {'K'});
    EXPECT_EQ(m_link.Probe(), 1);
    EXPECT_EQ(m_line.Trace(), "R 81");
}

TEST_F(LinkTest, AFailedReOpenFailsTheCommandAndIsTriedOnceByEachNextOne) {
    ASSERT_EQ(m_link.OpenPort(3, 4), 1);
    m_line.ClearTrace();
    m_line.HangUp();
    m_line.SetOpenResult(-1);
    Mark();
    EXPECT_EQ(m_link.Probe(), -1);
    EXPECT_EQ(m_line.Trace(), "R close reopen");
    EXPECT_EQ(Elapsed(), 0u); // a closed link does not wait
    EXPECT_FALSE(m_link.IsOpen());
    m_line.ClearTrace();
    std::uint16_t pc = 0x1234;
    EXPECT_EQ(m_link.Stop(pc), -1);
    EXPECT_EQ(pc, 0x1234);
    EXPECT_EQ(m_line.Trace(), "R reopen");
    // The device is back: the same port and baud again.
    m_line.SetOpenResult(0);
    m_line.ClearTrace();
    m_line.Answer(1, {'K'});
    EXPECT_EQ(m_link.Probe(), 1);
    EXPECT_EQ(m_line.Trace(), "R reopen cfg4 T R 81");
    EXPECT_EQ(m_link.GetPort(), 3);
    EXPECT_EQ(m_link.GetBaudIndex(), 4);
}

TEST_F(LinkTest, AReOpenHandsTheWatcherTheNewDescriptor) {
    // Stopped at a breakpoint, the notification stays on; the re-open keeps it on.
    m_line.Answer(1, {'U'});
    ASSERT_EQ(m_link.Restart(&m_observer), 1);
    m_line.Incoming({0xBB, 0x80, 0x13});
    std::uint16_t pc = 0;
    ASSERT_EQ(m_link.ReadBreakReport(pc), 1);
    m_line.ClearTrace();
    m_line.HangUp();
    m_line.Answer(1, {'U'});
    EXPECT_EQ(m_link.WriteSfr(0x90, 0x0F), 1);
    EXPECT_EQ(m_line.Trace(), "R N- close reopen cfg2 T R N+ 9B 90 0F");
    EXPECT_TRUE(m_line.NotifyEnabled());
    EXPECT_EQ(m_observer.Fd(), m_line.Fd());
}

TEST_F(LinkTest, AnExplicitOpenEndsTheRetries) {
    m_line.HangUp();
    m_line.SetOpenResult(-1);
    EXPECT_EQ(m_link.Probe(), -1);
    EXPECT_EQ(m_link.OpenPort(9, 2), 0); // refused before the device is touched
    m_line.SetOpenResult(0);
    m_line.ClearTrace();
    EXPECT_EQ(m_link.Probe(), -1);
    EXPECT_EQ(m_line.Trace(), "R");
}

} // namespace

TEST_F(LinkTest, AnOpenThatFailedWhileTheDeviceWasAwayIsTriedAgainByTheNextCommands) {
    // The port dialog confirmed while the board is away: the line comes back with the board.
    ASSERT_EQ(m_link.OpenPort(1, 2), 1);
    m_line.HangUp();
    m_line.SetOpenResult(-1);
    ASSERT_EQ(m_link.OpenPort(3, 4), 0);
    m_line.ClearTrace();
    EXPECT_EQ(m_link.Probe(), -1);
    EXPECT_EQ(m_line.Trace(), "R open3");
    EXPECT_EQ(m_link.GetPort(), 1);
    m_line.SetOpenResult(0);
    m_line.ClearTrace();
    m_line.Answer(1, {'K'});
    EXPECT_EQ(m_link.Probe(), 1);
    EXPECT_EQ(m_line.Trace(), "R open3 cfg4 T R 81");
    EXPECT_EQ(m_link.GetPort(), 3);
    EXPECT_EQ(m_link.GetBaudIndex(), 4);
    // Open again: no second try of the old settings.
    m_line.ClearTrace();
    m_line.Answer(1, {'K'});
    EXPECT_EQ(m_link.Probe(), 1);
    EXPECT_EQ(m_line.Trace(), "R 81");
}

} // namespace zandrel
