#pragma once

#include "link/link_result.h"
#include "link/memory_space.h"
#include "link/target_registers.h"

#include <cstdint>
#include <span>

namespace zandrel {

/// The stopped program's memories as the source-level code reads and writes them; the debug
/// engine stands behind it in a session, an emulator in tests. Every call returns 1 or the
/// link's negative result.
class TargetMemory {
public:
    virtual ~TargetMemory() = default;
    /// Internal data (indirect, 00h-FFh), external data or code.
    virtual LinkResult Read(MemorySpace space, std::uint16_t address,
                            std::span<std::uint8_t> out) = 0;
    /// Internal or external data.
    virtual LinkResult Write(MemorySpace space, std::uint16_t address,
                             std::span<const std::uint8_t> bytes) = 0;
    /// An SFR, 80h-FFh, with the program's values of those the monitor keeps copies of.
    virtual LinkResult ReadSfr(std::uint8_t address, std::uint8_t& value) = 0;
    virtual LinkResult WriteSfr(std::uint8_t address, std::uint8_t value) = 0;
    /// The PC of the stop.
    virtual std::uint16_t Pc() const = 0;
};

} // namespace zandrel
