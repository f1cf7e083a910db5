#pragma once

#include "link/hex_digit.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace zandrel {

/// 1 to 4 hexadecimal digits (either case, nothing else) as a number.
/// Returns 0..0xFFFF (0 for the empty text), or -1 for a text over 4 characters or any
/// character that is not a hexadecimal digit.
std::int32_t HexTextToLong(std::string_view text);

/// Upper-case hexadecimal with leading zeros to at least digits places, as "%02X" and "%04X"
/// print it.
std::string HexText(std::uint32_t value, int digits);

/// The eight binary digits of value, most significant bit first.
std::string ByteToBinaryText(std::uint8_t value);

/// Exactly eight characters 0 or 1, most significant bit first.
/// Returns 0..255, or -1 for any other length or character.
std::int16_t BinaryTextToByte(std::string_view text);

} // namespace zandrel
