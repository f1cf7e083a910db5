#include "emu/board_memory.h"

#include <algorithm>

namespace zandrel {

CBoardMemory::CBoardMemory(const BoardOptions& options) {
    m_codeRamEnd = 0x8000 + std::min<std::uint32_t>(options.codeRamBytes, 0x8000);
    m_dataRamEnd = std::min<std::uint32_t>(options.dataRamBytes, 0x8000);
    m_faultCount = std::clamp(options.faultCount, 0, BoardOptions::kMaxFaults);
    std::copy_n(options.faults.begin(), m_faultCount, m_faults.begin());
    m_faulty = m_faultCount > 0;
    // An empty EPROM and the floating bus both read 0FFh.
    m_code.fill(0xFF);
    m_data.fill(0xFF);
    FillRam(0x00);
}

std::uint8_t CBoardMemory::ApplyFaults(std::uint16_t address, std::uint8_t value) const {
    for (int i = 0; i < m_faultCount; ++i) {
        const RamFault& f = m_faults[static_cast<std::size_t>(i)];
        if (f.address == address) {
            value =
                static_cast<std::uint8_t>((value & ~f.stuckMask) | (f.stuckValue & f.stuckMask));
        }
    }
    return value;
}

int CBoardMemory::LoadEprom(std::uint16_t address, const std::uint8_t* bytes, std::size_t size) {
    if (address + size > 0x8000) {
        return -1;
    }
    std::copy_n(bytes, size, m_code.begin() + address);
    return 0;
}

void CBoardMemory::PokeCode(std::uint16_t address, std::uint8_t value) {
    if (address & 0x8000) {
        WriteX(address, value);
    } else {
        m_code[address] = value;
    }
}

void CBoardMemory::FillRam(std::uint8_t value) {
    for (std::uint32_t a = 0x8000; a < m_codeRamEnd; ++a) {
        WriteX(static_cast<std::uint16_t>(a), value);
    }
    for (std::uint32_t a = 0; a < m_dataRamEnd; ++a) {
        WriteX(static_cast<std::uint16_t>(a), value);
    }
}

} // namespace zandrel
