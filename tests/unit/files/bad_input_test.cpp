/*
 * Feeds random, truncated and mutated bytes to the SFR text parser and the configuration record
 * decoder, and checks that whatever comes out stays within fixed limits. The parser tests share
 * one check of the result code, line number and table, which applies to rejected texts as well as
 * accepted ones. In the random tests a sample of the inputs also goes through a temporary file,
 * where the file loader must agree with the in-memory result. The generators have constant seeds,
 * so a failure can be repeated, but adding or removing a draw changes all inputs after it.
 */
#include "files/config_record.h"
#include "files/sfr_file.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <string>

namespace zandrel {

namespace {
// Bytes that steer the parser into its corners, mixed with arbitrary ones.
std::string RandomSfrText(std::mt19937& rng) {
    // Characters that occur more than once, such as space and colon, are drawn more often. A \x
    // escape swallows every hex digit that follows it, so the tab after \x1A also keeps the A
    // behind it from joining the escape.
    static const std::string kBiased = "   ::09Hhd D\r\n\n\x1A\tA0FfxX;\xE4\x80";
    std::uniform_int_distribution<int> lengthPick(0, 9);
    const int kind = lengthPick(rng);
    // About one text in ten may be up to 1999 bytes long, the others stay below 120. Length 0 is
    // possible in both cases, so empty input is covered.
    const std::size_t length = kind == 0 ? rng() % 2000 : rng() % 120;
    std::string text;
    for (std::size_t i = 0; i < length; ++i) {
        if (rng() % 8 == 0) {
            text += static_cast<char>(rng() & 0xFF);
        } else {
            text += kBiased[rng() % kBiased.size()];
        }
    }
    return text;
}

// Binary mode keeps CR, LF and 1Ah as they are in the file. A file that cannot be opened gives an
// empty string, so the caller has to check for that.
std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The ASSERTs end only this function, so the calling loop goes on with its next input after a
// failure.
void CheckTable(const SfrTable& table, SfrLoadResult result, std::int16_t line,
                const std::string& text) {
    ASSERT_TRUE(result == 1 || (result <= -2 && result >= -5)) << result;
    ASSERT_GE(line, 1);
    std::size_t used = 0;
    // Used entries must form one block at the start of the table. The first empty name ends it,
    // and a full table has no such end mark.
    while (used < table.size() && !table[used].m_name.empty()) {
        const SfrEntry& e = table[used];
        EXPECT_LE(e.m_name.size(), 10u) << text;
        // The length is passed explicitly, so the search set is exactly space, colon, LF and 1Ah,
        // none of which may end up in a name.
        EXPECT_EQ(e.m_name.find_first_of(std::string(" :\n\x1A", 4)), std::string::npos) << text;
        EXPECT_GE(e.m_address, 1) << text;
        EXPECT_EQ(e.m_value, 0) << text;
        ++used;
    }
    // Everything behind the block must still be blank, even when the parser gave up with an error
    // partway through.
    for (std::size_t i = used; i < table.size(); ++i) {
        EXPECT_TRUE(table[i].m_name.empty() && table[i].m_address == 0 && table[i].m_value == 0)
            << text;
    }
}
} // namespace

TEST(BadInput, RandomSfrTexts) {
    std::mt19937 rng(20261222);
    TempDir dir;
    for (int round = 0; round < 3000; ++round) {
        const std::string text = RandomSfrText(rng);
        SfrTable table;
        std::int16_t line = 0;
        // The span carries the length, so a NUL among the random bytes does not end the text.
        const SfrLoadResult result = ParseSfrText(std::span(text.data(), text.size()), table, line);
        CheckTable(table, result, line, text);
        if (round % 20 == 0) {
            // The file reader must see exactly what the in-memory parser sees.
            SfrTable fromFile;
            std::int16_t fileLine = 0;
            const std::string path = dir.Write("r.sfr", text);
            EXPECT_EQ(LoadSfrFile(path, fromFile, fileLine), result);
            EXPECT_EQ(fileLine, line);
            for (std::size_t i = 0; i < table.size(); ++i) {
                EXPECT_EQ(fromFile[i].m_name, table[i].m_name);
                EXPECT_EQ(fromFile[i].m_address, table[i].m_address);
            }
        }
    }
}

TEST(BadInput, TruncatedAndMutatedShippedFiles) {
    std::mt19937 rng(8051);
    for (const char* name : {"k8031.sfr", "k8032.sfr", "k80535.sfr"}) {
        const std::string whole = Slurp(std::string(ZANDREL_DATA_DIR) + "/" + name);
        ASSERT_FALSE(whole.empty()) << name;
        // The bounds include both ends: cut 0 is the empty text and the last cut is the whole
        // file.
        for (std::size_t cut = 0; cut <= whole.size(); ++cut) {
            SfrTable table;
            std::int16_t line = 0;
            const SfrLoadResult result = ParseSfrText(std::span(whole.data(), cut), table, line);
            CheckTable(table, result, line, whole.substr(0, cut));
        }
        for (int round = 0; round < 500; ++round) {
            std::string text = whole;
            // One to four bytes are overwritten in a fresh copy, so changes do not pile up over
            // the rounds. A position can be hit twice or get its old value back.
            for (int flips = 1 + int(rng() % 4); flips > 0; --flips) {
                text[rng() % text.size()] = static_cast<char>(rng() & 0xFF);
            }
            SfrTable table;
            std::int16_t line = 0;
            const SfrLoadResult result =
                ParseSfrText(std::span(text.data(), text.size()), table, line);
            CheckTable(table, result, line, text);
        }
    }
}

TEST(BadInput, RandomConfigRecords) {
    std::mt19937 rng(1252);
    TempDir dir;
    for (int round = 0; round < 3000; ++round) {
        // Between 0 and 39 bytes, so empty and cut-off records occur too. The decoder has no error
        // result and must turn each of them into values within the ranges below.
        std::vector<std::uint8_t> bytes(rng() % 40);
        for (auto& b : bytes) {
            // Small values hit the valid ranges and the NUL of the extension often.
            b = static_cast<std::uint8_t>(rng() % 3 == 0 ? rng() % 6 : rng() & 0xFF);
        }
        const ConfigRecord r = DecodeConfigRecord(bytes);
        EXPECT_GE(r.m_port, 1);
        EXPECT_LE(r.m_port, 4);
        EXPECT_GE(r.m_baudIndex, 1);
        EXPECT_LE(r.m_baudIndex, 5);
        EXPECT_GE(r.m_controllerType, 1);
        EXPECT_LE(r.m_controllerType, 3);
        EXPECT_LE(r.m_extension.size(), 3u);
        EXPECT_EQ(r.m_extension.find('\0'), std::string::npos);

        // A decoded record must survive encoding and decoding unchanged, so the encoder may not
        // lose or alter a value the decoder lets through.
        const ConfigRecord again = DecodeConfigRecord(EncodeConfigRecord(r));
        EXPECT_EQ(again.m_port, r.m_port);
        EXPECT_EQ(again.m_baudIndex, r.m_baudIndex);
        EXPECT_EQ(again.m_controllerType, r.m_controllerType);
        EXPECT_EQ(again.m_extension, r.m_extension);

        if (round % 50 == 0) {
            const std::string path =
                dir.Write("zandrel.cfg", std::string(bytes.begin(), bytes.end()));
            ConfigRecord fromFile;
            // The loader has to report success for arbitrary content as well, since the decoder
            // brings bad values into range.
            ASSERT_EQ(LoadConfigFile(path, fromFile), 1);
            EXPECT_EQ(fromFile.m_port, r.m_port);
            EXPECT_EQ(fromFile.m_extension, r.m_extension);
        }
    }
}

} // namespace zandrel
