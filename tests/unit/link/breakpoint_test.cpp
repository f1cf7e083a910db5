#include "link_fixture.h"

namespace {

TEST_F(LinkTest, SetBreakpointKeepsTheReplacedBytes) {
    m_line.Answer(3, {0x12, 0x34, 0x56});
    EXPECT_EQ(m_link.SetBreakpoint(0x8123), 0);
    EXPECT_EQ(m_line.Trace(), "R 93 81 23");
    EXPECT_EQ(m_link.GetBreakpointCount(), 1);
    EXPECT_EQ(m_link.GetBreakpointAddress(0), 0x8123);
    const BreakpointSlot& slot = m_link.GetBreakpointTable().Slot(0);
    EXPECT_EQ(slot.m_address, 0x8123);
    EXPECT_EQ(slot.m_saved, (std::array<std::uint8_t, 3>{0x12, 0x34, 0x56}));
}

TEST_F(LinkTest, ABreakpointWithoutAllThreeBytesIsNotRecorded) {
    m_line.Answer(3, {0x12, 0x34});
    EXPECT_EQ(m_link.SetBreakpoint(0x8123), -1);
    EXPECT_EQ(m_link.GetBreakpointCount(), 0);
}

TEST_F(LinkTest, TheTwentyFirstBreakpointIsRefusedBeforeAnyTraffic) {
    for (int i = 0; i < 20; ++i) {
        m_line.Answer(3, {i, i, i});
        EXPECT_EQ(m_link.SetBreakpoint(static_cast<std::uint16_t>(0x8000 + 3 * i)), i);
    }
    m_line.ClearTrace();
    EXPECT_EQ(m_link.SetBreakpoint(0x9000), -8);
    EXPECT_EQ(m_line.Trace(), "");
    EXPECT_EQ(m_link.GetBreakpointCount(), 20);
    EXPECT_EQ(m_link.GetBreakpointTable().Slot(20).m_address, -1);
}

TEST_F(LinkTest, RemoveBreakpointSendsTheSavedBytesAndClosesTheGap) {
    Plant(0x8000, {0xA1, 0xA2, 0xA3});
    Plant(0x8010, {0xB1, 0xB2, 0xB3});
    Plant(0x8020, {0xC1, 0xC2, 0xC3});
    m_line.Answer(6, {'U'});
    EXPECT_EQ(m_link.RemoveBreakpoint(0), 1);
    EXPECT_EQ(m_line.Trace(), "R 95 80 00 A1 A2 A3");
    EXPECT_EQ(m_link.GetBreakpointCount(), 2);
    EXPECT_EQ(m_link.GetBreakpointAddress(0), 0x8010);
    EXPECT_EQ(m_link.GetBreakpointAddress(1), 0x8020);
    EXPECT_EQ(m_link.GetBreakpointTable().Slot(2).m_address, -1);
    EXPECT_EQ(m_link.GetBreakpointTable().Slot(1).m_saved[2], 0xC3);
}

TEST_F(LinkTest, ABreakpointNotAcknowledgedStaysInTheTable) {
    Plant(0x8000, {1, 2, 3});
    m_line.Answer(6, {'K'});
    EXPECT_EQ(m_link.RemoveBreakpoint(0), -1);
    EXPECT_EQ(m_link.GetBreakpointCount(), 1);
}

TEST_F(LinkTest, RemoveBreakpointOfABadIndexSendsNothing) {
    Plant(0x8000, {1, 2, 3});
    for (int index : {-1, 1, 20, 21}) {
        EXPECT_EQ(m_link.RemoveBreakpoint(index), -1) << index;
    }
    EXPECT_EQ(m_line.Trace(), "");
    EXPECT_EQ(m_link.GetBreakpointCount(), 1);
}

TEST_F(LinkTest, RemoveAllLiftsInTableOrderAndStopsAtTheFirstFailure) {
    EXPECT_EQ(m_link.RemoveAllBreakpoints(), 1);
    EXPECT_EQ(m_line.Trace(), "");
    Plant(0x8000, {1, 2, 3});
    Plant(0x8010, {4, 5, 6});
    Plant(0x8020, {7, 8, 9});
    m_line.Answer(6, {'U'});
    EXPECT_EQ(m_link.RemoveAllBreakpoints(), -1);
    EXPECT_EQ(m_line.Trace(), "R 95 80 00 01 02 03 R 95 80 10 04 05 06");
    EXPECT_EQ(m_link.GetBreakpointCount(), 2);
    m_line.Answer(6, {'U'});
    m_line.Answer(6, {'U'});
    EXPECT_EQ(m_link.RemoveAllBreakpoints(), 1);
    EXPECT_EQ(m_link.GetBreakpointCount(), 0);
}

TEST_F(LinkTest, ForgetAndLookUpNeedNoTraffic) {
    Plant(0x8000, {1, 2, 3});
    EXPECT_EQ(m_link.GetBreakpointAddress(-1), 0);
    EXPECT_EQ(m_link.GetBreakpointAddress(1), 0);
    m_link.ForgetBreakpoints();
    EXPECT_EQ(m_link.GetBreakpointCount(), 0);
    EXPECT_EQ(m_link.GetBreakpointAddress(0), 0);
    EXPECT_EQ(m_line.Trace(), "");
}

} // namespace
