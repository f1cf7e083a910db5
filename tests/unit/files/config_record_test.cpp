/*
 * Pins down the 30-byte configuration record and the file that holds it. Words are 16 bits, low
 * byte first, at offsets 0, 2, 4, 6 and 24, and a four-byte extension starts at 26. Decoding
 * judges the fields one by one and puts a default (port 1, baud index 2, type 1, extension obj) in
 * place of a bad one. Loading returns 1 or -1 and leaves defaults in the caller's record when it
 * fails, while a short file still counts as loaded.
 */
#include "files/config_record.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

namespace zandrel {

namespace {
// Builds the bytes by hand instead of calling EncodeConfigRecord, so that a layout mistake shared
// by encoder and decoder cannot hide. The words come in as int to allow values outside the valid
// range: -1 becomes FF FF. Bytes 4 to 23 stay zero.
std::vector<std::uint8_t> Record(int port, int baud, int type, std::string_view ext4) {
    std::vector<std::uint8_t> b(30, 0);
    auto put = [&](std::size_t at, int v) {
        // Low byte first: 0x0102 is stored as 02 01.
        b[at] = static_cast<std::uint8_t>(v & 0xFF);
        b[at + 1] = static_cast<std::uint8_t>((v >> 8) & 0xFF);
    };
    put(0, port);
    put(2, baud);
    put(24, type);
    // A shorter text leaves the zeros behind it as its terminator; anything past four bytes is
    // dropped.
    for (std::size_t i = 0; i < 4 && i < ext4.size(); ++i) {
        b[26 + i] = static_cast<std::uint8_t>(ext4[i]);
    }
    return b;
}

std::string AsText(const std::vector<std::uint8_t>& b) {
    return {b.begin(), b.end()};
}
} // namespace

TEST(ConfigRecord, EachFieldFallsBackOnItsOwn) {
    struct Case {
        int port, baud, type;
        std::string ext4;
        ConfigRecord want;
    };
    const std::string nul4(4, '\0');
    // Valid are ports 1 to 4, baud indices 1 to 5 and types 1 to 3. 0x0102 and 0x8003 have low
    // bytes that would pass alone, so they prove that the whole word is judged. HEXA has no NUL
    // within its four bytes and gives obj, whereas four NULs are a valid empty extension. The
    // explicit length 4 keeps the NULs in the string, which a plain literal would lose from the
    // first one on.
    const Case cases[] = {
        {3, 4, 2, std::string("hex\0", 4), {3, 4, 0, 0, 2, "hex"}},
        {1, 1, 1, std::string("a\0\0\0", 4), {1, 1, 0, 0, 1, "a"}},
        {4, 5, 3, std::string("abc\0", 4), {4, 5, 0, 0, 3, "abc"}},
        {0, 4, 2, std::string("hex\0", 4), {1, 4, 0, 0, 2, "hex"}},
        {5, 4, 2, std::string("hex\0", 4), {1, 4, 0, 0, 2, "hex"}},
        {-1, 4, 2, std::string("hex\0", 4), {1, 4, 0, 0, 2, "hex"}},
        {0x0102, 4, 2, std::string("hex\0", 4), {1, 4, 0, 0, 2, "hex"}},
        {3, 0, 2, std::string("hex\0", 4), {3, 2, 0, 0, 2, "hex"}},
        {3, 6, 2, std::string("hex\0", 4), {3, 2, 0, 0, 2, "hex"}},
        {3, 0xFFFF, 2, std::string("hex\0", 4), {3, 2, 0, 0, 2, "hex"}},
        {3, 4, 0, std::string("hex\0", 4), {3, 4, 0, 0, 1, "hex"}},
        {3, 4, 4, std::string("hex\0", 4), {3, 4, 0, 0, 1, "hex"}},
        {3, 4, 0x8003, std::string("hex\0", 4), {3, 4, 0, 0, 1, "hex"}},
        {3, 4, 2, "HEXA", {3, 4, 0, 0, 2, "obj"}},
        {3, 4, 2, nul4, {3, 4, 0, 0, 2, ""}},
        {3, 4, 2, std::string("H\0EX", 4), {3, 4, 0, 0, 2, "H"}},
        {3, 4, 2, std::string("\xC4\xD6\xDC\0", 4), {3, 4, 0, 0, 2, "\xC4\xD6\xDC"}},
    };
    for (const auto& c : cases) {
        const auto bytes = Record(c.port, c.baud, c.type, c.ext4);
        const ConfigRecord r = DecodeConfigRecord(bytes);
        EXPECT_EQ(r.m_port, c.want.m_port) << c.port;
        EXPECT_EQ(r.m_baudIndex, c.want.m_baudIndex) << c.baud;
        EXPECT_EQ(r.m_controllerType, c.want.m_controllerType) << c.type;
        EXPECT_EQ(r.m_extension, c.want.m_extension) << c.ext4;
    }
}

// A field counts only when its last byte is there: the port from size 2, the baud index from 4,
// the type from 26 and the extension from 30. At 29 the letters of hex are complete, but the
// fourth byte of the field is not, so the result is still obj.
TEST(ConfigRecord, ShortRecordValidatesOnlyTheFieldsItHoldsCompletely) {
    const auto full = Record(3, 4, 2, std::string("hex\0", 4));
    struct Case {
        std::size_t size;
        ConfigRecord want;
    };
    const Case cases[] = {
        {0, {1, 2, 0, 0, 1, "obj"}},  {1, {1, 2, 0, 0, 1, "obj"}},  {2, {3, 2, 0, 0, 1, "obj"}},
        {3, {3, 2, 0, 0, 1, "obj"}},  {4, {3, 4, 0, 0, 1, "obj"}},  {25, {3, 4, 0, 0, 1, "obj"}},
        {26, {3, 4, 0, 0, 2, "obj"}}, {28, {3, 4, 0, 0, 2, "obj"}}, {29, {3, 4, 0, 0, 2, "obj"}},
        {30, {3, 4, 0, 0, 2, "hex"}},
    };
    for (const auto& c : cases) {
        // The bytes behind the span are real field values, so a decoder that read past c.size
        // would return them instead of the defaults.
        const ConfigRecord r = DecodeConfigRecord(std::span(full.data(), c.size));
        EXPECT_EQ(r.m_port, c.want.m_port) << c.size;
        EXPECT_EQ(r.m_baudIndex, c.want.m_baudIndex) << c.size;
        EXPECT_EQ(r.m_controllerType, c.want.m_controllerType) << c.size;
        EXPECT_EQ(r.m_extension, c.want.m_extension) << c.size;
    }
}

TEST(ConfigRecord, EncodesTheDefaultsWithZerosInTheRest) {
    const ConfigBytes b = EncodeConfigRecord(ConfigRecord{});
    // Starting from zeros and comparing the whole array also covers the high bytes, the unused
    // middle and the NUL after obj.
    ConfigBytes want{};
    want[0] = 1;
    want[2] = 2;
    want[24] = 1;
    want[26] = 'o';
    want[27] = 'b';
    want[28] = 'j';
    EXPECT_EQ(b, want);
}

TEST(ConfigRecord, EncodesWordsLittleEndianAndCutsTheExtension) {
    // Only three letters are kept because the fourth byte must be the NUL. With ABCD in the field,
    // decoding would find no terminator and answer obj.
    ConfigRecord r{4, 5, 1, 1, 3, "ABCDEF"};
    const ConfigBytes b = EncodeConfigRecord(r);
    EXPECT_EQ(b[0], 4);
    EXPECT_EQ(b[1], 0);
    EXPECT_EQ(b[2], 5);
    EXPECT_EQ(b[4], 1);
    EXPECT_EQ(b[6], 1);
    EXPECT_EQ(b[24], 3);
    EXPECT_EQ(AsText({b.begin() + 26, b.end()}), std::string("ABC\0", 4));
    EXPECT_EQ(DecodeConfigRecord(b).m_extension, "ABC");

    // Encoding does not check ranges: -2 is 0xFFFE and goes out as FE FF. An empty extension
    // becomes four NULs and must come back empty, not as obj.
    r.m_port = -2;
    r.m_extension = "";
    const ConfigBytes n = EncodeConfigRecord(r);
    EXPECT_EQ(n[0], 0xFE);
    EXPECT_EQ(n[1], 0xFF);
    EXPECT_EQ(AsText({n.begin() + 26, n.end()}), std::string(4, '\0'));
    EXPECT_EQ(DecodeConfigRecord(n).m_extension, "");
}

TEST(ConfigFile, SavedDefaultsReadBack) {
    TempDir dir;
    const std::string path = dir.Path("zandrel.cfg");
    ASSERT_EQ(SaveConfigFile(path, ConfigRecord{}), 1);
    const std::string bytes = dir.Read("zandrel.cfg");
    ASSERT_EQ(bytes.size(), 30u);
    EXPECT_EQ(bytes.substr(4, 4), std::string(4, '\0'));
    EXPECT_EQ(bytes.substr(8, 16), std::string(16, '\0'));
    // Filled with values other than the defaults, so that the defaults seen below can only come
    // from the file.
    ConfigRecord r{3, 3, 1, 1, 2, "xyz"};
    ASSERT_EQ(LoadConfigFile(path, r), 1);
    EXPECT_EQ(r.m_port, 1);
    EXPECT_EQ(r.m_baudIndex, 2);
    EXPECT_EQ(r.m_controllerType, 1);
    EXPECT_EQ(r.m_extension, "obj");
}

TEST(ConfigFile, SaveTruncatesAnOldLongerFile) {
    TempDir dir;
    // Longer than a record on purpose: if the old tail survived, the size would stay at 100
    // instead of 30.
    const std::string path = dir.Write("zandrel.cfg", std::string(100, 'x'));
    ASSERT_EQ(SaveConfigFile(path, ConfigRecord{2, 3, 0, 0, 3, "HEX"}), 1);
    EXPECT_EQ(dir.Read("zandrel.cfg").size(), 30u);
    ConfigRecord r;
    ASSERT_EQ(LoadConfigFile(path, r), 1);
    EXPECT_EQ(r.m_port, 2);
    EXPECT_EQ(r.m_baudIndex, 3);
    EXPECT_EQ(r.m_controllerType, 3);
    EXPECT_EQ(r.m_extension, "HEX");
}

TEST(ConfigFile, MissingOrUnusableGivesDefaults) {
    TempDir dir;
    ConfigRecord r{3, 3, 0, 0, 2, "xyz"};
    EXPECT_EQ(LoadConfigFile(dir.Path("missing.cfg"), r), -1);
    EXPECT_EQ(r.m_port, 1);
    EXPECT_EQ(r.m_extension, "obj");

    // Filled again because the failed load above has already reset the record to defaults.
    r = ConfigRecord{3, 3, 0, 0, 2, "xyz"};
    EXPECT_EQ(LoadConfigFile(dir.Path(""), r), -1); // a directory cannot be read
    EXPECT_EQ(r.m_port, 1);
    EXPECT_EQ(r.m_baudIndex, 2);
    EXPECT_EQ(r.m_extension, "obj");

    // Saving does not create missing parent directories.
    EXPECT_EQ(SaveConfigFile(dir.Path("no/such/dir/zandrel.cfg"), ConfigRecord{}), -1);
    EXPECT_EQ(SaveConfigFile(dir.Path(""), ConfigRecord{}), -1);
}

TEST(ConfigFile, WriteProtectedFileIsStillRead) {
    TempDir dir;
    const std::string path =
        dir.Write("zandrel.cfg", AsText(Record(4, 5, 3, std::string("A\0", 2))));
    // Loading may ask for read access only; opening for reading and writing would fail here for
    // any user but root.
    ASSERT_EQ(chmod(path.c_str(), 0444), 0);
    ConfigRecord r;
    EXPECT_EQ(LoadConfigFile(path, r), 1);
    EXPECT_EQ(r.m_port, 4);
    EXPECT_EQ(r.m_baudIndex, 5);
    EXPECT_EQ(r.m_controllerType, 3);
    EXPECT_EQ(r.m_extension, "A");
}

TEST(ConfigFile, AFifoCountsAsMissingWithoutBlocking) {
    TempDir dir;
    const std::string path = dir.Path("zandrel.cfg");
    // An ordinary open of a FIFO for reading waits for a writer. None ever comes here, so a
    // blocking open would hang the test.
    ASSERT_EQ(mkfifo(path.c_str(), 0666), 0);
    ConfigRecord r;
    EXPECT_EQ(LoadConfigFile(path, r), -1);
    EXPECT_EQ(r.m_port, 1);
    EXPECT_EQ(r.m_extension, "obj");
}

TEST(ConfigFile, ShortAndLongFiles) {
    TempDir dir;
    const std::string full = AsText(Record(3, 4, 2, std::string("hex\0", 4)));
    ConfigRecord r;
    // Four bytes hold exactly the port and the baud index, so the type and the extension take
    // their defaults and the load still returns 1.
    ASSERT_EQ(LoadConfigFile(dir.Write("short.cfg", full.substr(0, 4)), r), 1);
    EXPECT_EQ(r.m_port, 3);
    EXPECT_EQ(r.m_baudIndex, 4);
    EXPECT_EQ(r.m_controllerType, 1);
    EXPECT_EQ(r.m_extension, "obj");

    // The record still holds port 3 and baud index 4 from the load before, so an empty file has to
    // reset the fields and not merely leave them alone.
    ASSERT_EQ(LoadConfigFile(dir.Write("empty.cfg", ""), r), 1);
    EXPECT_EQ(r.m_port, 1);
    EXPECT_EQ(r.m_baudIndex, 2);

    // Bytes after the 30th are ignored.
    ASSERT_EQ(LoadConfigFile(dir.Write("long.cfg", full + "trailing bytes"), r), 1);
    EXPECT_EQ(r.m_port, 3);
    EXPECT_EQ(r.m_controllerType, 2);
    EXPECT_EQ(r.m_extension, "hex");
}

} // namespace zandrel
