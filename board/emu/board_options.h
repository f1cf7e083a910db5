#pragma once

#include "emu/ram_fault.h"
#include "mcs51/chip_type.h"

#include <array>
#include <cstdint>

namespace zandrel {

/// How the emulated board is built: controller, crystal, RAM fitted and injected RAM faults.
struct BoardOptions {
    static constexpr int kMaxFaults = 8;

    ChipType chip = ChipType::k8051;
    std::uint32_t crystalHz = 11059200;
    /// Bytes of the code RAM fitted from 8000h on (0 to 32768); above it the bus reads 0FFh and
    /// writes are lost.
    std::uint32_t codeRamBytes = 32768;
    /// Bytes of the data RAM fitted from 0000h on (0 to 32768), same rule.
    std::uint32_t dataRamBytes = 32768;
    std::array<RamFault, kMaxFaults> faults{};
    int faultCount = 0;

    /// Adds a faulty cell; returns 0, or -1 when kMaxFaults are already set.
    int AddFault(const RamFault& fault) {
        if (faultCount >= kMaxFaults) {
            return -1;
        }
        faults[static_cast<std::size_t>(faultCount++)] = fault;
        return 0;
    }
};

} // namespace zandrel
