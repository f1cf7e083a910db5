/*
 * Checks the lookup from link result codes to their German messages over the whole range -10 to
 * -1, and with codes on both sides of that range.
 */
#include "link/link_error_text.h"

#include <gtest/gtest.h>

namespace zandrel {

TEST(LinkErrorText, TableFromMinusTenToMinusOne) {
    struct Case {
        LinkResult code;
        std::string_view text;
    };
    const Case cases[] = {
        {-1, "Controller antwortet nicht!"},
        {-2, "Datei kann nicht geöffnet werden"},
        {-3, "Kein Intel-Hex-Dateiformat"},
        {-4, "Keine Datei geöffnet"},
        {-5, "Schnittstelle kann nicht geöffnet werden"},
        {-6, "Zuwenig Speicher"},
        {-7, "Zuerst Datei downladen"},
        {-8, "Maximal 20 Breakpoints"},
        {-9, "Prüfsummenfehler"},
        {-10, "Zeitüberschreitung bei Breakpointabarbeitung"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LinkErrorText(c.code), c.text) << c.code;
    }
}

TEST(LinkErrorText, OutsideTheTableIsEmpty) {
    // -11 and 0 are the direct neighbours of the table and catch an index that is off by one; the
    // 16-bit extremes catch a lookup without a range check.
    for (LinkResult code : {-11, 0, 1, -32768, 32767}) {
        EXPECT_TRUE(LinkErrorText(code).empty()) << code;
    }
}

} // namespace zandrel
