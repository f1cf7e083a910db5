#pragma once

#include <cstdint>
#include <map>
#include <vector>

namespace zandrel {

/// What a run executed: how often each code address ran as an instruction and the machine
/// cycles it took there, and every call with the cycles from the call to its return. Interrupts
/// are calls too, from the pseudo site kInterruptSite, so their routines stay apart from the
/// code they interrupted.
class CSimProfile {
public:
    static constexpr std::uint32_t kInterruptSite = 0x10000;

    struct Edge {
        std::uint64_t m_count = 0;
        std::uint64_t m_inclusiveCycles = 0; ///< of the returns seen so far
    };

    CSimProfile();

    /// Forgets everything counted.
    void Clear();

    /// One step of the machine: the instruction at pc (opcode op; callTarget where it is a
    /// call) ran for cycles, SP was sp before it, and after it SP is newSp at cycle now;
    /// interrupted says the step ended with the hardware call into the vector newPc.
    void Note(std::uint16_t pc, std::uint8_t op, std::uint16_t callTarget, int cycles,
              std::uint8_t sp, std::uint16_t newPc, std::uint8_t newSp, std::uint64_t now,
              bool interrupted);

    /// Times the instruction at address ran.
    std::uint64_t Count(std::uint16_t address) const { return m_counts[address]; }
    /// Machine cycles spent in the instruction at address (its own, not those of calls).
    std::uint64_t Cycles(std::uint16_t address) const { return m_cycles[address]; }
    /// Calls by site (the LCALL's or ACALL's address, or kInterruptSite) and target.
    const std::map<std::pair<std::uint32_t, std::uint16_t>, Edge>& Calls() const { return m_calls; }

private:
    struct Frame {
        std::uint32_t m_site;
        std::uint16_t m_target;
        std::uint8_t m_sp; ///< SP with the return address pushed
        std::uint64_t m_start;
    };
    void Close(const Frame& f, std::uint64_t now);

    std::vector<std::uint64_t> m_counts;
    std::vector<std::uint64_t> m_cycles;
    std::map<std::pair<std::uint32_t, std::uint16_t>, Edge> m_calls;
    std::vector<Frame> m_frames;
};

} // namespace zandrel
