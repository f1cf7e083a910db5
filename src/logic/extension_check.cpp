#include "logic/extension_check.h"

#include "files/cp1252.h"

namespace zandrel {

namespace {
bool InExtensionSet(unsigned char c) {
    if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) {
        return true;
    }
    switch (c) {
    case '!':
    case '#':
    case '$':
    case '%':
    case '&':
    case '(':
    case ')':
    case '-':
    case '^':
    case '_':
    case '{':
    case '}':
    case '~':
    case 0xC4:
    case 0xD6:
    case 0xDC:
    case 0xDF:
        return true;
    default:
        return false;
    }
}
} // namespace

bool CheckExtension(std::string_view text, std::string& upper) {
    upper = Cp1252ToUpper(text);
    if (upper.size() > 3) {
        return false;
    }
    for (const char c : upper) {
        if (!InExtensionSet(static_cast<unsigned char>(c))) {
            return false;
        }
    }
    return true;
}

} // namespace zandrel
