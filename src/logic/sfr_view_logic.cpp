#include "logic/sfr_view_logic.h"

#include "files/number_text.h"

#include <cstdio>

namespace zandrel {

std::int16_t CopySfrEntries(const SfrTable& from, SfrTable& to) {
    std::int16_t count = 0;
    while (static_cast<std::size_t>(count) < kSfrTableSize &&
           !from[static_cast<std::size_t>(count)].m_name.empty()) {
        to[static_cast<std::size_t>(count)] = from[static_cast<std::size_t>(count)];
        ++count;
    }
    for (std::size_t i = static_cast<std::size_t>(count); i < kSfrTableSize; ++i) {
        to[i] = SfrEntry{};
    }
    return count;
}

std::int16_t LongestSfrName(const SfrTable& entries, std::int16_t count) {
    std::int16_t longest = 0;
    for (std::int16_t i = 1; i < count; ++i) {
        if (entries[static_cast<std::size_t>(i)].m_name.size() >
            entries[static_cast<std::size_t>(longest)].m_name.size()) {
            longest = i;
        }
    }
    return longest;
}

std::string SfrValueText(std::uint8_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "%02XH  %03u  ", static_cast<unsigned>(value),
                  static_cast<unsigned>(value));
    return text + ByteToBinaryText(value);
}

std::int16_t SfrScrollTop(int code, int position, std::int16_t top, std::int16_t visibleLines,
                          std::int16_t count) {
    int next = top;
    switch (code) {
    case sfr_scroll::kLineUp:
        next = top - 1;
        break;
    case sfr_scroll::kLineDown:
        next = top + 1;
        break;
    case sfr_scroll::kPageUp:
        next = top - visibleLines;
        break;
    case sfr_scroll::kPageDown:
        next = top + visibleLines;
        break;
    case sfr_scroll::kThumbPosition:
        next = position;
        break;
    case sfr_scroll::kTop:
        next = 0;
        break;
    case sfr_scroll::kBottom:
        next = count;
        break;
    default:
        break;
    }
    if (next < 0) {
        next = 0;
    }
    if (next > count) {
        next = count;
    }
    return static_cast<std::int16_t>(next);
}

} // namespace zandrel
