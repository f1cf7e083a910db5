#pragma once

#include "emu/board_options.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace zandrel {

class CStateReader;
class CStateWriter;

/// The board's external memories: the monitor EPROM at code 0000h-7FFFh, one RAM at 8000h-FFFFh
/// seen both as code and as external data, and the data RAM at external 0000h-7FFFh.
/// Unfitted addresses read 0FFh (the bus floats high) and ignore writes; faulty cells keep
/// their stuck bits whatever is written.
class CBoardMemory {
public:
    explicit CBoardMemory(const BoardOptions& options);

    /// Code byte as the CPU fetches it (PSEN).
    std::uint8_t Code(std::uint16_t address) const { return m_code[address]; }

    /// External data byte as MOVX reads it (RD).
    std::uint8_t ReadX(std::uint16_t address) const {
        return address & 0x8000 ? m_code[address] : m_data[address];
    }

    /// External data write as MOVX does it (WR); the EPROM is not writable, the code RAM is.
    void WriteX(std::uint16_t address, std::uint8_t value) {
        if (address & 0x8000) {
            if (address < m_codeRamEnd) {
                m_code[address] = m_faulty ? ApplyFaults(address, value) : value;
            }
        } else if (address < m_dataRamEnd) {
            m_data[address] = m_faulty ? ApplyFaults(address, value) : value;
        }
    }

    /// Copies an image into the EPROM; returns 0, or -1 when it reaches past 7FFFh (nothing
    /// stored).
    int LoadEprom(std::uint16_t address, const std::uint8_t* bytes, std::size_t size);

    /// Writes a code byte anywhere, the EPROM included (for loading and tests); RAM rules apply
    /// from 8000h on.
    void PokeCode(std::uint16_t address, std::uint8_t value);

    /// Fills every fitted RAM cell with value (faults still apply); the EPROM stays.
    void FillRam(std::uint8_t value);

    /// End (exclusive) of the fitted code RAM: 8000h + its size.
    std::uint32_t CodeRamEnd() const { return m_codeRamEnd; }

    /// End (exclusive) of the fitted data RAM.
    std::uint32_t DataRamEnd() const { return m_dataRamEnd; }

    /// Writes or reads back both RAMs (the EPROM is no state: the program cannot write it).
    void SaveRam(CStateWriter& out) const;
    void LoadRam(CStateReader& in);

private:
    std::uint8_t ApplyFaults(std::uint16_t address, std::uint8_t value) const;

    std::array<std::uint8_t, 0x10000> m_code{};
    std::array<std::uint8_t, 0x8000> m_data{};
    std::uint32_t m_codeRamEnd = 0x10000;
    std::uint32_t m_dataRamEnd = 0x8000;
    std::array<RamFault, BoardOptions::kMaxFaults> m_faults{};
    int m_faultCount = 0;
    bool m_faulty = false;
};

} // namespace zandrel
