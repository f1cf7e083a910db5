#pragma once

#include "emu/memory_watch.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace zandrel {

/// The emulator's watched addresses, one byte of access bits per address of each memory, and
/// the hits of the instruction that ran last. The tables are made with the first watch.
class CMemoryWatches {
public:
    /// Adds a watch; false when its range is empty or lies outside its memory (SFRs: 80h-FFh,
    /// internal RAM: 00h-FFh).
    bool Add(const MemoryWatch& watch);
    void Clear();
    bool Empty() const { return m_watches.empty(); }
    const std::vector<MemoryWatch>& Watches() const { return m_watches; }

    /// Records an access when its address is watched for it.
    void Note(WatchSpace space, std::uint16_t address, WatchAccess access, std::uint8_t value,
              std::uint8_t old) {
        const std::uint8_t bits = (*m_bits)[static_cast<std::size_t>(space)][address];
        if ((bits & static_cast<std::uint8_t>(access)) == 0) {
            return;
        }
        // A bit's read-modify-write (CPL bit, JBC) reads its byte twice: one read is enough.
        if (!m_hits.empty()) {
            const WatchHit& last = m_hits.back();
            if (access == WatchAccess::kRead && last.access == access && last.space == space &&
                last.address == address && last.value == value) {
                return;
            }
        }
        m_hits.push_back({space, address, access, value, old, m_pc});
    }
    /// The PC of the instruction about to run, for the hits it makes.
    void SetPc(std::uint16_t pc) { m_pc = pc; }

    const std::vector<WatchHit>& Hits() const { return m_hits; }
    void ClearHits() { m_hits.clear(); }

private:
    using Table = std::array<std::array<std::uint8_t, 0x10000>, 4>;
    std::vector<MemoryWatch> m_watches;
    std::unique_ptr<Table> m_bits;
    std::vector<WatchHit> m_hits;
    std::uint16_t m_pc = 0;
};

} // namespace zandrel
