#include "files/sfr_file.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>

namespace zandrel {

namespace {
struct Expect {
    std::string name;
    int address;
};

std::map<std::string, int> Load(const std::string& path, std::size_t& used) {
    SfrTable table;
    std::int16_t line = 0;
    EXPECT_EQ(LoadSfrFile(path, table, line), 1)
        << path << ": " << SfrLoadErrorText(LoadSfrFile(path, table, line), path, line);
    std::map<std::string, int> byName;
    used = 0;
    while (used < table.size() && !table[used].m_name.empty()) {
        EXPECT_EQ(byName.count(table[used].m_name), 0u) << table[used].m_name;
        byName[table[used].m_name] = table[used].m_address;
        ++used;
    }
    return byName;
}

std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void Check(std::string_view file, std::size_t count, const std::vector<Expect>& expects,
           const std::vector<std::string>& absent) {
    const std::string source = std::string(ZANDREL_DATA_DIR) + "/" + std::string(file);
    std::size_t used = 0;
    const auto byName = Load(source, used);
    EXPECT_EQ(used, count) << file;
    for (const auto& e : expects) {
        ASSERT_EQ(byName.count(e.name), 1u) << file << " " << e.name;
        EXPECT_EQ(byName.at(e.name), e.address) << file << " " << e.name;
    }
    for (const auto& a : absent) {
        EXPECT_EQ(byName.count(a), 0u) << file << " " << a;
    }
    // Shipped in the DOS convention: every line ends in CR LF.
    const std::string bytes = Slurp(source);
    ASSERT_FALSE(bytes.empty());
    EXPECT_EQ(bytes.substr(bytes.size() - 2), "\r\n");
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\n') {
            EXPECT_TRUE(i > 0 && bytes[i - 1] == '\r') << file << " at " << i;
        }
    }
    // The build puts an identical copy next to the executables.
    EXPECT_EQ(Slurp(std::string(ZANDREL_RUNTIME_DIR) + "/" + std::string(file)), bytes) << file;
}
} // namespace

TEST(ShippedSfrFiles, K8031) {
    Check("k8031.sfr", 21,
          {{"P0", 0x80},
           {"SP", 0x81},
           {"DPL", 0x82},
           {"PCON", 0x87},
           {"TMOD", 0x89},
           {"TH1", 0x8D},
           {"SCON", 0x98},
           {"SBUF", 0x99},
           {"IE", 0xA8},
           {"P3", 0xB0},
           {"IP", 0xB8},
           {"PSW", 0xD0},
           {"ACC", 0xE0},
           {"B", 0xF0}},
          {"T2CON", "TH2"});
}

TEST(ShippedSfrFiles, K8032) {
    Check("k8032.sfr", 26,
          {{"P0", 0x80},
           {"IE", 0xA8},
           {"IP", 0xB8},
           {"T2CON", 0xC8},
           {"RCAP2L", 0xCA},
           {"RCAP2H", 0xCB},
           {"TL2", 0xCC},
           {"TH2", 0xCD},
           {"PSW", 0xD0},
           {"B", 0xF0}},
          {"ADCON", "IEN0"});
}

TEST(ShippedSfrFiles, K80535) {
    Check("k80535.sfr", 42,
          {{"IEN0", 0xA8}, {"IP0", 0xA9},  {"IEN1", 0xB8}, {"IP1", 0xB9},   {"IRCON", 0xC0},
           {"CCEN", 0xC1}, {"CCL3", 0xC6}, {"CCH3", 0xC7}, {"T2CON", 0xC8}, {"CRCL", 0xCA},
           {"CRCH", 0xCB}, {"TL2", 0xCC},  {"TH2", 0xCD},  {"ADCON", 0xD8}, {"ADDAT", 0xD9},
           {"DAPR", 0xDA}, {"P4", 0xE8},   {"P5", 0xF8},   {"ACC", 0xE0},   {"SBUF", 0x99}},
          {"IE", "IP", "RCAP2L"});
}

TEST(ShippedSfrFiles, LoadingAnotherFileLeavesNothingBehind) {
    SfrTable table;
    std::int16_t line = 0;
    ASSERT_EQ(LoadSfrFile(std::string(ZANDREL_DATA_DIR) + "/k80535.sfr", table, line), 1);
    ASSERT_EQ(LoadSfrFile(std::string(ZANDREL_DATA_DIR) + "/k8031.sfr", table, line), 1);
    for (std::size_t i = 21; i < table.size(); ++i) {
        EXPECT_TRUE(table[i].m_name.empty()) << i;
        EXPECT_EQ(table[i].m_address, 0) << i;
    }
}

} // namespace zandrel
