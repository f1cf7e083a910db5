#include "debug/debug_result.h"

#include "link/link_error_text.h"
#include "sim/sim_result.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace zandrel {

namespace {

// Every code above the link has a message of its own, distinct from the others' (two codes of
// one meaning share it), so that no front end ever shows "Interner Fehler: fehler" for them.
TEST(DebugResult, EveryNamedCodeHasItsOwnText) {
    const LinkResult codes[] = {
        debug_code::kNoFreeSlot,      debug_code::kSlotOverlap,    debug_code::kRunning,
        debug_code::kUnknownSymbol,   debug_code::kNoBreakpoint,   debug_code::kTooClose,
        debug_code::kNotSupported,    debug_code::kLineStepFailed, debug_code::kNoLineCode,
        debug_code::kNoReturnAddress, debug_code::kNoHistory,      debug_code::kUnusableStack,
        sim_code::kHistoryStart,      sim_code::kNeedsBoard,       sim_code::kCannotWrite,
        sim_code::kNoStateFile,       sim_code::kReservedOpcode,
    };
    std::set<std::string> texts;
    for (const LinkResult code : codes) {
        EXPECT_TRUE(HasErrorText(code)) << code;
        EXPECT_TRUE(texts.insert(DebugErrorText(code)).second) << code;
    }
    EXPECT_EQ(DebugErrorText(sim_code::kRunning), DebugErrorText(debug_code::kRunning));
    EXPECT_NE(DebugErrorText(sim_code::kNeedsBoard).find("Platine"), std::string::npos);
}

// The link's table passes through unchanged; outside every table is the internal error.
TEST(DebugResult, LinkCodesKeepTheLinksTextAndOthersAreInternal) {
    for (LinkResult code = -10; code <= -1; ++code) {
        EXPECT_EQ(DebugErrorText(code), std::string(LinkErrorText(code))) << code;
        EXPECT_TRUE(HasErrorText(code)) << code;
    }
    for (const LinkResult code :
         {LinkResult{-11}, LinkResult{-29}, LinkResult{0}, LinkResult{1}, LinkResult{-32768}}) {
        EXPECT_EQ(DebugErrorText(code), std::string(kInternalErrorText)) << code;
        EXPECT_FALSE(HasErrorText(code)) << code;
    }
}

// A result carries its reason where the code alone cannot say it; a plain code converts both
// ways, so the named codes compare as they did.
TEST(DebugResult, TheReasonBeatsTheCodesText) {
    const DebugResult plain = debug_code::kTooClose;
    EXPECT_EQ(plain, debug_code::kTooClose);
    EXPECT_FALSE(plain.Ok());
    EXPECT_EQ(plain.Text(), "Breakpoints müssen sich um 3 Bytes unterscheiden");
    const DebugResult reasoned(debug_code::kNoLineCode, "Zeile 3 enthält keinen Code.");
    EXPECT_EQ(reasoned.Code(), debug_code::kNoLineCode);
    EXPECT_EQ(reasoned.Text(), "Zeile 3 enthält keinen Code.");
    EXPECT_TRUE(DebugResult(1).Ok());
    EXPECT_TRUE(DebugResult(0).Ok()); // slot 0
}

} // namespace

} // namespace zandrel
