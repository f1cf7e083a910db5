#include "files/number_text.h"

#include <cstdio>

namespace zandrel {

std::int32_t HexTextToLong(std::string_view text) {
    if (text.size() > 4) {
        return -1;
    }
    std::int32_t sum = 0;
    std::int32_t weight = 1;
    for (auto it = text.rbegin(); it != text.rend(); ++it) {
        const int digit = HexDigitValue(*it);
        if (digit < 0) {
            return -1;
        }
        sum += digit * weight;
        weight *= 16;
    }
    return sum;
}

std::string ByteToBinaryText(std::uint8_t value) {
    std::string text(8, '0');
    for (int bit = 0; bit < 8; ++bit) {
        if (value & (0x80 >> bit)) {
            text[static_cast<std::size_t>(bit)] = '1';
        }
    }
    return text;
}

std::int16_t BinaryTextToByte(std::string_view text) {
    if (text.size() != 8) {
        return -1;
    }
    std::int16_t sum = 0;
    std::int16_t weight = 128;
    for (char c : text) {
        if (c == '1') {
            sum = static_cast<std::int16_t>(sum + weight);
        } else if (c != '0') {
            return -1;
        }
        weight = static_cast<std::int16_t>(weight / 2);
    }
    return sum;
}

std::string HexText(std::uint32_t value, int digits) {
    char text[16];
    std::snprintf(text, sizeof text, "%0*X", digits, static_cast<unsigned>(value));
    return text;
}

} // namespace zandrel
