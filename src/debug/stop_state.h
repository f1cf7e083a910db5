#pragma once

#include "link/memory_space.h"
#include "link/target_link.h"
#include "link/target_registers.h"

#include <cstdint>
#include <map>
#include <optional>

namespace zandrel {

/// What the engine has learnt of the board during one stop: the PC and every value read or
/// written since. Cleared when the program runs or steps again.
struct StopState {
    std::uint16_t m_pc = CTargetLink::kProgramStart;
    std::optional<TargetRegisters> m_registers;
    std::optional<SfrBlock> m_sfrs;
    std::map<std::uint32_t, std::uint8_t> m_memory; ///< key: space << 16 | address

    static std::uint32_t Key(MemorySpace space, std::uint16_t address) {
        return (static_cast<std::uint32_t>(space) << 16) | address;
    }
    /// Returns the byte if it was read or written during this stop.
    std::optional<std::uint8_t> Memory(MemorySpace space, std::uint16_t address) const {
        const auto it = m_memory.find(Key(space, address));
        return it == m_memory.end() ? std::nullopt : std::optional<std::uint8_t>(it->second);
    }
};

} // namespace zandrel
