#include "dap/dap_target.h"

LinkResult CDapTarget::Read(MemorySpace space, std::uint16_t address, std::span<std::uint8_t> out) {
    for (std::size_t i = 0; i < out.size(); ++i) {
        const auto at = static_cast<std::uint16_t>(address + i);
        if (const LinkResult result = m_link.ReadMemory(space, at, out[i]); result < 0) {
            return result;
        }
    }
    return 1;
}

LinkResult CDapTarget::Write(MemorySpace space, std::uint16_t address,
                             std::span<const std::uint8_t> bytes) {
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto at = static_cast<std::uint16_t>(address + i);
        if (const LinkResult result = m_link.WriteMemory(space, at, bytes[i]); result < 0) {
            return result;
        }
    }
    return 1;
}

LinkResult CDapTarget::ReadSfr(std::uint8_t address, std::uint8_t& value) {
    if (address < 0x80) {
        return link_code::kNoAnswer;
    }
    if (!m_sfrs) {
        SfrBlock block{};
        if (const LinkResult result = m_link.ReadSfrBlock(block); result < 0) {
            return result;
        }
        m_sfrs = block;
    }
    value = (*m_sfrs)[address - 0x80u];
    return 1;
}

LinkResult CDapTarget::WriteSfr(std::uint8_t address, std::uint8_t value) {
    if (const LinkResult result = m_link.WriteSfr(address, value); result < 0) {
        return result;
    }
    if (m_sfrs && address >= 0x80) {
        (*m_sfrs)[address - 0x80u] = value;
    }
    return 1;
}
