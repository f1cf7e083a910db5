#pragma once

#include <cstdint>
#include <string_view>

namespace zandrel {

/// The framework's integer rule for a dialog field: blanks and tabs, an optional sign, decimal
/// digits, blanks and tabs, nothing else; the value must fit 16 bits, and a text that yields 0
/// must start with the digit 0 after the leading blanks. Returns false when the text breaks it.
bool ParseDdxInt16(std::string_view text, std::int16_t& value);

} // namespace zandrel
