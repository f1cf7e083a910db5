#pragma once

#include <cstdint>
#include <string>

namespace zandrel {

/// One clickable cell of the register window: the register's name and its rectangle in client
/// coordinates. A point hits the cell only strictly inside the edges.
struct RegisterField {
    std::string m_name; // "A", "B", "SP", "DPTR", "PSW", "R0".."R7" or "PC"
    std::int16_t m_left = 0;
    std::int16_t m_top = 0;
    std::int16_t m_right = 0;
    std::int16_t m_bottom = 0;
};

} // namespace zandrel
