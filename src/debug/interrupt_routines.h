#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zandrel {

class CProgramImage;
class CSymbolTable;

/// An interrupt routine of the program as its code shows it, without a debug file: the jump in
/// a vector's slot (8000h plus the vector's offset, where the monitor sends every interrupt)
/// and the code from the jump's target to its first RETI.
struct InterruptRoutine {
    std::uint16_t m_vector = 0; ///< the slot's jump (800Bh for timer 0)
    std::uint16_t m_first = 0;  ///< the routine's entry
    std::uint16_t m_last = 0;   ///< its RETI
    std::string m_name;         ///< the code label at the entry, else the entry ("8040h")

    bool Contains(std::uint16_t pc) const {
        return (pc >= m_vector && pc < m_vector + 3) || (pc >= m_first && pc <= m_last);
    }
};

/// The routines of the vector slots the program fills. A slot counts only where the program's
/// first instruction jumps over it (else the bytes there are the program's own code), and holds
/// an LJMP or AJMP whose target reaches a RETI in the image, instruction by instruction, within
/// kMaxRoutineBytes and before any RET. symbols names them.
std::vector<InterruptRoutine> FindInterruptRoutines(const CProgramImage& image,
                                                    const CSymbolTable& symbols);

inline constexpr int kMaxRoutineBytes = 4096;

} // namespace zandrel
