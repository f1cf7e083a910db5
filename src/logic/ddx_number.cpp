#include "logic/ddx_number.h"

#include <cstddef>

namespace zandrel {

namespace {
bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}
} // namespace

bool ParseDdxInt16(std::string_view text, std::int16_t& value) {
    std::size_t i = 0;
    while (i < text.size() && IsBlank(text[i])) {
        ++i;
    }
    const std::size_t start = i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    long number = 0;
    std::size_t digits = 0;
    bool overflow = false;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
        if (!overflow) {
            number = number * 10 + (text[i] - '0');
            overflow = number > 32768;
        }
        ++i;
        ++digits;
    }
    while (i < text.size() && IsBlank(text[i])) {
        ++i;
    }
    if (i != text.size() || digits == 0 || overflow) {
        return false;
    }
    if (negative) {
        number = -number;
    }
    if (number < -32768 || number > 32767) {
        return false;
    }
    if (number == 0 && text[start] != '0') {
        return false;
    }
    value = static_cast<std::int16_t>(number);
    return true;
}

} // namespace zandrel
