// Conditions, hit conditions and log messages of breakpoints, decided on the example stopped
// by the emulator where it counts its passes.
#include "debug/breakpoint_condition.h"
#include "emu_target.h"

#include <gtest/gtest.h>

namespace zandrel {

namespace {

class BreakpointConditions : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(CCdbReader::ReadFile(example::Path("sensor_log.cdb"), info), 1);
        target.Load();
        at = example::AddressOf(info, "passes++;");
        ASSERT_NE(at, 0);
    }

    // Runs to the line pass by pass and returns, for each pass, whether it stopped and what
    // it logged.
    std::vector<CBreakpointCondition::Outcome> Passes(CBreakpointCondition& condition, int n) {
        std::vector<CBreakpointCondition::Outcome> outcomes;
        for (int i = 0; i < n; ++i) {
            target.RunTo(at);
            outcomes.push_back(condition.Arrive(info, target));
        }
        return outcomes;
    }

    static std::vector<bool> Stops(const std::vector<CBreakpointCondition::Outcome>& outcomes) {
        std::vector<bool> stops;
        for (const auto& o : outcomes) {
            stops.push_back(o.stop);
        }
        return stops;
    }

    CDebugInfo info;
    EmuTarget target;
    std::uint16_t at = 0;
};

TEST_F(BreakpointConditions, WhenTheProgramStops) {
    // passes counts 0, 1, 2, ... at the line's arrivals.
    struct Case {
        const char* condition;
        const char* hit;
        std::vector<bool> stops;
    };
    const Case cases[] = {
        {"", "", {true, true, true, true, true, true}},
        {"passes == 3", "", {false, false, false, true, false, false}},
        {"passes % 2", "", {false, true, false, true, false, true}},
        {"passes >= 2 && passes < 4", "", {false, false, true, true, false, false}},
        {"", ">= 4", {false, false, false, true, true, true}},
        {"", "4", {false, false, false, true, true, true}},
        {"", "== 2", {false, true, false, false, false, false}},
        {"", "% 3", {false, false, true, false, false, true}},
        // The hits count only the arrivals where the condition holds.
        {"passes > 1", "== 2", {false, false, false, true, false, false}},
    };
    for (const Case& c : cases) {
        EmuTarget fresh;
        fresh.Load();
        std::swap(target.cpu, fresh.cpu);
        CBreakpointCondition condition;
        ASSERT_EQ(condition.Set(info, at, c.condition, c.hit, ""), "") << c.condition << c.hit;
        EXPECT_EQ(Stops(Passes(condition, 6)), c.stops) << c.condition << " / " << c.hit;
    }
}

TEST_F(BreakpointConditions, ALogpointWritesAndRunsOn) {
    CBreakpointCondition condition;
    ASSERT_EQ(condition.Set(info, at, "", "", "pass {passes}, window[1]={window[1] - passes}!"),
              "");
    const auto outcomes = Passes(condition, 3);
    for (std::size_t i = 0; i < outcomes.size(); ++i) {
        EXPECT_FALSE(outcomes[i].stop);
        EXPECT_EQ(outcomes[i].log, "pass " + std::to_string(i) + ", window[1]=3!") << i;
    }
    // With a hit condition it logs only where that holds.
    CBreakpointCondition every;
    ASSERT_EQ(every.Set(info, at, "", "% 2", "{passes}"), "");
    std::vector<std::string> logs;
    for (const auto& o : Passes(every, 4)) {
        logs.push_back(o.log);
    }
    EXPECT_EQ(logs, (std::vector<std::string>{"", "4", "", "6"}));
}

TEST_F(BreakpointConditions, WhatDoesNotParseIsRefusedWithTheReason) {
    struct Case {
        const char* condition;
        const char* hit;
        const char* log;
        const char* error; // a piece of it
    };
    const Case cases[] = {
        {"passes ==", "", "", "Bedingung „passes ==“: Ausdruck fehlt"},
        {"no_such > 1", "", "", "Unbekannter Name: no_such"},
        {"(passes", "", "", ") fehlt"},
        {"", ">= x", "", "Trefferbedingung „>= x“"},
        {"", "% 0", "", "Trefferbedingung"},
        {"", "-3", "", "Trefferbedingung"},
        {"", "", "pass {passes", "„{“ ohne „}“"},
        {"", "", "pass } {passes}", "„}“ ohne „{“"},
        {"", "", "{nope}", "Logmeldung, „{nope}“: Unbekannter Name: nope"},
    };
    for (const Case& c : cases) {
        CBreakpointCondition condition;
        const std::string error = condition.Set(info, at, c.condition, c.hit, c.log);
        EXPECT_NE(error.find(c.error), std::string::npos) << c.error << " -> " << error;
    }
    // A division by zero is a matter of the values at the arrival, not of the form.
    CBreakpointCondition division;
    EXPECT_EQ(division.Set(info, at, "1 / (passes - 1)", "", ""), "");
}

} // namespace

} // namespace zandrel
