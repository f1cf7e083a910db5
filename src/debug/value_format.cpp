#include "debug/value_format.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace zandrel {

namespace {

std::uint64_t Raw(std::span<const std::uint8_t> bytes) {
    std::uint64_t v = 0;
    for (std::size_t i = bytes.size(); i-- > 0;) {
        v = (v << 8) | bytes[i];
    }
    return v;
}

std::string Hex(std::uint64_t v, int digits) {
    char buf[24];
    std::snprintf(buf, sizeof buf, "0x%0*llX", digits, static_cast<unsigned long long>(v));
    return buf;
}

const char* SpaceName(ValuePlace::Space space, bool pdata) {
    if (pdata) {
        return "__pdata";
    }
    switch (space) {
    case ValuePlace::Space::Data:
        return "__idata";
    case ValuePlace::Space::Xdata:
        return "__xdata";
    case ValuePlace::Space::Code:
        return "__code";
    case ValuePlace::Space::Sfr:
        return "__sfr";
    }
    return "";
}

std::string_view Trim(std::string_view t) {
    while (!t.empty() && std::isspace(static_cast<unsigned char>(t.front()))) {
        t.remove_prefix(1);
    }
    while (!t.empty() && std::isspace(static_cast<unsigned char>(t.back()))) {
        t.remove_suffix(1);
    }
    return t;
}

} // namespace

std::int64_t CValueFormat::Integer(const CdbType& type, std::span<const std::uint8_t> bytes) {
    std::uint64_t v = Raw(bytes);
    if (type.dcl.empty() && type.base == CdbType::Base::Bitfield) {
        const std::uint64_t mask = type.bitLength >= 64 ? ~0ull : (1ull << type.bitLength) - 1;
        return static_cast<std::int64_t>((v >> type.bitStart) & mask);
    }
    const int bits = static_cast<int>(bytes.size()) * 8;
    if (!type.isUnsigned && type.dcl.empty() && bits > 0 && bits < 64 &&
        (v & (1ull << (bits - 1))) != 0) {
        v |= ~0ull << bits;
    }
    return static_cast<std::int64_t>(v);
}

bool CValueFormat::Target(const CdbType& type, std::span<const std::uint8_t> bytes,
                          ValuePlace::Space& space, std::uint16_t& address, bool& pdata,
                          std::string& why) {
    pdata = false;
    address = static_cast<std::uint16_t>(Raw(bytes.first(std::min<std::size_t>(bytes.size(), 2))));
    switch (type.dcl.empty() ? CdbType::Dcl::Array : type.dcl.front().kind) {
    case CdbType::Dcl::CodePtr:
        space = ValuePlace::Space::Code;
        return true;
    case CdbType::Dcl::XdataPtr:
        space = ValuePlace::Space::Xdata;
        return true;
    case CdbType::Dcl::DataPtr:
    case CdbType::Dcl::IdataPtr:
        space = ValuePlace::Space::Data;
        address &= 0xFF;
        return true;
    case CdbType::Dcl::PdataPtr:
        space = ValuePlace::Space::Xdata;
        address &= 0xFF;
        pdata = true;
        return true;
    case CdbType::Dcl::GenericPtr:
        break;
    default:
        why = "kein Zeiger";
        return false;
    }
    if (bytes.size() < 3) {
        why = "Zeiger unvollständig";
        return false;
    }
    switch (bytes[2]) {
    case kTagXdata:
        space = ValuePlace::Space::Xdata;
        return true;
    case kTagData:
        space = ValuePlace::Space::Data;
        address &= 0xFF;
        return true;
    case kTagPdata:
        space = ValuePlace::Space::Xdata;
        address &= 0xFF;
        pdata = true;
        return true;
    case kTagCode:
        space = ValuePlace::Space::Code;
        return true;
    default:
        why = "unbekannte Speicherkennung " + Hex(bytes[2], 2);
        return false;
    }
}

std::string CValueFormat::Text(const CdbType& type, std::span<const std::uint8_t> bytes, bool hex) {
    hex = hex || type.untyped; // a value of unknown meaning: its bytes as they are
    if (type.IsPointer()) {
        ValuePlace::Space space{};
        std::uint16_t address = 0;
        bool pdata = false;
        std::string why;
        if (!Target(type, bytes, space, address, pdata, why)) {
            return Hex(Raw(bytes), static_cast<int>(bytes.size()) * 2) + " (" + why + ")";
        }
        const int digits = space == ValuePlace::Space::Data || pdata ? 2 : 4;
        const bool direct = type.dcl.front().kind == CdbType::Dcl::DataPtr;
        return std::string(direct ? "__data" : SpaceName(space, pdata)) + " " +
               Hex(address, digits);
    }
    if (type.IsFloat() && bytes.size() == 4) {
        const std::uint32_t bits = static_cast<std::uint32_t>(Raw(bytes));
        if (hex) {
            return Hex(bits, 8);
        }
        float f = 0;
        std::memcpy(&f, &bits, sizeof f);
        if (std::isnan(f)) {
            return "NaN";
        }
        if (std::isinf(f)) {
            return f > 0 ? "inf" : "-inf";
        }
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.7g", static_cast<double>(f));
        return buf;
    }
    const std::int64_t v = Integer(type, bytes);
    if (hex) {
        const int digits =
            type.base == CdbType::Base::Bitfield ? 1 : static_cast<int>(bytes.size()) * 2;
        std::uint64_t u = static_cast<std::uint64_t>(v);
        if (bytes.size() < 8) {
            u &= (1ull << (bytes.size() * 8)) - 1;
        }
        return Hex(u, digits);
    }
    std::string text = std::to_string(v);
    if (type.dcl.empty() && type.base == CdbType::Base::Char && v >= 32 && v < 127) {
        text += " '" + std::string(1, static_cast<char>(v)) + "'";
    }
    return text;
}

bool CValueFormat::ParseInteger(std::string_view text, std::int64_t& value) {
    text = Trim(text);
    if (text.size() == 3 && text.front() == '\'' && text.back() == '\'') {
        value = static_cast<unsigned char>(text[1]);
        return true;
    }
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    int base = 10;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        text.remove_prefix(2);
        base = 16;
    } else if (text.size() > 1 && (text.back() == 'h' || text.back() == 'H')) {
        text.remove_suffix(1);
        base = 16;
    }
    if (text.empty()) {
        return false;
    }
    std::uint64_t u = 0;
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), u, base);
    if (ec != std::errc() || ptr != text.data() + text.size() || u > 0xFFFFFFFFull) {
        return false;
    }
    value = negative ? -static_cast<std::int64_t>(u) : static_cast<std::int64_t>(u);
    return true;
}

bool CValueFormat::Parse(const CdbType& type, std::string_view text,
                         std::vector<std::uint8_t>& bytes, std::string& error) {
    const std::string shown(Trim(text));
    const int size = type.IsPointer()
                         ? (type.dcl.front().kind == CdbType::Dcl::GenericPtr ? 3 : type.size)
                         : type.size;
    if (!type.IsScalar() || size <= 0 || size > 4) {
        error = "Dieser Wert kann nicht als Ganzes geändert werden.";
        return false;
    }
    bytes.assign(static_cast<std::size_t>(size), 0);
    if (type.IsFloat()) {
        char* end = nullptr;
        const std::string s = shown;
        const float f = std::strtof(s.c_str(), &end);
        if (s.empty() || end != s.c_str() + s.size()) {
            error = "Keine gültige Gleitkommazahl: " + shown;
            return false;
        }
        std::uint32_t bits = 0;
        std::memcpy(&bits, &f, sizeof bits);
        for (int i = 0; i < 4; ++i) {
            bytes[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(bits >> (8 * i));
        }
        return true;
    }
    std::int64_t v = 0;
    std::string_view number = shown;
    std::uint8_t tag = kTagXdata;
    const bool generic = type.IsPointer() && type.dcl.front().kind == CdbType::Dcl::GenericPtr;
    if (generic && number.size() > 2 && number[1] == ':') {
        const char s = static_cast<char>(std::tolower(static_cast<unsigned char>(number[0])));
        tag = s == 'c'               ? kTagCode
              : s == 'i' || s == 'd' ? kTagData
              : s == 'p'             ? kTagPdata
                                     : kTagXdata;
        if (s != 'c' && s != 'i' && s != 'd' && s != 'p' && s != 'x') {
            error = "Keine gültige Adresse: " + shown;
            return false;
        }
        number.remove_prefix(2);
    }
    if (!ParseInteger(number, v)) {
        error = "Keine gültige Zahl: " + shown;
        return false;
    }
    const bool bitfield = type.dcl.empty() && type.base == CdbType::Base::Bitfield;
    const int bits = bitfield ? type.bitLength : (generic ? 16 : size * 8);
    const std::int64_t max = bits >= 63 ? INT64_MAX : (std::int64_t{1} << bits) - 1;
    const std::int64_t min =
        type.isUnsigned || type.IsPointer() || bitfield ? 0 : -(std::int64_t{1} << (bits - 1));
    if (v < min || v > max) {
        error = "Der Wert liegt nicht zwischen " + std::to_string(min) + " und " +
                std::to_string(max) + ".";
        return false;
    }
    const std::uint64_t u = static_cast<std::uint64_t>(v);
    for (int i = 0; i < size; ++i) {
        bytes[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(u >> (8 * i));
    }
    if (generic) {
        bytes[2] = tag;
    }
    return true;
}

} // namespace zandrel
