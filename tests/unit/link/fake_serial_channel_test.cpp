#include "support/fake_serial_channel.h"

#include <gtest/gtest.h>

#include <poll.h>

namespace zandrel {

namespace {

bool FdReadable(int fd) {
    pollfd pfd{fd, POLLIN, 0};
    return ::poll(&pfd, 1, 0) == 1;
}

class FakeLineTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(m_line.Open(1), 0); }
    int Read() {
        std::uint8_t b = 0;
        const int r = m_line.ReadByte(b);
        return r == 1 ? b : r - 10;
    }
    FakeClock m_clock;
    FakeSerialChannel m_line{m_clock};
};

TEST_F(FakeLineTest, StepsFireInOrderAfterTheirCountOfSentBytes) {
    m_line.Answer(2, {0x41}, 10);
    m_line.Answer(1, {0x42, 0x43}, 0, 5);
    m_line.WriteByte(0x01);
    EXPECT_EQ(m_line.InFlight() + m_line.Readable(), 0u);
    m_line.WriteByte(0x02); // fires the first step; the second counts from here
    EXPECT_EQ(m_line.InFlight(), 1u);
    m_line.WriteByte(0x03);
    EXPECT_EQ(m_line.PendingSteps(), 0u);
    EXPECT_EQ(Read(), 0x42);
    EXPECT_EQ(Read(), -10); // 0x43 is 5 ms away, 0x41 10 ms
    EXPECT_TRUE(m_line.WaitReadable(100));
    EXPECT_EQ(m_clock.Time(), 5u);
    EXPECT_EQ(Read(), 0x43);
    EXPECT_FALSE(m_line.WaitReadable(4));
    EXPECT_EQ(m_clock.Time(), 9u);
    EXPECT_TRUE(m_line.WaitReadable(1));
    EXPECT_EQ(Read(), 0x41);
    EXPECT_EQ(m_line.Trace(), "open1 01 02 03");
}

TEST_F(FakeLineTest, FlushDropsWhatArrivedAndKeepsWhatIsOnItsWay) {
    m_line.Incoming({1, 2});
    m_line.ArriveAfter(1, {3});
    m_line.FlushReceive();
    EXPECT_EQ(Read(), -10);
    m_line.AdvanceTime(1);
    EXPECT_EQ(Read(), 3);
    EXPECT_EQ(m_line.ReceiveFlushes(), 1);
}

TEST_F(FakeLineTest, AnErrorStaysUntilCleared) {
    m_line.Incoming({FakeSerialChannel::kError, 7});
    EXPECT_EQ(Read(), -11);
    EXPECT_EQ(Read(), -11);
    EXPECT_TRUE(m_line.WaitReadable(100));
    m_line.ClearError();
    EXPECT_EQ(Read(), 7);
}

TEST_F(FakeLineTest, TheDescriptorIsReadableExactlyWhileSomethingWaits) {
    const int fd = m_line.Fd();
    ASSERT_GE(fd, 0);
    EXPECT_FALSE(FdReadable(fd));
    m_line.ArriveAfter(10, {0xBB, 0x80});
    EXPECT_FALSE(FdReadable(fd));
    m_line.AdvanceTime(10);
    EXPECT_TRUE(FdReadable(fd));
    Read();
    EXPECT_TRUE(FdReadable(fd));
    Read();
    EXPECT_FALSE(FdReadable(fd));
    m_line.Close();
    EXPECT_EQ(m_line.Fd(), -1);
}

TEST_F(FakeLineTest, RefusedWritesAreNotSent) {
    m_line.SetWriteRefused(true);
    EXPECT_EQ(m_line.WriteByte(1), 0);
    EXPECT_TRUE(m_line.Sent().empty());
    m_line.SetWriteRefused(false);
    EXPECT_EQ(m_line.WriteByte(2), 1);
    EXPECT_EQ(m_line.TakeSent(), std::vector<std::uint8_t>{2});
    EXPECT_EQ(m_line.Trace(), "");
}

} // namespace

} // namespace zandrel
