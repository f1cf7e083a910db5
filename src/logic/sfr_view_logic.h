#pragma once

#include "files/sfr_entry.h"

#include <cstdint>
#include <string>

namespace zandrel {

// The SFR window's arithmetic, kept free of widgets so that it is tested on its own.

/// The scroll-bar codes the SFR window understands, numbered as the window system numbers them.
namespace sfr_scroll {
inline constexpr int kLineUp = 0;
inline constexpr int kLineDown = 1;
inline constexpr int kPageUp = 2;
inline constexpr int kPageDown = 3;
inline constexpr int kThumbPosition = 4;
inline constexpr int kThumbTrack = 5;
inline constexpr int kTop = 6;
inline constexpr int kBottom = 7;
inline constexpr int kEndScroll = 8;
} // namespace sfr_scroll

/// Copies the used entries of from (index 0 up to the first empty name) into to and empties
/// the rest of to. Returns the number copied, 0..128.
std::int16_t CopySfrEntries(const SfrTable& from, SfrTable& to);

/// Returns the index of the longest name among the first count entries; a later name must be
/// strictly longer to win. 0 when count is 0.
std::int16_t LongestSfrName(const SfrTable& entries, std::int16_t count);

/// The value column of one line: "%02XH  %03u  " and the eight binary digits.
std::string SfrValueText(std::uint8_t value);

/// Returns the first line shown after scroll code on a list of count lines: top moved by the
/// code, then held within 0..count. Thumb tracking and unknown codes leave top as it is.
std::int16_t SfrScrollTop(int code, int position, std::int16_t top, std::int16_t visibleLines,
                          std::int16_t count);

} // namespace zandrel
