#include "logic/memory_rows.h"

#include "files/number_text.h"

namespace zandrel {

std::vector<std::string> MemoryRows::ListLines(const Row& row, bool internal) const {
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < row.size(); ++i) {
        const std::uint32_t address = m_startAddress + static_cast<std::uint32_t>(i);
        // The top of the address space ends every list; internal RAM ends at FFh.
        if (address > 0xFFFF || (internal && address > 0xFF)) {
            break;
        }
        lines.push_back(HexText(row[i], 2));
    }
    return lines;
}

int ParseMemoryAddress(std::string_view text, std::uint16_t& address) {
    if (text.empty()) {
        return memory_address::kEmpty;
    }
    const std::int32_t value = HexTextToLong(text);
    if (value < 0) {
        return memory_address::kInvalid;
    }
    address = static_cast<std::uint16_t>(value);
    return memory_address::kOk;
}

} // namespace zandrel
