// After bytes that no reply followed, the monitor may hold a command cut short; the next
// command waits until the monitor's time-out has dropped it, and only then.
#include "link_fixture.h"

#include <vector>

namespace zandrel {

namespace {
// At 2400 Bd: the monitor's 100 ms, the longest command's 15 bytes on the line (63 ms) and a
// margin of 20 ms, counted from the reply given up.
constexpr std::uint64_t kSettleMs = 100 + 63 + 20;

class DroppedCommand : public LinkTest {
protected:
    void SetUp() override {
        LinkTest::SetUp();
        m_line.SetSendHook([this](std::uint8_t) { m_sentAt.push_back(m_clock.Time()); });
    }
    std::vector<std::uint64_t> m_sentAt;
};
} // namespace

TEST_F(DroppedCommand, ANextCommandWaitsOutOnlyAReplyThatNeverBegan) {
    struct Case {
        const char* what;
        std::vector<int> firstReply; // to the first command, a register read
        bool waits;
    };
    const Case cases[] = {
        {"no reply at all", {}, true},
        {"a reply cut short: the monitor had the whole command", {1, 2, 3}, false},
        {"the whole reply", {1, 2, 7, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, false},
    };
    for (const Case& c : cases) {
        m_line.ClearTrace();
        m_sentAt.clear();
        if (!c.firstReply.empty()) {
            m_line.Answer(1, c.firstReply);
        }
        TargetRegisters regs;
        m_link.ReadRegisters(regs);
        const std::uint64_t gaveUp = m_clock.Time();
        m_line.Answer(1, {'K'});
        EXPECT_EQ(m_link.Probe(), 1) << c.what;
        ASSERT_EQ(m_sentAt.size(), 2u) << c.what;
        EXPECT_EQ(m_sentAt[1] - gaveUp, c.waits ? kSettleMs : 0u) << c.what;
    }
}

TEST_F(DroppedCommand, TheWaitIsPaidOnceAndTakesTheLateReplyAway) {
    std::uint16_t pc = 0;
    EXPECT_EQ(m_link.Continue(nullptr, 0x8040), -1); // "U" does not come
    // The dropped command's late answer, arriving while the link waits, is no reply of the
    // next command.
    m_line.ArriveAfter(50, {'U'});
    m_line.Answer(1, {0x80, 0x40});
    EXPECT_EQ(m_link.Stop(pc), 1);
    EXPECT_EQ(pc, 0x8040);
    m_sentAt.clear();
    m_line.Answer(1, {'K'});
    EXPECT_EQ(m_link.Probe(), 1);
    ASSERT_EQ(m_sentAt.size(), 1u);
    EXPECT_EQ(m_sentAt[0], m_clock.Time()) << "no second wait";
}

TEST_F(DroppedCommand, AReopenedPortHasNothingToWaitFor) {
    EXPECT_EQ(m_link.Probe(), -1);
    ASSERT_EQ(m_link.OpenPort(1, 7), 1);
    const std::uint64_t opened = m_clock.Time();
    m_line.Answer(1, {'K'});
    EXPECT_EQ(m_link.Probe(), 1);
    ASSERT_FALSE(m_sentAt.empty());
    EXPECT_EQ(m_sentAt.back(), opened);
}

} // namespace zandrel
