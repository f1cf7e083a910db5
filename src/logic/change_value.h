#pragma once

#include <cstdint>
#include <string_view>

namespace zandrel {

/// The entry of the change-value dialog as a byte. Returns false for a text that is not zero to
/// four hexadecimal digits or whose value is above 0xFF; value is then untouched. The empty
/// text is 0.
bool ParseChangeByte(std::string_view text, std::uint8_t& value);

/// The entry as a 16-bit word. Returns false for a text that is not zero to four hexadecimal
/// digits; value is then untouched. The empty text is 0.
bool ParseChangeWord(std::string_view text, std::uint16_t& value);

} // namespace zandrel
