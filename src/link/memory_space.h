#pragma once

#include <cstdint>

namespace zandrel {

/// The three memory spaces of the memory dialog, in its column order.
enum class MemorySpace : std::int16_t {
    InternalData = 0, // 8-bit addresses
    ExternalData = 1, // 16-bit addresses
    Program = 2,      // 16-bit addresses, read only
};

} // namespace zandrel
