#include "emu/memory_watches.h"

namespace zandrel {

bool CMemoryWatches::Add(const MemoryWatch& watch) {
    std::uint32_t lowest = 0;
    std::uint32_t highest = 0xFFFF;
    if (watch.space == WatchSpace::kIram) {
        highest = 0xFF;
    } else if (watch.space == WatchSpace::kSfr) {
        lowest = 0x80;
        highest = 0xFF;
    }
    const auto bits = static_cast<std::uint8_t>(watch.access);
    if (watch.first > watch.last || watch.first < lowest || watch.last > highest || bits == 0 ||
        bits > 3 || static_cast<unsigned>(watch.space) > 3) {
        return false;
    }
    if (!m_bits) {
        m_bits = std::make_unique<Table>();
    }
    auto& table = (*m_bits)[static_cast<std::size_t>(watch.space)];
    for (std::uint32_t a = watch.first; a <= watch.last; ++a) {
        table[a] |= bits;
    }
    m_watches.push_back(watch);
    return true;
}

void CMemoryWatches::Clear() {
    m_watches.clear();
    m_hits.clear();
    if (m_bits) {
        for (auto& table : *m_bits) {
            table.fill(0);
        }
    }
}

} // namespace zandrel
