#pragma once

#include "logic/register_field.h"

#include <array>
#include <cstdint>
#include <vector>

namespace zandrel {

/// The fixed grid of the register window, all derived from the line height h.

/// The cells in hit-test order.
enum RegisterFieldIndex {
    kFieldA,
    kFieldB,
    kFieldSp,
    kFieldDptr,
    kFieldPsw,
    kFieldR0,
    kFieldR7 = kFieldR0 + 7,
    kFieldPc,
    kRegisterFieldCount
};

using RegisterFields = std::array<RegisterField, kRegisterFieldCount>;

/// One grid line from (m_x1, m_y1) to (m_x2, m_y2).
struct GridLine {
    int m_x1;
    int m_y1;
    int m_x2;
    int m_y2;
};

/// Returns halves / 2 times h, truncated toward zero (2.5 x h is HalfLines(5, h)).
constexpr int HalfLines(int halves, int h) {
    return halves * h / 2;
}

/// The outer width of the window, caption and border included.
inline constexpr int kStatusWndOuterWidth = 248;

/// Returns the outer height of the window for line height h.
constexpr int StatusWndOuterHeight(int h) {
    return 16 * h + 3;
}

/// Returns the 14 cells for line height h.
RegisterFields BuildRegisterFields(std::int16_t h);

/// Returns the index of the first cell that holds (x, y) strictly inside, or -1.
int HitTestRegisterFields(const RegisterFields& fields, int x, int y);

/// Returns the grid lines in drawing order: the horizontal ones, then the vertical ones.
std::vector<GridLine> StatusGridLines(int h);

} // namespace zandrel
