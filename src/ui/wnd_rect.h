#pragma once

#include <cstdint>

namespace zandrel {

/// A window placement in pixels of the MDI client area: outer edges, right and bottom exclusive.
struct WndRect {
    std::int16_t m_left = 0;
    std::int16_t m_top = 0;
    std::int16_t m_right = 0;
    std::int16_t m_bottom = 0;
};

} // namespace zandrel
