#include "link/breakpoint_table.h"

namespace zandrel {

int CBreakpointTable::Count() const {
    int count = 0;
    while (count < kSlots && m_slots[static_cast<std::size_t>(count)].m_address != -1) {
        ++count;
    }
    return count;
}

std::uint16_t CBreakpointTable::Address(int index) const {
    if (index < 0 || index >= Count()) {
        return 0;
    }
    return static_cast<std::uint16_t>(m_slots[static_cast<std::size_t>(index)].m_address & 0xFFFF);
}

const BreakpointSlot& CBreakpointTable::Slot(int index) const {
    return m_slots[static_cast<std::size_t>(index)];
}

int CBreakpointTable::Append(std::uint16_t address, const std::array<std::uint8_t, 3>& saved) {
    const int index = Count();
    if (index >= kMaxBreakpoints) {
        return -1;
    }
    m_slots[static_cast<std::size_t>(index)] = BreakpointSlot{address, saved};
    m_slots[static_cast<std::size_t>(index) + 1] = BreakpointSlot{};
    return index;
}

bool CBreakpointTable::RemoveAt(int index) {
    const int count = Count();
    if (index < 0 || index >= count) {
        return false;
    }
    // The end mark moves down with the later slots.
    for (int i = index; i < count; ++i) {
        m_slots[static_cast<std::size_t>(i)] = m_slots[static_cast<std::size_t>(i) + 1];
    }
    return true;
}

bool CBreakpointTable::ReplaceSaved(int index, const std::array<std::uint8_t, 3>& saved) {
    if (index < 0 || index >= Count()) {
        return false;
    }
    m_slots[static_cast<std::size_t>(index)].m_saved = saved;
    return true;
}

void CBreakpointTable::Clear() {
    m_slots[0] = BreakpointSlot{};
}

int CBreakpointTable::Covering(std::uint16_t address, std::size_t& offset) const {
    const int count = Count();
    for (int i = 0; i < count; ++i) {
        // 16-bit arithmetic: a patch at FFFFh goes on at 0000h, as the CPU's code addresses do.
        const auto start =
            static_cast<std::uint16_t>(m_slots[static_cast<std::size_t>(i)].m_address);
        const auto distance = static_cast<std::uint16_t>(address - start);
        if (distance < 3) {
            offset = distance;
            return i;
        }
    }
    return -1;
}

bool CBreakpointTable::SavedByte(std::uint16_t address, std::uint8_t& value) const {
    std::size_t offset = 0;
    const int index = Covering(address, offset);
    if (index < 0) {
        return false;
    }
    value = m_slots[static_cast<std::size_t>(index)].m_saved[offset];
    return true;
}

bool CBreakpointTable::SetSavedByte(std::uint16_t address, std::uint8_t value) {
    std::size_t offset = 0;
    const int index = Covering(address, offset);
    if (index < 0) {
        return false;
    }
    m_slots[static_cast<std::size_t>(index)].m_saved[offset] = value;
    return true;
}

} // namespace zandrel
