#include "debug/link_memory.h"

namespace {

std::uint32_t Key(MemorySpace space, std::uint16_t address) {
    return static_cast<std::uint32_t>(space) << 16 | address;
}

} // namespace

void CLinkMemory::Forget() {
    m_bytes.clear();
    m_sfrs.reset();
}

LinkResult CLinkMemory::Read(MemorySpace space, std::uint16_t address,
                             std::span<std::uint8_t> out) {
    for (std::size_t i = 0; i < out.size(); ++i) {
        const auto a = static_cast<std::uint16_t>(address + i);
        const auto it = m_bytes.find(Key(space, a));
        if (it != m_bytes.end()) {
            out[i] = it->second;
            continue;
        }
        ++m_roundTrips;
        const LinkResult r = m_link.ReadMemory(space, a, out[i]);
        if (r != 1) {
            return r;
        }
        if (space == MemorySpace::Program) {
            const CBreakpointTable& table = m_link.GetBreakpointTable();
            for (int b = 0; b < table.Count(); ++b) {
                const std::uint16_t at = table.Address(b);
                const int offset = static_cast<std::uint16_t>(a - at);
                if (offset < 3) {
                    out[i] = table.Slot(b).m_saved[static_cast<std::size_t>(offset)];
                }
            }
        }
        m_bytes[Key(space, a)] = out[i];
    }
    return 1;
}

LinkResult CLinkMemory::Write(MemorySpace space, std::uint16_t address,
                              std::span<const std::uint8_t> bytes) {
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto a = static_cast<std::uint16_t>(address + i);
        ++m_roundTrips;
        const LinkResult r = m_link.WriteMemory(space, a, bytes[i]);
        if (r != 1) {
            m_bytes.erase(Key(space, a));
            return r;
        }
        m_bytes[Key(space, a)] = bytes[i];
    }
    return 1;
}

LinkResult CLinkMemory::ReadSfr(std::uint8_t address, std::uint8_t& value) {
    if (!m_sfrs) {
        SfrBlock block{};
        ++m_roundTrips;
        const LinkResult r = m_link.ReadSfrBlock(block);
        if (r != 1) {
            return r;
        }
        m_sfrs = block;
    }
    value = (*m_sfrs)[static_cast<std::size_t>(address - 0x80)];
    return 1;
}

LinkResult CLinkMemory::WriteSfr(std::uint8_t address, std::uint8_t value) {
    ++m_roundTrips;
    const LinkResult r = m_link.WriteSfr(address, value);
    if (r == 1 && m_sfrs) {
        (*m_sfrs)[static_cast<std::size_t>(address - 0x80)] = value;
    } else if (r != 1) {
        m_sfrs.reset();
    }
    return r;
}
