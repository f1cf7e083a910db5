/*
 * Checks the history budget, a number of megabytes kept in the settings under historyMB. Values
 * from 1 to 65536 are taken; anything else gives the default and a note for the user. A missing
 * key gives the default silently, which is why storing the default removes the key.
 */
#include "files/history_setting.h"

#include <gtest/gtest.h>

namespace zandrel {

TEST(HistorySetting, AStoredBudgetIsANumberFromOneToTheMaximumElseTheDefaultWithANote) {
    struct Case {
        const char* text;
        long mb;
        bool note;
    };
    // The value of twenty nines does not fit into 64 bits, so the overflow must be noticed and not
    // wrap into some number that looks valid. 12MB is refused whole instead of being read as 12.
    const Case cases[] = {
        {"keep=1\n", kDefaultHistoryMb, false},
        {"historyMB=1\n", 1, false},
        {"historyMB=65536\n", 65536, false},
        {"historyMB=0\n", kDefaultHistoryMb, true},
        {"historyMB=65537\n", kDefaultHistoryMb, true},
        {"historyMB=-3\n", kDefaultHistoryMb, true},
        {"historyMB=12MB\n", kDefaultHistoryMb, true},
        {"historyMB=\n", kDefaultHistoryMb, true},
        {"historyMB=99999999999999999999\n", kDefaultHistoryMb, true},
    };
    for (const Case& c : cases) {
        std::string note;
        EXPECT_EQ(StoredHistoryMb(CSettingsStore::FromText(c.text), note), c.mb) << c.text;
        EXPECT_EQ(!note.empty(), c.note) << c.text;
    }
}

TEST(HistorySetting, TheDefaultIsStoredAsNoKeySoAnOlderFileReadsAsBefore) {
    CSettingsStore settings = CSettingsStore::FromText("keep=1\nhistoryMB=300\n");
    StoreHistoryMb(kDefaultHistoryMb, settings);
    EXPECT_EQ(settings.Text(), "keep=1\n");
    StoreHistoryMb(512, settings);
    EXPECT_EQ(settings.Text(), "keep=1\nhistoryMB=512\n");
    std::string note;
    EXPECT_EQ(StoredHistoryMb(settings, note), 512);
    EXPECT_TRUE(note.empty());
}

} // namespace zandrel
