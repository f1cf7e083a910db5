#include "sim/sim_profile.h"

#include <algorithm>

namespace zandrel {

namespace {

bool IsCall(std::uint8_t op) {
    return op == 0x12 || (op & 0x1F) == 0x11; // LCALL, ACALL
}

bool IsReturn(std::uint8_t op) {
    return op == 0x22 || op == 0x32; // RET, RETI
}

} // namespace

CSimProfile::CSimProfile() : m_counts(0x10000), m_cycles(0x10000) {}

void CSimProfile::Clear() {
    std::fill(m_counts.begin(), m_counts.end(), 0);
    std::fill(m_cycles.begin(), m_cycles.end(), 0);
    m_calls.clear();
    m_frames.clear();
}

void CSimProfile::Close(const Frame& f, std::uint64_t now) {
    m_calls[{f.m_site, f.m_target}].m_inclusiveCycles += now - f.m_start;
}

void CSimProfile::Note(std::uint16_t pc, std::uint8_t op, std::uint16_t callTarget, int cycles,
                       std::uint8_t sp, std::uint16_t newPc, std::uint8_t newSp, std::uint64_t now,
                       bool interrupted) {
    // The interrupt call's own 2 cycles belong to the routine, not to the instruction.
    const int own = interrupted ? cycles - 2 : cycles;
    ++m_counts[pc];
    m_cycles[pc] += static_cast<std::uint64_t>(own);
    const std::uint64_t afterOwn = now - (interrupted ? 2 : 0);
    if (IsReturn(op)) {
        // The frame the return leaves, and any a program left by other means (SP moved).
        while (!m_frames.empty() && m_frames.back().m_sp >= sp) {
            Close(m_frames.back(), afterOwn);
            m_frames.pop_back();
        }
    } else if (IsCall(op)) {
        ++m_calls[{pc, callTarget}].m_count;
        // With an interrupt in the same step its 2 bytes lie on top of the call's.
        const auto callSp = static_cast<std::uint8_t>(interrupted ? newSp - 2 : newSp);
        m_frames.push_back({pc, callTarget, callSp, afterOwn - static_cast<std::uint64_t>(own)});
    }
    if (interrupted) {
        ++m_calls[{kInterruptSite, newPc}].m_count;
        m_frames.push_back({kInterruptSite, newPc, newSp, afterOwn});
    }
}

} // namespace zandrel
