#include "link_fixture.h"

#include <cstdio>

namespace zandrel {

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

// The program the user sees and edits is the one that runs, whatever patches are planted.
namespace {
TEST_F(LinkTest, CodeReadsUnderAPatchShowTheSavedBytes) {
    Plant(0x8010, {0xA1, 0xA2, 0xA3});
    Plant(0xFFFF, {0xF1, 0xF2, 0xF3}); // goes on at 0000h and 0001h
    struct Case {
        MemorySpace space;
        std::uint16_t address;
        int shown;
    };
    const Case cases[] = {
        {MemorySpace::Program, 0x800F, 0x12},
        {MemorySpace::Program, 0x8010, 0xA1},
        {MemorySpace::Program, 0x8012, 0xA3},
        {MemorySpace::Program, 0x8013, 0x12},
        {MemorySpace::ExternalData, 0x8011, 0xA2},
        {MemorySpace::Program, 0x0001, 0xF3},
        // External data below 8000h is another RAM than the code.
        {MemorySpace::ExternalData, 0x0000, 0x12},
        {MemorySpace::InternalData, 0x0010, 0x12},
    };
    for (const auto& c : cases) {
        m_line.Answer(1, {0x12}); // the board's byte, the patch's own where one is planted
        std::uint8_t value = 0;
        EXPECT_EQ(m_link.ReadMemory(c.space, c.address, value), 1);
        EXPECT_EQ(value, c.shown) << std::hex << c.address;
    }
}

TEST_F(LinkTest, AWriteUnderAPatchKeepsThePatchAndIsLiftedWithIt) {
    Plant(0x8010, {0xA1, 0xA2, 0xA3});
    EXPECT_EQ(m_link.WriteMemory(MemorySpace::ExternalData, 0x8011, 0x77), 1);
    EXPECT_EQ(m_line.Trace(), "");
    std::uint8_t value = 0;
    m_line.Answer(1, {0x12});
    EXPECT_EQ(m_link.ReadMemory(MemorySpace::Program, 0x8011, value), 1);
    EXPECT_EQ(value, 0x77);
    m_line.ClearTrace();
    m_line.Answer(6, {'U'});
    EXPECT_EQ(m_link.RemoveBreakpoint(0), 1);
    EXPECT_EQ(m_line.Trace(), "R 95 80 10 A1 77 A3");
    // With the patch gone, the same write goes to the board.
    m_line.ClearTrace();
    m_line.Answer(4, {'U'});
    EXPECT_EQ(m_link.WriteMemory(MemorySpace::ExternalData, 0x8011, 0x78), 1);
    EXPECT_EQ(m_line.Trace(), "R A3 80 11 78");
}

TEST_F(LinkTest, WritesBesideAPatchOrBelow8000hGoToTheBoard) {
    Plant(0x8010, {0xA1, 0xA2, 0xA3});
    for (const std::uint16_t address : {0x800F, 0x8013, 0x0010}) {
        m_line.ClearTrace();
        m_line.Answer(4, {'U'});
        EXPECT_EQ(m_link.WriteMemory(MemorySpace::ExternalData, address, 0x55), 1);
        char expected[32];
        std::snprintf(expected, sizeof expected, "R A3 %02X %02X 55", address >> 8, address & 0xFF);
        EXPECT_EQ(m_line.Trace(), expected);
    }
    EXPECT_EQ(m_link.GetBreakpointTable().Slot(0).m_saved,
              (std::array<std::uint8_t, 3>{0xA1, 0xA2, 0xA3}));
}
} // namespace

} // namespace zandrel
