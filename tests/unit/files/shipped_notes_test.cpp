#include "files/cp1252.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace zandrel {

namespace {
std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
} // namespace

// The notes are plain text in code page 1252 with CR LF line ends, as every editor opens them.
TEST(ShippedNotes, Cp1252TextWithCrLf) {
    const std::string bytes = Slurp(std::string(ZANDREL_DATA_DIR) + "/hinweise.wri");
    ASSERT_GT(bytes.size(), 1000u);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        if (c == '\n') {
            ASSERT_TRUE(i > 0 && bytes[i - 1] == '\r') << "LF without CR at " << i;
        } else if (c == '\r') {
            ASSERT_TRUE(i + 1 < bytes.size() && bytes[i + 1] == '\n') << "lone CR at " << i;
        } else {
            ASSERT_TRUE(c >= 0x20 && c != 0x7F && c != 0x81 && c != 0x8D && c != 0x8F &&
                        c != 0x90 && c != 0x9D)
                << "byte " << int(c) << " at " << i;
        }
    }
    const std::string text = Cp1252ToUtf8(bytes);
    for (const char* fact :
         {"mon5124.hex", "mon5148.hex", "mon5196.hex", "mon535.hex", "11,0592 MHz", "12 MHz",
          "7F00h-7FFFh", "P3.2", "Größe", "k80535.sfr", "COM1", "zandrel.ini"}) {
        EXPECT_NE(text.find(fact), std::string::npos) << fact;
    }
    // Each image the build makes with its controller and rate, on one line of the table.
    for (const char* row : {"mon5112.hex   8031/8051, 8032/8052    11,0592 MHz   1200 Bd",
                            "mon5119.hex   8031/8051, 8032/8052    11,0592 MHz   19200 Bd",
                            "mon5157.hex   8031/8051, 8032/8052    11,0592 MHz   57600 Bd",
                            "mon5211.hex   8032/8052               11,0592 MHz   115200 Bd"}) {
        EXPECT_NE(text.find(row), std::string::npos) << row;
    }
    EXPECT_EQ(Slurp(std::string(ZANDREL_RUNTIME_DIR) + "/hinweise.wri"), bytes);
}

} // namespace zandrel
