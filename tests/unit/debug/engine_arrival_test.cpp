// How the engine decides an arrival at a breakpoint: the conditions, hit counts and log
// messages of every breakpoint standing at the address, and what a step had planted.
#include "engine_fixture.h"

namespace zandrel {

namespace {

using Visit = FakeMonitor::Visit;

// One breakpoint's texts: by address (the GUI's, id 0) or numbered (a front end's own ids).
struct Rule {
    int id;
    const char* condition;
    const char* hit;
    const char* log;
};

struct ArrivalCase {
    const char* what;
    std::vector<Rule> rules; // all at 8010h
    std::uint16_t stop;      // 8010h, or 8030h where every arrival ran on
    int arrivals;            // continues the run took (the start included)
    std::vector<std::string> notes;
};

class ArrivalTest : public EngineTest, public ::testing::WithParamInterface<ArrivalCase> {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Download(0x8000, std::vector<std::uint8_t>(0x80, 0x00));
        // 8010h is passed three times, then the run ends at a plain breakpoint at 8030h.
        m_board.SetPath({{0x8000, 0x50},
                         {0x8010, 0x50},
                         {0x8020, 0x50},
                         {0x8010, 0x50},
                         {0x8020, 0x50},
                         {0x8010, 0x50},
                         {0x8020, 0x50},
                         {0x8030, 0x50}});
    }
};

TEST_P(ArrivalTest, EveryBreakpointAtTheAddressIsDecidedOnItsOwn) {
    const ArrivalCase& c = GetParam();
    PlantUser(0x8010);
    PlantUser(0x8030);
    for (const Rule& r : c.rules) {
        const std::string error =
            r.id == 0 ? m_engine.SetBreakpointCondition(0x8010, r.condition, r.hit, r.log)
                      : m_engine.SetNumberedBreakpoint(r.id, 0x8010, r.condition, r.hit, r.log);
        ASSERT_EQ(error, "");
    }
    const int continues = m_board.Count(0x8F);
    ASSERT_EQ(m_engine.Continue(0x8000), 1);
    const auto stop = WaitStop();
    ASSERT_TRUE(stop.has_value());
    EXPECT_EQ(stop->m_pc, c.stop);
    EXPECT_EQ(stop->m_reason, StopReason::kBreakpoint);
    EXPECT_EQ(stop->m_error, 1);
    EXPECT_EQ(m_board.Count(0x8F) - continues, c.arrivals);
    EXPECT_EQ(m_engine.TakeBreakpointNotes(), c.notes);
    EXPECT_FALSE(m_engine.IsRunning());
    EXPECT_EQ(m_engine.Breakpoints().size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ArrivalTest,
    ::testing::Values(
        ArrivalCase{"plain", {}, 0x8010, 1, {}},
        ArrivalCase{"false", {{0, "0", "", ""}}, 0x8030, 4, {}},
        ArrivalCase{"true", {{0, "2 > 1", "", ""}}, 0x8010, 1, {}},
        ArrivalCase{"second hit", {{0, "", "== 2", ""}}, 0x8010, 2, {}},
        ArrivalCase{"every third", {{0, "", "% 3", ""}}, 0x8010, 3, {}},
        ArrivalCase{"condition and hit", {{0, "1", ">= 2", ""}}, 0x8010, 2, {}},
        ArrivalCase{"logpoint", {{0, "", "", "x"}}, 0x8030, 4, {"x", "x", "x"}},
        ArrivalCase{"logpoint from its second hit", {{0, "", ">= 2", "x"}}, 0x8030, 4, {"x", "x"}},
        ArrivalCase{"undecided stops",
                    {{0, "1 / 0", "", ""}},
                    0x8010,
                    1,
                    {"Bedingung \xE2\x80\x9E"
                     "1 / 0\xE2\x80\x9C: Division durch null"}},
        // Two breakpoints at one address (a line's and a routine's): one patch, each decided.
        ArrivalCase{"false beside plain", {{1, "0", "", ""}, {2, "", "", ""}}, 0x8010, 1, {}},
        ArrivalCase{"two false", {{1, "0", "", ""}, {2, "1 == 2", "", ""}}, 0x8030, 4, {}},
        ArrivalCase{"log beside a hit count",
                    {{1, "", "", "a"}, {2, "", "== 3", ""}},
                    0x8010,
                    3,
                    {"a", "a", "a"}},
        ArrivalCase{"two hit counts", {{1, "", "== 2", ""}, {2, "", "== 3", ""}}, 0x8010, 2, {}},
        ArrivalCase{"two logpoints",
                    {{1, "", "", "a"}, {2, "", "", "b"}},
                    0x8030,
                    4,
                    {"a", "b", "a", "b", "a", "b"}},
        ArrivalCase{"by address and numbered",
                    {{0, "", "", "a"}, {7, "", "", "b"}},
                    0x8030,
                    4,
                    {"a", "b", "a", "b", "a", "b"}}),
    [](const ::testing::TestParamInfo<ArrivalCase>& info) {
        std::string name;
        for (const char* p = info.param.what; *p != '\0'; ++p) {
            name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        }
        return name;
    });

TEST_F(EngineTest, EachNumberedBreakpointCountsItsOwnHitsAndKeepsThemWhileItsTextsStay) {
    Download(0x8000, std::vector<std::uint8_t>(0x80, 0x00));
    m_board.SetPath({{0x8000, 0x50},
                     {0x8010, 0x50},
                     {0x8020, 0x50},
                     {0x8010, 0x50},
                     {0x8020, 0x50},
                     {0x8010, 0x50}});
    PlantUser(0x8010);
    ASSERT_EQ(m_engine.SetNumberedBreakpoint(1, 0x8010, "", "== 2", ""), "");
    ASSERT_EQ(m_engine.SetNumberedBreakpoint(2, 0x8010, "0", "", ""), "");
    ASSERT_EQ(m_engine.Continue(0x8000), 1);
    ASSERT_TRUE(WaitStop().has_value());
    EXPECT_EQ(m_engine.NumberedBreakpoint(1)->Hits(), 2);
    EXPECT_EQ(m_engine.NumberedBreakpoint(2)->Hits(), 0); // its condition never held
    // The same texts again keep the count; a refused text changes nothing; forgotten is gone.
    ASSERT_EQ(m_engine.SetNumberedBreakpoint(1, 0x8010, "", "== 2", ""), "");
    EXPECT_EQ(m_engine.NumberedBreakpoint(1)->Hits(), 2);
    EXPECT_NE(m_engine.SetNumberedBreakpoint(1, 0x8010, "(", "", ""), "");
    EXPECT_EQ(m_engine.NumberedBreakpoint(1)->HitCondition(), "== 2");
    const int keep[] = {2};
    m_engine.KeepNumberedBreakpoints(keep);
    EXPECT_EQ(m_engine.NumberedBreakpoint(1), nullptr);
    ASSERT_NE(m_engine.NumberedBreakpoint(2), nullptr);
}

// 8040 LCALL 8060, 8043 NOP..., 8060 INC A, 8061 RET.
const std::vector<std::uint8_t> kCall = [] {
    std::vector<std::uint8_t> p(0x30, 0x00);
    p[0x00] = 0x12;
    p[0x01] = 0x80;
    p[0x02] = 0x60;
    p[0x20] = 0x04;
    p[0x21] = 0x22;
    return p;
}();

TEST_F(EngineTest, ABreakpointThatRunsOnLeavesTheStepUnderWayToItsEnd) {
    Download(0x8040, kCall);
    PlantUser(0x8060);
    ASSERT_EQ(m_engine.SetBreakpointCondition(0x8060, "", "", "drin"), "");
    m_board.SetPath({{0x8040, 0x50}, {0x8060, 0x52}, {0x8061, 0x52}, {0x8043, 0x50}});
    std::optional<StopEvent> none;
    ASSERT_EQ(m_engine.StepOver(0x8040, none), 1);
    auto stop = WaitStop();
    ASSERT_TRUE(stop.has_value());
    EXPECT_EQ(stop->m_reason, StopReason::kStep);
    EXPECT_EQ(stop->m_pc, 0x8043);
    EXPECT_EQ(m_engine.TakeBreakpointNotes(), std::vector<std::string>{"drin"});
    EXPECT_EQ(m_engine.TemporaryCount(), 0);
    EXPECT_EQ(m_board.Patches(), 1);

    // On the step's own target in a deeper frame: a false condition runs on to the frame's.
    ASSERT_EQ(m_engine.RemoveBreakpoint(0x8060), 1);
    PlantUser(0x8043);
    ASSERT_EQ(m_engine.SetBreakpointCondition(0x8043, "0", "", ""), "");
    m_board.SetPath({{0x8040, 0x50},
                     {0x8060, 0x52},
                     {0x8043, 0x54},
                     {0x8044, 0x54},
                     {0x8046, 0x54},
                     {0x8061, 0x54},
                     {0x8043, 0x50}});
    ASSERT_EQ(m_engine.StepOver(0x8040, none), 1);
    stop = WaitStop();
    ASSERT_TRUE(stop.has_value());
    EXPECT_EQ(stop->m_reason, StopReason::kStep);
    EXPECT_EQ(stop->m_pc, 0x8043);
    EXPECT_EQ(m_board.Pc(), 0x8043);
    EXPECT_EQ(m_engine.TemporaryCount(), 0);
}

} // namespace

} // namespace zandrel
