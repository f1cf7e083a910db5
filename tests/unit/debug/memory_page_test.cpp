// The memory window's page: where it lies in each space, what it reads, what it marks as
// changed since the previous stop, and what a cell and the go-to field take.
#include "debug/memory_page.h"
#include "debug/symbol_table.h"

#include <gtest/gtest.h>

#include <array>

namespace zandrel {

namespace {

// Memories as arrays; a failure can be set for the next read.
class ArrayMemory : public TargetMemory {
public:
    std::array<std::uint8_t, 256> iram{};
    std::array<std::uint8_t, 65536> xdata{};
    std::array<std::uint8_t, 65536> code{};
    std::array<std::uint8_t, 128> sfr{};
    LinkResult fail = 1;
    int reads = 0;

    LinkResult Read(MemorySpace space, std::uint16_t address,
                    std::span<std::uint8_t> out) override {
        ++reads;
        if (fail < 0) {
            return fail;
        }
        for (std::size_t i = 0; i < out.size(); ++i) {
            const auto a = static_cast<std::uint16_t>(address + i);
            out[i] = space == MemorySpace::InternalData   ? iram[a & 0xFF]
                     : space == MemorySpace::ExternalData ? xdata[a]
                                                          : code[a];
        }
        return 1;
    }
    LinkResult Write(MemorySpace space, std::uint16_t address,
                     std::span<const std::uint8_t> bytes) override {
        (space == MemorySpace::InternalData ? iram[address & 0xFF] : xdata[address]) = bytes[0];
        return 1;
    }
    LinkResult ReadSfr(std::uint8_t address, std::uint8_t& value) override {
        value = sfr[address - 0x80u];
        return 1;
    }
    LinkResult WriteSfr(std::uint8_t address, std::uint8_t value) override {
        sfr[address - 0x80u] = value;
        return 1;
    }
    std::uint16_t Pc() const override { return 0x8000; }
};

TEST(MemoryPage, StaysWithinItsSpace) {
    struct Case {
        MemoryPageSpace space;
        std::int64_t target;
        std::uint32_t base;
        int rows;
    };
    const Case cases[] = {
        {MemoryPageSpace::kExternal, 0x1234, 0x1230, 16},
        {MemoryPageSpace::kExternal, 0xFFFF, 0xFF00, 16}, // the last page ends at FFFFh
        {MemoryPageSpace::kExternal, -5, 0x0000, 16},
        {MemoryPageSpace::kCode, 0x8054, 0x8050, 16},
        {MemoryPageSpace::kInternal, 0x7F, 0x00, 16}, // 256 bytes: one page
        {MemoryPageSpace::kSfr, 0x10, 0x80, 8},       // SFRs begin at 80h
        {MemoryPageSpace::kSfr, 0xE0, 0x80, 8},
    };
    for (const Case& c : cases) {
        CMemoryPage page;
        page.SetSpace(c.space);
        page.MoveTo(c.target);
        EXPECT_EQ(page.Base(), c.base) << c.target;
        EXPECT_EQ(page.RowCount(), c.rows) << c.target;
    }
    CMemoryPage page;
    page.SetSpace(MemoryPageSpace::kExternal);
    page.MoveTo(0xFE00);
    page.Scroll(64);
    EXPECT_EQ(page.Base(), 0xFF00u);
    page.Scroll(-1);
    EXPECT_EQ(page.Base(), 0xFEF0u);
    // A change of space keeps the base where the new space has it.
    page.SetSpace(MemoryPageSpace::kInternal);
    EXPECT_EQ(page.Base(), 0x00u);
}

TEST(MemoryPage, MarksWhatDiffersFromThePreviousStop) {
    ArrayMemory memory;
    memory.xdata[0x0102] = 0x55;
    memory.xdata[0x0103] = 0x66;
    StopState previous;
    // Read at the previous stop: 0102h held 11h, 0103h the same 66h; 0104h was not read.
    previous.m_memory[StopState::Key(MemorySpace::ExternalData, 0x0102)] = 0x11;
    previous.m_memory[StopState::Key(MemorySpace::ExternalData, 0x0103)] = 0x66;
    memory.xdata[0x0104] = 0x77;
    CMemoryPage page;
    page.SetSpace(MemoryPageSpace::kExternal);
    page.MoveTo(0x0100);
    ASSERT_EQ(page.Read(memory, previous), 1);
    ASSERT_EQ(page.Bytes().size(), 256u);
    EXPECT_EQ(page.Bytes()[2], 0x55);
    EXPECT_TRUE(page.Changed()[2]);
    EXPECT_FALSE(page.Changed()[3]);
    EXPECT_FALSE(page.Changed()[4]); // unknown before: no mark
    // The same address in another space is another byte.
    page.SetSpace(MemoryPageSpace::kInternal);
    ASSERT_EQ(page.Read(memory, previous), 1);
    EXPECT_FALSE(page.Changed()[2]);
    // SFRs against the previous stop's block.
    previous.m_sfrs = SfrBlock{};
    (*previous.m_sfrs)[0x10] = 0x01; // P2 (A0h)
    memory.sfr[0x10] = 0x02;
    page.SetSpace(MemoryPageSpace::kSfr);
    ASSERT_EQ(page.Read(memory, previous), 1);
    EXPECT_EQ(page.Bytes().size(), 128u);
    EXPECT_TRUE(page.Changed()[0x10]);
    EXPECT_FALSE(page.Changed()[0x11]);
    // A failed read leaves no stale bytes behind.
    page.SetSpace(MemoryPageSpace::kExternal);
    memory.fail = -2;
    EXPECT_EQ(page.Read(memory, previous), -2);
    EXPECT_TRUE(page.Bytes().empty());
}

TEST(MemoryPage, WritesGoToTheirSpaceAndCodeIsRefused) {
    ArrayMemory memory;
    CMemoryPage page;
    page.SetSpace(MemoryPageSpace::kInternal);
    EXPECT_EQ(page.Write(memory, 0x30, 0xAB), 1);
    EXPECT_EQ(memory.iram[0x30], 0xAB);
    page.SetSpace(MemoryPageSpace::kExternal);
    EXPECT_EQ(page.Write(memory, 0x8030, 0xCD), 1);
    EXPECT_EQ(memory.xdata[0x8030], 0xCD);
    page.SetSpace(MemoryPageSpace::kSfr);
    EXPECT_EQ(page.Write(memory, 0x90, 0x0F), 1);
    EXPECT_EQ(memory.sfr[0x10], 0x0F);
    page.SetSpace(MemoryPageSpace::kCode);
    EXPECT_FALSE(page.Writable());
    EXPECT_LT(page.Write(memory, 0x8000, 0), 0);
    EXPECT_EQ(memory.code[0x8000], 0);
}

TEST(MemoryPage, CellsAndTargetsTakeHexAndNames) {
    EXPECT_EQ(CMemoryPage::ParseByte("7f"), 0x7F);
    EXPECT_EQ(CMemoryPage::ParseByte(" A "), 0x0A);
    EXPECT_EQ(CMemoryPage::ParseByte(""), std::nullopt);
    EXPECT_EQ(CMemoryPage::ParseByte("100"), std::nullopt);
    EXPECT_EQ(CMemoryPage::ParseByte("g1"), std::nullopt);
    EXPECT_EQ(CMemoryPage::ParseByte("-1"), std::nullopt);

    CSymbolTable names;
    names.Add(Symbol{"counter", 0x0030, SymbolKind::kData, {}});
    names.Add(Symbol{"add", 0x8123, SymbolKind::kCode, {}});
    EXPECT_EQ(CMemoryPage::ParseTarget("8000", names), 0x8000u);
    EXPECT_EQ(CMemoryPage::ParseTarget("0040h", names), 0x0040u);
    EXPECT_EQ(CMemoryPage::ParseTarget(" counter ", names), 0x0030u);
    // Hex digits come first, as in the breakpoint dialog.
    EXPECT_EQ(CMemoryPage::ParseTarget("add", names), 0x0ADDu);
    EXPECT_EQ(CMemoryPage::ParseTarget("12345", names), std::nullopt);
    EXPECT_EQ(CMemoryPage::ParseTarget("nothing", names), std::nullopt);
    EXPECT_EQ(CMemoryPage::ParseTarget("", names), std::nullopt);

    const std::uint8_t row[] = {'A', 0x00, 0x7F, ' ', '~', 0xE4};
    EXPECT_EQ(CMemoryPage::AsciiText(row, sizeof row), "A.. ~.");
}

} // namespace

} // namespace zandrel
