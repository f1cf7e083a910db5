/*
 * Answers memory and SFR reads from the values one stop recorded, without asking the board. Read
 * looks up each byte in the recorded memory and falls back on the register set for R0-R7; ReadSfr
 * goes through Read below 80h, and from 80h on tries the SFR block, then the registers. What none
 * of these holds gives kNotSupported, as does a write.
 */
#include "debug/stop_memory.h"

#include "debug/debug_result.h"

namespace zandrel {

LinkResult CStopMemory::Read(MemorySpace space, std::uint16_t address,
                             std::span<std::uint8_t> out) {
    for (std::size_t i = 0; i < out.size(); ++i) {
        // Internal addresses wrap at 256, so two bytes from FFh are FFh and 00h; the other spaces
        // wrap at 64 KB through the cast.
        const auto a = static_cast<std::uint16_t>(
            space == MemorySpace::InternalData ? (address + i) & 0xFF : address + i);
        if (const auto known = m_stop.Memory(space, a)) {
            out[i] = *known;
            continue;
        }
        // R0-R7 of the selected bank came with the registers.
        if (space == MemorySpace::InternalData && m_stop.m_registers) {
            // PSW bits 3 and 4 select the bank: a PSW of 10h gives 16, so R0-R7 answer for
            // 10h-17h.
            const unsigned bank = (m_stop.m_registers->m_psw >> 3 & 3u) * 8;
            if (a >= bank && a < bank + 8) {
                out[i] = m_stop.m_registers->m_r[a - bank];
                continue;
            }
        }
        // The bytes before this one are already in out.
        return debug_code::kNotSupported;
    }
    return 1;
}

LinkResult CStopMemory::Write(MemorySpace, std::uint16_t, std::span<const std::uint8_t>) {
    return debug_code::kNotSupported;
}

LinkResult CStopMemory::ReadSfr(std::uint8_t address, std::uint8_t& value) {
    if (address < 0x80) {
        return Read(MemorySpace::InternalData, address, std::span<std::uint8_t>(&value, 1));
    }
    if (m_stop.m_sfrs) {
        // The block starts at 80h, so address 90h is its entry 10h.
        value = (*m_stop.m_sfrs)[address - 0x80u];
        return 1;
    }
    if (m_stop.m_registers) {
        const TargetRegisters& r = *m_stop.m_registers;
        switch (address) {
        case 0xE0:
            value = r.m_a;
            return 1;
        case 0xF0:
            value = r.m_b;
            return 1;
        case 0x81:
            value = r.m_sp;
            return 1;
        case 0x82:
            value = static_cast<std::uint8_t>(r.m_dptr & 0xFF);
            return 1;
        case 0x83:
            value = static_cast<std::uint8_t>(r.m_dptr >> 8);
            return 1;
        case 0xD0:
            value = r.m_psw;
            return 1;
        default:
            break;
        }
    }
    return debug_code::kNotSupported;
}

LinkResult CStopMemory::WriteSfr(std::uint8_t, std::uint8_t) {
    return debug_code::kNotSupported;
}

} // namespace zandrel
