#pragma once

#include <cstdint>

namespace zandrel {

/// A faulty external RAM cell: the bits of stuckMask always read as the same bits of stuckValue,
/// whatever is written (stuckMask 0FFh gives a cell that ignores every write).
struct RamFault {
    std::uint16_t address =
        0; ///< external data address (0000h-7FFFh data RAM, 8000h-FFFFh code RAM)
    std::uint8_t stuckMask = 0;
    std::uint8_t stuckValue = 0;
};

} // namespace zandrel
