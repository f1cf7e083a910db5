/*
 * Keeps one window of a memory space: its base, the bytes last read and which of them differ from
 * an earlier stop. SetSpace and MoveTo choose the window, and Read then fills it. MoveTo changes
 * the base alone, so bytes and base agree again only after the next Read. Write goes straight to
 * the target and leaves the bytes held here as they are. The static functions turn typed text into
 * a byte or an address, and bytes into printable text.
 */
#include "debug/memory_page.h"

#include "debug/debug_result.h"
#include "debug/symbol_table.h"
#include "files/number_text.h"

#include <algorithm>
#include <cctype>

namespace zandrel {

namespace {
std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
        text.remove_suffix(1);
    }
    return text;
}

bool AllHex(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
        // std::isxdigit is undefined for negative values other than EOF, so a char goes through
        // unsigned char first.
        return std::isxdigit(static_cast<unsigned char>(c)) != 0;
    });
}
} // namespace

void CMemoryPage::SetSpace(MemoryPageSpace space) {
    m_space = space;
    // Moves to the old base again to bring it into the new space's range; m_space must be set
    // before, since First and Last depend on it.
    MoveTo(m_base);
    m_bytes.clear();
    m_changed.clear();
}

std::uint32_t CMemoryPage::First() const {
    return m_space == MemoryPageSpace::kSfr ? 0x80 : 0;
}

std::uint32_t CMemoryPage::Last() const {
    switch (m_space) {
    case MemoryPageSpace::kInternal:
    case MemoryPageSpace::kSfr:
        return 0xFF;
    default:
        return 0xFFFF;
    }
}

void CMemoryPage::MoveTo(std::int64_t address) {
    // The last page ends at the space's end, so a page never reaches past it.
    const std::int64_t pageBytes = static_cast<std::int64_t>(kRows) * kBytesPerRow;
    // If a page is larger than the space, the difference falls below First. A 256-byte page, say,
    // would give 0 for the SFRs; max raises that to 80 hex, and RowCount shortens the page.
    const std::int64_t lastBase =
        std::max<std::int64_t>(First(), static_cast<std::int64_t>(Last()) + 1 - pageBytes);
    address = std::clamp<std::int64_t>(address, First(), Last());
    address -= address % kBytesPerRow;
    m_base = static_cast<std::uint32_t>(std::min(address, lastBase));
}

int CMemoryPage::RowCount() const {
    const std::uint32_t rows = (Last() + 1 - m_base) / kBytesPerRow;
    return static_cast<int>(std::min<std::uint32_t>(rows, kRows));
}

LinkResult CMemoryPage::Read(TargetMemory& memory, const StopState& previous) {
    const auto count = static_cast<std::size_t>(RowCount() * kBytesPerRow);
    std::vector<std::uint8_t> bytes(count);
    // Cleared before the read, so that a negative result leaves an empty page and not old bytes
    // under a new base.
    m_bytes.clear();
    m_changed.clear();
    LinkResult r = 1;
    if (m_space == MemoryPageSpace::kSfr) {
        for (std::size_t i = 0; i < count && r > 0; ++i) {
            r = memory.ReadSfr(static_cast<std::uint8_t>(m_base + i), bytes[i]);
        }
    } else {
        const MemorySpace space = m_space == MemoryPageSpace::kCode ? MemorySpace::Program
                                  : m_space == MemoryPageSpace::kInternal
                                      ? MemorySpace::InternalData
                                      : MemorySpace::ExternalData;
        r = memory.Read(space, static_cast<std::uint16_t>(m_base), bytes);
    }
    if (r < 0) {
        return r;
    }
    m_changed.assign(count, false);
    for (std::size_t i = 0; i < count; ++i) {
        const auto a = static_cast<std::uint16_t>(m_base + i);
        std::optional<std::uint8_t> before;
        switch (m_space) {
        case MemoryPageSpace::kSfr:
            if (previous.m_sfrs) {
                // The saved block begins at 80 hex, so SFR 81 is its entry 1.
                before = (*previous.m_sfrs)[a - 0x80u];
            }
            break;
        case MemoryPageSpace::kCode:
            before = previous.Memory(MemorySpace::Program, a);
            break;
        case MemoryPageSpace::kInternal:
            before = previous.Memory(MemorySpace::InternalData, a);
            break;
        case MemoryPageSpace::kExternal:
            before = previous.Memory(MemorySpace::ExternalData, a);
            break;
        }
        // A byte that the earlier stop does not hold counts as unchanged.
        m_changed[i] = before.has_value() && *before != bytes[i];
    }
    m_bytes = std::move(bytes);
    return 1;
}

LinkResult CMemoryPage::Write(TargetMemory& memory, std::uint32_t address,
                              std::uint8_t value) const {
    // Drops the bits above 16, so the caller must pass an address within the space.
    const auto a = static_cast<std::uint16_t>(address);
    switch (m_space) {
    case MemoryPageSpace::kSfr:
        return memory.WriteSfr(static_cast<std::uint8_t>(a), value);
    case MemoryPageSpace::kInternal:
        return memory.Write(MemorySpace::InternalData, a, std::span<const std::uint8_t>(&value, 1));
    case MemoryPageSpace::kExternal:
        return memory.Write(MemorySpace::ExternalData, a, std::span<const std::uint8_t>(&value, 1));
    default:
        // Code memory ends up here: the page shows it but does not write it.
        return debug_code::kNotSupported;
    }
}

std::optional<std::uint8_t> CMemoryPage::ParseByte(std::string_view text) {
    text = Trimmed(text);
    // Two digits at most keep the value within a byte; AllHex refuses empty text.
    if (text.size() > 2 || !AllHex(text)) {
        return std::nullopt;
    }
    return static_cast<std::uint8_t>(HexTextToLong(text));
}

std::optional<std::uint32_t> CMemoryPage::ParseTarget(std::string_view text,
                                                      const CSymbolTable& names) {
    text = Trimmed(text);
    std::string_view digits = text;
    if (!digits.empty() && (digits.back() == 'h' || digits.back() == 'H')) {
        digits.remove_suffix(1);
    }
    // Hex goes before names: "ADC" is address ADC even if a symbol is called that. A closing h is
    // allowed, so "80h" and "80" mean the same.
    if (digits.size() <= 4 && AllHex(digits)) {
        return static_cast<std::uint32_t>(HexTextToLong(digits));
    }
    // Looks up text and not digits, so that a name such as "flash" keeps its last letter.
    if (const Symbol* symbol = names.Find(text)) {
        return symbol->m_address;
    }
    return std::nullopt;
}

// Gives exactly one character for each byte, so positions in the text match those in bytes.
std::string CMemoryPage::AsciiText(const std::uint8_t* bytes, std::size_t count) {
    std::string text;
    for (std::size_t i = 0; i < count; ++i) {
        text += bytes[i] >= 0x20 && bytes[i] < 0x7F ? static_cast<char>(bytes[i]) : '.';
    }
    return text;
}

} // namespace zandrel
