#include "logic/change_value.h"

#include "files/number_text.h"

namespace zandrel {

bool ParseChangeByte(std::string_view text, std::uint8_t& value) {
    const std::int32_t parsed = HexTextToLong(text);
    if (parsed < 0 || parsed > 0xFF) {
        return false;
    }
    value = static_cast<std::uint8_t>(parsed);
    return true;
}

bool ParseChangeWord(std::string_view text, std::uint16_t& value) {
    const std::int32_t parsed = HexTextToLong(text);
    if (parsed < 0) {
        return false;
    }
    value = static_cast<std::uint16_t>(parsed);
    return true;
}

} // namespace zandrel
