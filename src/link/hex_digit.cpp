/*
 * Turns one character code into its hexadecimal value by plain range checks, independent of the
 * locale.
 */
#include "link/hex_digit.h"

namespace zandrel {

int HexDigitValue(int c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    return -1;
}

} // namespace zandrel
