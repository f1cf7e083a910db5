/*
 * Checks how a baud index is split between the fixed configuration record and a text setting, and
 * joined again when read. Indices up to 5 go into the record itself. For 6 and 7 the record holds
 * the default 2 and a baud line carries the real rate, which counts only while the record says 2.
 */
#include "files/baud_setting.h"

#include <gtest/gtest.h>

namespace zandrel {

TEST(BaudSetting, AFasterRateKeepsTheRecordReadableAndRoundTrips) {
    struct Case {
        std::int16_t index;
        std::int16_t recordBaud;
        const char* text;
    };
    // The store starts with baud=57600 each time. Index 2 shows why that line has to go: left in
    // place, it would make the record's 2 read back as 6.
    const Case cases[] = {
        {1, 1, "keep=1\n"},
        {5, 5, "keep=1\n"},
        {2, 2, "keep=1\n"},
        {6, 2, "keep=1\nbaud=57600\n"},
        {7, 2, "keep=1\nbaud=115200\n"},
    };
    for (const Case& c : cases) {
        ConfigRecord record;
        CSettingsStore settings = CSettingsStore::FromText("keep=1\nbaud=57600\n");
        StoreBaudIndex(c.index, record, settings);
        EXPECT_EQ(record.m_baudIndex, c.recordBaud) << c.index;
        EXPECT_EQ(settings.Text(), c.text) << c.index;
        // What the record's reader makes of the bytes, then the settings beside them.
        const ConfigRecord reread = DecodeConfigRecord(EncodeConfigRecord(record));
        EXPECT_EQ(StoredBaudIndex(reread, settings), c.index) << c.index;
    }
}

TEST(BaudSetting, OnlyAFasterRateOfTheTableStandsInForTheDefault) {
    ConfigRecord record; // baud index 2, the default
    for (const char* text : {"baud=19200\n", "baud=38400\n", "baud=9600\n", "baud=57600x\n",
                             "baud=-57600\n", "baud=\n", "other=57600\n"}) {
        EXPECT_EQ(StoredBaudIndex(record, CSettingsStore::FromText(text)), 2) << text;
    }
    // A 4 in the record is a choice of its own, so even a valid fast rate in the settings does not
    // override it.
    record.m_baudIndex = 4;
    EXPECT_EQ(StoredBaudIndex(record, CSettingsStore::FromText("baud=115200\n")), 4);
}

} // namespace zandrel
