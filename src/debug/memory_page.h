#pragma once

#include "debug/stop_state.h"
#include "debug/target_memory.h"
#include "link/link_result.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zandrel {

class CSymbolTable;

/// The spaces a memory window shows, in the order of its choice box.
enum class MemoryPageSpace : std::int16_t { kCode, kInternal, kExternal, kSfr };

/// One page of a memory window: rows of 16 bytes from a base address in one space, read from
/// the stopped program, each byte marked where it differs from what the previous stop read
/// there. Code is shown, never written.
class CMemoryPage {
public:
    static constexpr int kBytesPerRow = 16;
    static constexpr int kRows = 16;

    MemoryPageSpace Space() const { return m_space; }
    /// Another space: the page keeps its base where the space has it, else its first row.
    void SetSpace(MemoryPageSpace space);
    std::uint32_t Base() const { return m_base; }
    /// The first and last address of the space.
    std::uint32_t First() const;
    std::uint32_t Last() const;
    /// Moves the page so that address lies in its first row, kept within the space.
    void MoveTo(std::int64_t address);
    /// Moves the page by rows (negative: up), kept within the space.
    void Scroll(int rows) { MoveTo(static_cast<std::int64_t>(m_base) + rows * kBytesPerRow); }
    /// The rows of the page that lie in the space (an SFR page has 8).
    int RowCount() const;
    bool Writable() const { return m_space != MemoryPageSpace::kCode; }

    /// Reads the page. Returns 1, or the failure; then the page holds no bytes.
    LinkResult Read(TargetMemory& memory, const StopState& previous);
    /// The bytes read, RowCount() * 16 of them (empty after a failed read).
    const std::vector<std::uint8_t>& Bytes() const { return m_bytes; }
    /// Per byte: it differs from what the previous stop read at its address.
    const std::vector<bool>& Changed() const { return m_changed; }

    /// Writes one byte of the page's space. Returns 1 or the failure (-26 for code).
    LinkResult Write(TargetMemory& memory, std::uint32_t address, std::uint8_t value) const;

    /// A byte as typed into a cell: one or two hex digits.
    static std::optional<std::uint8_t> ParseByte(std::string_view text);
    /// A place to go to: a hex address (1 to 4 digits, an h after them allowed) or, where the
    /// text is none, a name of the session. Surrounding blanks do not count.
    static std::optional<std::uint32_t> ParseTarget(std::string_view text,
                                                    const CSymbolTable& names);
    /// The ASCII column of a row: printable characters as they are, the rest as '.'.
    static std::string AsciiText(const std::uint8_t* bytes, std::size_t count);

private:
    MemoryPageSpace m_space = MemoryPageSpace::kInternal;
    std::uint32_t m_base = 0;
    std::vector<std::uint8_t> m_bytes;
    std::vector<bool> m_changed;
};

} // namespace zandrel
