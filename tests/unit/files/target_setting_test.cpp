/*
 * Checks that the choice of the simulator lives in the settings text, not in the configuration
 * record. StoreSimulator updates both, and StoredSimulator reads the choice back from the settings
 * alone.
 */
#include "files/target_setting.h"

#include <gtest/gtest.h>

namespace zandrel {

TEST(TargetSetting, TheSimulatorLeavesTheRecordItsDefaultPortAndRoundTrips) {
    struct Case {
        bool simulator;
        std::int16_t port; // chosen before
        std::int16_t recordPort;
        const char* text;
    };
    const Case cases[] = {
        {false, 3, 3, "keep=1\n"},
        {false, 1, 1, "keep=1\n"},
        {true, 3, 1, "keep=1\ntarget=simulator\n"},
        {true, 1, 1, "keep=1\ntarget=simulator\n"},
    };
    for (const Case& c : cases) {
        ConfigRecord record;
        record.m_port = c.port;
        // The text already names the simulator, so the cases with false show that the line is
        // removed and those with true that it is not doubled.
        CSettingsStore settings = CSettingsStore::FromText("keep=1\ntarget=simulator\n");
        StoreSimulator(c.simulator, record, settings);
        EXPECT_EQ(record.m_port, c.recordPort) << c.port;
        EXPECT_EQ(settings.Text(), c.text) << c.port;
        const ConfigRecord reread = DecodeConfigRecord(EncodeConfigRecord(record));
        EXPECT_EQ(reread.m_port, c.recordPort);
        EXPECT_EQ(StoredSimulator(settings), c.simulator) << c.port;
    }
}

TEST(TargetSetting, OnlyTheExactValueChoosesTheSimulator) {
    for (const char* text : {"", "target=\n", "target=Simulator\n", "target=simulator \n",
                             "target =simulator\n", "targets=simulator\n", "simulator\n"}) {
        EXPECT_FALSE(StoredSimulator(CSettingsStore::FromText(text))) << text;
    }
    // The CR belongs to the line end and is dropped by FromText, unlike the trailing blank above,
    // which stays part of the value.
    EXPECT_TRUE(StoredSimulator(CSettingsStore::FromText("target=simulator\r\n")));
}

} // namespace zandrel
