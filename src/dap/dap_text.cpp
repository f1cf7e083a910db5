#include "dap/dap_text.h"

#include "files/number_text.h"
#include "link/memory_space.h"

#include <charconv>

namespace zandrel {

bool ParseNumber(std::string_view text, long long& value) {
    while (!text.empty() && text.front() == ' ') {
        text.remove_prefix(1);
    }
    while (!text.empty() && text.back() == ' ') {
        text.remove_suffix(1);
    }
    bool negative = false;
    if (!text.empty() && text.front() == '-') {
        negative = true;
        text.remove_prefix(1);
    }
    int base = 10;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
    } else if (text.size() > 2 && text[0] == '0' && (text[1] == 'b' || text[1] == 'B')) {
        base = 2;
        text.remove_prefix(2);
    } else if (text.size() > 1 && (text.back() == 'h' || text.back() == 'H')) {
        base = 16;
        text.remove_suffix(1);
    }
    if (text.empty() || text.size() > 16) {
        return false;
    }
    long long number = 0;
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), number, base);
    if (ec != std::errc() || ptr != text.data() + text.size()) {
        return false;
    }
    value = negative ? -number : number;
    return true;
}

std::string HexWord(std::uint16_t value) {
    return HexText(value, 4);
}

std::string AddressReference(std::uint16_t address) {
    return "0x" + HexText(address, 4);
}

namespace {
constexpr std::string_view kBase64 =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
}

std::string Base64Encode(std::string_view bytes) {
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        std::uint32_t n = static_cast<std::uint8_t>(bytes[i]) << 16;
        if (i + 1 < bytes.size()) {
            n |= static_cast<std::uint8_t>(bytes[i + 1]) << 8;
        }
        if (i + 2 < bytes.size()) {
            n |= static_cast<std::uint8_t>(bytes[i + 2]);
        }
        out += kBase64[(n >> 18) & 63];
        out += kBase64[(n >> 12) & 63];
        out += i + 1 < bytes.size() ? kBase64[(n >> 6) & 63] : '=';
        out += i + 2 < bytes.size() ? kBase64[n & 63] : '=';
    }
    return out;
}

bool Base64Decode(std::string_view text, std::string& out) {
    std::string result;
    std::uint32_t bits = 0;
    int count = 0;
    bool padded = false;
    for (const char c : text) {
        if (c == ' ' || c == '\n' || c == '\r' || c == '\t') {
            continue;
        }
        if (c == '=') {
            padded = true;
            continue;
        }
        const std::size_t v = kBase64.find(c);
        if (v == std::string_view::npos || padded) {
            return false;
        }
        bits = (bits << 6) | static_cast<std::uint32_t>(v);
        if (++count == 4) {
            result += static_cast<char>((bits >> 16) & 0xFF);
            result += static_cast<char>((bits >> 8) & 0xFF);
            result += static_cast<char>(bits & 0xFF);
            bits = 0;
            count = 0;
        }
    }
    if (count == 1) {
        return false;
    }
    if (count == 2) {
        result += static_cast<char>((bits >> 4) & 0xFF);
    } else if (count == 3) {
        result += static_cast<char>((bits >> 10) & 0xFF);
        result += static_cast<char>((bits >> 2) & 0xFF);
    }
    out = std::move(result);
    return true;
}

bool ParseMemoryReference(std::string_view text, MemorySpace& space, long long& address) {
    const std::size_t colon = text.find(':');
    const std::string_view name = text.substr(0, colon);
    MemorySpace found;
    if (name == "code") {
        found = MemorySpace::Program;
    } else if (name == "xdata") {
        found = MemorySpace::ExternalData;
    } else if (name == "idata") {
        found = MemorySpace::InternalData;
    } else if (long long at = 0; colon == std::string_view::npos && ParseNumber(text, at)) {
        // A bare address, as the adapter's instruction references carry it, is code.
        space = MemorySpace::Program;
        address = at;
        return true;
    } else {
        return false;
    }
    long long at = 0;
    if (colon != std::string_view::npos && !ParseNumber(text.substr(colon + 1), at)) {
        return false;
    }
    space = found;
    address = at;
    return true;
}

std::string MemoryReferenceText(MemorySpace space, std::uint16_t address) {
    const char* name = space == MemorySpace::Program        ? "code"
                       : space == MemorySpace::ExternalData ? "xdata"
                                                            : "idata";
    return std::string(name) + ":0x" + HexText(address, space == MemorySpace::InternalData ? 2 : 4);
}

} // namespace zandrel
