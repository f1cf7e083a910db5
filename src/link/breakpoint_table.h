#pragma once

#include "link/breakpoint_slot.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace zandrel {

/// What the PC believes is planted on the board: up to 20 breakpoints with the code bytes the
/// monitor replaced, filled from slot 0 without gaps and ended by a slot with address -1.
/// Plain bookkeeping; the link does the talking to the board.
class CBreakpointTable {
public:
    static constexpr int kMaxBreakpoints = 20;
    static constexpr int kSlots = kMaxBreakpoints + 1;

    /// Returns the number of breakpoints: the index of the first end mark (0..20).
    int Count() const;

    /// Returns the address (low 16 bits) of slot index, 0 for an index outside 0..Count()-1.
    std::uint16_t Address(int index) const;

    /// Returns the slot; index must be in 0..Count()-1.
    const BreakpointSlot& Slot(int index) const;

    /// Appends a breakpoint. Returns its slot index, or -1 when 20 are held already.
    int Append(std::uint16_t address, const std::array<std::uint8_t, 3>& saved);

    /// Removes slot index and moves the later slots down. Returns false for a bad index.
    bool RemoveAt(int index);

    /// Replaces the saved bytes of slot index. Returns false for a bad index.
    bool ReplaceSaved(int index, const std::array<std::uint8_t, 3>& saved);

    /// Forgets every breakpoint.
    void Clear();

    /// The code byte the program has at address: true with it stored when a planted patch
    /// covers the address (the first breakpoint in table order whose 3 bytes hold it).
    bool SavedByte(std::uint16_t address, std::uint8_t& value) const;

    /// A new code byte for an address under a patch: true when a breakpoint's saved bytes took
    /// it, so it reaches the board when that breakpoint is lifted.
    bool SetSavedByte(std::uint16_t address, std::uint8_t value);

private:
    /// Returns the slot and byte index of the patch covering address, or -1.
    int Covering(std::uint16_t address, std::size_t& offset) const;

    std::array<BreakpointSlot, kSlots> m_slots{};
};

} // namespace zandrel
