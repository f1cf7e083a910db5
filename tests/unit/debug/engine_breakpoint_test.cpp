#include "debug/debug_result.h"
#include "engine_fixture.h"

namespace zandrel {

namespace {

class BreakpointTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Download(0x8000, std::vector<std::uint8_t>(0x80, 0x00));
        m_engine.Symbols().Add({"add_entry", 0x8054, SymbolKind::kCode, ""});
        m_engine.Symbols().Add({"_main", 0x8030, SymbolKind::kCode, ""});
    }
};

TEST_F(BreakpointTest, TheListNamesTheLabelAtEachAddress) {
    PlantUser(0x8054);
    PlantUser(0x8010);
    const auto list = m_engine.Breakpoints();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].m_address, 0x8054);
    EXPECT_EQ(list[0].m_name, "add_entry");
    EXPECT_EQ(list[1].m_address, 0x8010);
    EXPECT_EQ(list[1].m_name, "");
}

TEST_F(BreakpointTest, AddRemoveAndToggleWorkByAddress) {
    EXPECT_EQ(m_engine.AddBreakpoint(0x8030), 0);
    EXPECT_EQ(m_engine.AddBreakpoint(0x8030), 0); // already there: nothing sent again
    EXPECT_EQ(m_board.Count(0x93), 1);
    EXPECT_EQ(m_engine.RemoveBreakpoint(0x8040), debug_code::kNoBreakpoint);
    EXPECT_EQ(m_engine.ToggleBreakpoint(0x8030), 1);
    EXPECT_FALSE(m_engine.HasBreakpoint(0x8030));
    EXPECT_EQ(m_engine.ToggleBreakpoint(0x8030), 0);
    EXPECT_TRUE(m_engine.HasBreakpoint(0x8030));
    EXPECT_EQ(m_board.Patches(), 1);
    // Patches that share a byte would corrupt the code: refused, as the dialog refuses them.
    EXPECT_EQ(m_engine.AddBreakpoint(0x8032), debug_code::kTooClose);
    EXPECT_EQ(m_engine.AddBreakpoint(0x802E), debug_code::kTooClose);
    EXPECT_EQ(m_engine.AddBreakpoint(0x8033), 1);
    EXPECT_EQ(m_board.Patches(), 2);
}

TEST_F(BreakpointTest, SetBreakpointsTouchesOnlyWhatChanges) {
    const std::uint16_t first[] = {0x8000, 0x8010, 0x8020};
    ASSERT_EQ(m_engine.SetBreakpoints(first), 1);
    const int plants = m_board.Count(0x93);
    const std::uint16_t second[] = {0x8010, 0x8030};
    ASSERT_EQ(m_engine.SetBreakpoints(second), 1);
    EXPECT_EQ(m_board.Count(0x93) - plants, 1); // 8030
    EXPECT_EQ(m_board.Count(0x95), 2);          // 8000 and 8020
    std::vector<std::uint16_t> now;
    for (const auto& b : m_engine.Breakpoints()) {
        now.push_back(b.m_address);
    }
    EXPECT_EQ(now, (std::vector<std::uint16_t>{0x8010, 0x8030}));
}

TEST_F(BreakpointTest, CommandsThatNeedAStoppedProgramRefuseWhileItRuns) {
    m_board.SetPath({{0x8000, 0x07}});
    ASSERT_EQ(m_engine.Continue(0x8000), 1);
    std::optional<StopEvent> stop;
    std::uint8_t b = 0;
    EXPECT_EQ(m_engine.AddBreakpoint(0x8010), debug_code::kRunning);
    EXPECT_EQ(m_engine.StepOver(0x8000, stop), debug_code::kRunning);
    EXPECT_EQ(m_engine.StepOut(0x8000, m_ran), debug_code::kRunning);
    EXPECT_EQ(m_engine.ReadData(MemorySpace::InternalData, 0x30, std::span(&b, 1)),
              debug_code::kRunning);
    EXPECT_EQ(m_board.Count(0x93), 0);
    EXPECT_EQ(m_board.Count(0xA5), 0);
}

} // namespace

} // namespace zandrel
