#include "logic/status_layout.h"

#include <cstddef>

namespace zandrel {

namespace {
RegisterField Field(const char* name, int left, int top, int right, int bottom) {
    return RegisterField{name, static_cast<std::int16_t>(left), static_cast<std::int16_t>(top),
                         static_cast<std::int16_t>(right), static_cast<std::int16_t>(bottom)};
}
} // namespace

RegisterFields BuildRegisterFields(std::int16_t h) {
    const int row1 = HalfLines(11, h); // 5.5 x h
    const int row2 = HalfLines(17, h); // 8.5 x h
    const int row3 = HalfLines(23, h); // 11.5 x h
    RegisterFields fields;
    fields[kFieldA] = Field("A", 0, row1, 30, row2);
    fields[kFieldB] = Field("B", 30, row1, 60, row2);
    fields[kFieldSp] = Field("SP", 60, row1, 90, row2);
    fields[kFieldDptr] = Field("DPTR", 90, row1, 150, row2);
    fields[kFieldPsw] = Field("PSW", 150, row1, 240, row2);
    static constexpr const char* kRNames[8] = {"R0", "R1", "R2", "R3", "R4", "R5", "R6", "R7"};
    for (int n = 0; n < 8; ++n) {
        fields[static_cast<std::size_t>(kFieldR0 + n)] =
            Field(kRNames[n], 30 * n, row2, 30 * n + 30, row3);
    }
    fields[kFieldPc] = Field("PC", 0, 4 * h, 240, row1);
    return fields;
}

int HitTestRegisterFields(const RegisterFields& fields, int x, int y) {
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const RegisterField& f = fields[i];
        if (f.m_left < x && x < f.m_right && f.m_top < y && y < f.m_bottom) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

std::vector<GridLine> StatusGridLines(int h) {
    std::vector<GridLine> lines;
    for (const int halves : {5, 11, 17, 23, 29}) {
        lines.push_back({0, HalfLines(halves, h), 240, HalfLines(halves, h)});
    }
    lines.push_back({240, 0, 240, HalfLines(29, h)});
    lines.push_back({180, 0, 180, HalfLines(5, h)});
    for (const int x : {30, 60, 90, 150}) {
        lines.push_back({x, HalfLines(11, h), x, HalfLines(17, h)});
    }
    for (const int x : {30, 60, 90, 120, 150, 180, 210}) {
        lines.push_back({x, HalfLines(17, h), x, HalfLines(29, h)});
    }
    return lines;
}

} // namespace zandrel
