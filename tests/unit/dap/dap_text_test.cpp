#include "dap/dap_text.h"

#include <gtest/gtest.h>

namespace zandrel {

namespace {
TEST(DapText, Numbers) {
    struct Case {
        const char* text;
        bool ok;
        long long value;
    };
    const Case cases[] = {{"0x1F", true, 31},      {"1Fh", true, 31},
                          {"1fH", true, 31},       {"31", true, 31},
                          {"-2", true, -2},        {"0b101", true, 5},
                          {" 7 ", true, 7},        {"", false, 0},
                          {"h", false, 0},         {"0x", false, 0},
                          {"12a", false, 0},       {"0xG1", false, 0},
                          {"8000h", true, 0x8000}, {"99999999999999999", false, 0}};
    for (const Case& c : cases) {
        long long value = -99;
        EXPECT_EQ(ParseNumber(c.text, value), c.ok) << c.text;
        EXPECT_EQ(value, c.ok ? c.value : -99) << c.text;
    }
}

TEST(DapText, Base64BothWays) {
    const std::pair<std::string, std::string> cases[] = {{"", ""},
                                                         {"f", "Zg=="},
                                                         {"fo", "Zm8="},
                                                         {"foo", "Zm9v"},
                                                         {std::string("\x00\xff\x80", 3), "AP+A"}};
    for (const auto& [bytes, text] : cases) {
        EXPECT_EQ(Base64Encode(bytes), text);
        std::string back = "unchanged";
        ASSERT_TRUE(Base64Decode(text, back)) << text;
        EXPECT_EQ(back, bytes);
    }
    for (const char* bad : {"Z", "Zg=a", "Z!==", "ZZZZZ"}) {
        std::string out = "unchanged";
        EXPECT_FALSE(Base64Decode(bad, out)) << bad;
        EXPECT_EQ(out, "unchanged");
    }
}

TEST(DapText, MemoryReferences) {
    struct Case {
        const char* text;
        bool ok;
        MemorySpace space;
        long long address;
    };
    const Case cases[] = {{"code", true, MemorySpace::Program, 0},
                          {"xdata:0x1000", true, MemorySpace::ExternalData, 0x1000},
                          {"idata:30h", true, MemorySpace::InternalData, 0x30},
                          {"data:0x30", false, {}, 0},
                          {"xdata:", false, {}, 0},
                          // The adapter's own instruction references are code.
                          {"0x8000", true, MemorySpace::Program, 0x8000},
                          {"main", false, {}, 0}};
    for (const Case& c : cases) {
        MemorySpace space = MemorySpace::Program;
        long long address = -1;
        EXPECT_EQ(ParseMemoryReference(c.text, space, address), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(space, c.space) << c.text;
            EXPECT_EQ(address, c.address) << c.text;
        }
    }
    EXPECT_EQ(MemoryReferenceText(MemorySpace::InternalData, 0x30), "idata:0x30");
    EXPECT_EQ(MemoryReferenceText(MemorySpace::ExternalData, 0x100), "xdata:0x0100");
}
} // namespace

} // namespace zandrel
