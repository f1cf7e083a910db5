// Breakpoints on the simulator are no patches: the monitor's 20 slots and its 3-byte rule do
// not hold there, while on the monitor they still do.
#include "engine_fixture.h"

#include "debug/debug_result.h"
#include "debug/sim_target.h"

#include <unistd.h>

namespace zandrel {

namespace {

// 8000 NOP, 8001 SJMP 8001h, 8003 a run of NOPs, 803E SJMP 8003h.
std::vector<std::uint8_t> NopSled() {
    std::vector<std::uint8_t> p(64, 0x00);
    p[1] = 0x80; // SJMP 8001h: the NOP at 8000 is followed by a branch target
    p[2] = 0xFE;
    p[3] = 0x00;
    p[62] = 0x80; // SJMP 8000h
    p[63] = 0xC3;
    return p;
}

class SimBreakpoints : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string path = m_dir.Write("prog.hex", IntelHexText(0x8000, NopSled()));
        ASSERT_TRUE(m_engine.LoadProgram(path));
        ASSERT_EQ(m_engine.Download(path, nullptr), 1);
        m_engine.SetPc(0x8003);
    }

    /// The stop the simulator's worker reports, waited for up to a second.
    std::optional<StopEvent> WaitStop() {
        for (int i = 0; i < 1000; ++i) {
            if (auto s = m_engine.OnBreakReport()) {
                return s;
            }
            usleep(1000);
        }
        return std::nullopt;
    }

    TempDir m_dir;
    CSimTarget m_target{SimOptions{}};
    CDebugEngine m_engine{m_target, nullptr};
};

} // namespace

TEST_F(SimBreakpoints, MoreThanTwentyOneByteApartAreAllPlantedAndHit) {
    std::vector<std::uint16_t> planted;
    for (std::uint16_t a = 0x8004; a < 0x8004 + 30; ++a) {
        ASSERT_GE(m_engine.AddBreakpoint(a), 0) << a;
        planted.push_back(a);
    }
    EXPECT_EQ(m_engine.Breakpoints().size(), planted.size());
    for (const std::uint16_t a : planted) {
        ASSERT_EQ(m_engine.Continue(m_engine.Pc()), 1);
        const std::optional<StopEvent> stop = WaitStop();
        ASSERT_TRUE(stop);
        EXPECT_EQ(stop->m_reason, StopReason::kBreakpoint);
        EXPECT_EQ(stop->m_pc, a);
    }
    // The list replaced at once, and a temporary right beside a user breakpoint.
    ASSERT_EQ(m_engine.ReplaceBreakpoints(planted), 1);
    const std::uint16_t beside[] = {0x8003};
    ASSERT_EQ(m_engine.RunUntil(0x8022, beside, std::nullopt, StopReason::kTarget), 1);
    const std::optional<StopEvent> stop = WaitStop();
    ASSERT_TRUE(stop);
    EXPECT_EQ(stop->m_reason, StopReason::kTarget);
    EXPECT_EQ(stop->m_pc, 0x8003);
}

TEST_F(SimBreakpoints, EveryAddressIsSafeWithoutPatches) {
    EXPECT_EQ(m_engine.PatchSafety().Check(0x8000), "");
}

TEST_F(EngineTest, TheMonitorKeepsItsTwentySlotsAndThreeBytes) {
    Download(0x8000, NopSled());
    EXPECT_NE(m_engine.PatchSafety().Check(0x8000), "");
    ASSERT_GE(m_engine.AddBreakpoint(0x8010), 0);
    EXPECT_EQ(m_engine.AddBreakpoint(0x8011), debug_code::kTooClose);
    for (std::uint16_t i = 1; i < 20; ++i) {
        ASSERT_GE(m_engine.AddBreakpoint(static_cast<std::uint16_t>(0x8010 + 3 * i)), 0) << i;
    }
    EXPECT_EQ(m_engine.AddBreakpoint(0x8010 + 3 * 20), link_code::kTooManyBreakpoints);
}

// Changing the target is a new connection: nothing of the monitor's session carries over, the
// board hears nothing more, and the simulator plants by its own rules; going back finds the
// board's own table as the board keeps it.
TEST_F(EngineTest, ChangingTheTargetStartsAFreshSessionThere) {
    Download(0x8000, NopSled());
    ASSERT_GE(m_engine.AddBreakpoint(0x8010), 0);
    ASSERT_EQ(m_engine.SetBreakpointCondition(0x8010, "1", "", ""), "");
    m_board.SetPath({{0x8000, 0x07}});
    ASSERT_EQ(m_engine.Continue(0x8000), 1);
    ASSERT_TRUE(m_engine.IsRunning());
    ASSERT_TRUE(m_line.NotifyEnabled());
    const std::size_t sentBefore = m_line.Sent().size();

    CSimTarget sim{SimOptions{}};
    m_engine.ChangeTarget(sim);
    EXPECT_FALSE(m_line.NotifyEnabled()) << "the old board still reports to the front end";
    EXPECT_FALSE(m_engine.IsRunning());
    EXPECT_FALSE(m_engine.ImageOnBoard());
    EXPECT_EQ(m_engine.Image().Count(), 0U);
    EXPECT_TRUE(m_engine.Breakpoints().empty());
    EXPECT_EQ(m_engine.BreakpointConditionAt(0x8010), nullptr);
    EXPECT_EQ(m_engine.Pc(), CTargetLink::kProgramStart);
    EXPECT_TRUE(m_engine.Capabilities().m_stepBack);

    const std::string path = m_dir.Write("sim.hex", IntelHexText(0x8000, NopSled()));
    ASSERT_TRUE(m_engine.LoadProgram(path));
    ASSERT_EQ(m_engine.Download(path, nullptr), 1);
    ASSERT_GE(m_engine.AddBreakpoint(0x8004), 0);
    EXPECT_GE(m_engine.AddBreakpoint(0x8005), 0) << "the simulator has no 3-byte rule";
    StopEvent stop;
    ASSERT_EQ(m_engine.StepInstruction(0x8000, stop), 1);
    EXPECT_EQ(stop.m_pc, 0x8001);
    EXPECT_EQ(m_line.Sent().size(), sentBefore) << "the board heard the simulator's session";

    m_engine.ChangeTarget(m_target);
    EXPECT_FALSE(m_engine.ImageOnBoard());
    ASSERT_EQ(m_engine.Breakpoints().size(), 1U);
    EXPECT_EQ(m_engine.Breakpoints()[0].m_address, 0x8010);
}

} // namespace zandrel
