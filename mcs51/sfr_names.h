#pragma once

#include "mcs51/chip_type.h"

#include <cstdint>

namespace zandrel {

/// Name of an SFR address (80h-FFh) on the chip, or nullptr when it has none.
const char* SfrName(ChipType chip, std::uint8_t address);

/// Name of an SFR bit (80h-FFh) that has its own name on the chip (TI, EA, CY), or nullptr.
const char* SfrBitName(ChipType chip, std::uint8_t bitAddress);

} // namespace zandrel
