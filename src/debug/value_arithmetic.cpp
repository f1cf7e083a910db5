#include "debug/value_arithmetic.h"

#include "debug/value_format.h"

#include <cctype>
#include <cmath>
#include <cstring>

namespace {

using Number = CValueArithmetic::Number;

std::int64_t Wrap(std::int64_t value, int size, bool isUnsigned) {
    const int bits = size * 8;
    if (bits >= 64) {
        return value;
    }
    const std::uint64_t mask = (std::uint64_t{1} << bits) - 1;
    std::uint64_t u = static_cast<std::uint64_t>(value) & mask;
    if (!isUnsigned && (u >> (bits - 1)) != 0) {
        u |= ~mask;
    }
    return static_cast<std::int64_t>(u);
}

double Real(const Number& n) {
    return n.isFloat ? n.real : static_cast<double>(n.integer);
}

Number Integer(std::int64_t value, int size, bool isUnsigned) {
    Number n;
    n.size = size;
    n.isUnsigned = isUnsigned;
    n.integer = Wrap(value, size, isUnsigned);
    return n;
}

Number Truth(bool value) {
    return Integer(value ? 1 : 0, 2, false);
}

int PointerSize(CdbType::Dcl kind) {
    switch (kind) {
    case CdbType::Dcl::GenericPtr:
        return 3;
    case CdbType::Dcl::CodePtr:
    case CdbType::Dcl::XdataPtr:
        return 2;
    default:
        return 1;
    }
}

bool Word(std::string_view text, std::size_t& pos, std::string_view word) {
    std::size_t p = pos;
    while (p < text.size() && std::isspace(static_cast<unsigned char>(text[p]))) {
        ++p;
    }
    if (text.substr(p, word.size()) != word) {
        return false;
    }
    const std::size_t end = p + word.size();
    if (end < text.size() &&
        (std::isalnum(static_cast<unsigned char>(text[end])) || text[end] == '_')) {
        return false;
    }
    pos = end;
    return true;
}

} // namespace

bool CValueArithmetic::ToNumber(const CValueAccess& access, const DebugValue& value, Number& out,
                                std::string& error) {
    if (!value.type.IsScalar() || value.type.IsFunction()) {
        error = "Kein Zahlenwert: " + value.type.Text();
        return false;
    }
    std::vector<std::uint8_t> bytes;
    if (access.Read(value, bytes, error) != 1) {
        return false;
    }
    out = Number{};
    if (value.type.IsFloat()) {
        float f = 0;
        if (bytes.size() != sizeof f) {
            error = "Kein Zahlenwert: " + value.type.Text();
            return false;
        }
        std::memcpy(&f, bytes.data(), sizeof f);
        out.isFloat = true;
        out.real = f;
        out.size = 4;
        return true;
    }
    if (value.type.IsPointer()) {
        ValuePlace::Space space{};
        std::uint16_t address = 0;
        bool pdata = false;
        std::string why;
        out.pointer = value.type;
        out.size = value.type.size;
        out.isUnsigned = true;
        out.integer = CValueFormat::Target(value.type, bytes, space, address, pdata, why)
                          ? address
                          : CValueFormat::Integer(value.type, bytes);
        return true;
    }
    const int size = std::max(2, std::min(4, value.type.size > 0 ? value.type.size : 1));
    // A char or unsigned char promotes to a signed int, which holds all its values.
    out.isUnsigned = value.type.isUnsigned && value.type.size >= 2;
    out.size = size;
    out.integer = CValueFormat::Integer(value.type, bytes);
    return true;
}

DebugValue CValueArithmetic::FromNumber(const Number& n) {
    DebugValue v;
    v.place.kind = ValuePlace::Kind::Constant;
    if (n.isFloat) {
        v.type.base = CdbType::Base::Float;
        v.type.size = 4;
        const float f = static_cast<float>(n.real);
        std::uint32_t bits = 0;
        std::memcpy(&bits, &f, sizeof bits);
        v.place.constant = bits;
        return v;
    }
    if (!n.pointer.dcl.empty()) {
        v.type = n.pointer;
        v.place.constant = static_cast<std::uint32_t>(n.integer);
        if (n.pointer.dcl.front().kind == CdbType::Dcl::GenericPtr) {
            // The tag byte of the space goes on top of the address.
            v.place.constant = static_cast<std::uint32_t>(n.integer & 0xFFFF);
        }
        return v;
    }
    v.type.size = n.size;
    v.type.base = n.size == 4 ? CdbType::Base::Long : CdbType::Base::Int;
    v.type.isUnsigned = n.isUnsigned;
    v.place.constant = static_cast<std::uint32_t>(n.integer);
    return v;
}

bool CValueArithmetic::IsTrue(const Number& n) {
    return n.isFloat ? n.real != 0 : n.integer != 0;
}

bool CValueArithmetic::Binary(std::string_view op, const Number& a, const Number& b, Number& out,
                              std::string& error) {
    if (op == "&&") {
        out = Truth(IsTrue(a) && IsTrue(b));
        return true;
    }
    if (op == "||") {
        out = Truth(IsTrue(a) || IsTrue(b));
        return true;
    }
    const bool real = a.isFloat || b.isFloat;
    const int size = std::max(a.size, b.size) > 2 ? 4 : 2;
    const bool isUnsigned = (a.isUnsigned && a.size >= size) || (b.isUnsigned && b.size >= size);
    if (op == "==" || op == "!=" || op == "<" || op == "<=" || op == ">" || op == ">=") {
        int order = 0;
        if (real) {
            order = Real(a) < Real(b) ? -1 : Real(a) > Real(b) ? 1 : 0;
        } else if (isUnsigned) {
            const auto x = static_cast<std::uint64_t>(Wrap(a.integer, size, true));
            const auto y = static_cast<std::uint64_t>(Wrap(b.integer, size, true));
            order = x < y ? -1 : x > y ? 1 : 0;
        } else {
            order = a.integer < b.integer ? -1 : a.integer > b.integer ? 1 : 0;
        }
        const bool result = op == "=="   ? order == 0
                            : op == "!=" ? order != 0
                            : op == "<"  ? order < 0
                            : op == "<=" ? order <= 0
                            : op == ">"  ? order > 0
                                         : order >= 0;
        out = Truth(result);
        return true;
    }
    if (real) {
        const double x = Real(a);
        const double y = Real(b);
        out = Number{};
        out.isFloat = true;
        out.size = 4;
        if (op == "+") {
            out.real = x + y;
        } else if (op == "-") {
            out.real = x - y;
        } else if (op == "*") {
            out.real = x * y;
        } else if (op == "/") {
            if (y == 0) {
                error = "Division durch 0";
                return false;
            }
            out.real = x / y;
        } else {
            error = "Der Operator " + std::string(op) + " nimmt keine Gleitkommazahl";
            return false;
        }
        return true;
    }
    // Pointer arithmetic keeps the pointer's type and steps by its target's size.
    if (!a.pointer.dcl.empty() && (op == "+" || op == "-") && b.pointer.dcl.empty()) {
        const int step = std::max(1, a.pointer.Inner().size);
        out = a;
        out.integer = (a.integer + (op == "+" ? 1 : -1) * b.integer * step) & 0xFFFF;
        return true;
    }
    const std::int64_t x = Wrap(a.integer, size, isUnsigned);
    const std::int64_t y = Wrap(b.integer, size, isUnsigned);
    std::int64_t r = 0;
    if (op == "+") {
        r = x + y;
    } else if (op == "-") {
        r = x - y;
    } else if (op == "*") {
        r = x * y;
    } else if (op == "/" || op == "%") {
        if (y == 0) {
            error = "Division durch 0";
            return false;
        }
        r = op == "/" ? x / y : x % y;
    } else if (op == "&") {
        r = x & y;
    } else if (op == "|") {
        r = x | y;
    } else if (op == "^") {
        r = x ^ y;
    } else if (op == "<<" || op == ">>") {
        if (y < 0 || y >= size * 8) {
            r = 0;
        } else {
            r = op == "<<" ? static_cast<std::int64_t>(static_cast<std::uint64_t>(x) << y) : x >> y;
        }
    } else {
        error = "Unbekannter Operator " + std::string(op);
        return false;
    }
    out = Integer(r, size, isUnsigned);
    return true;
}

bool CValueArithmetic::Unary(char op, const Number& a, Number& out, std::string& error) {
    if (op == '!') {
        out = Truth(!IsTrue(a));
        return true;
    }
    if (op == '-') {
        if (a.isFloat) {
            out = a;
            out.real = -a.real;
            return true;
        }
        out = Integer(-a.integer, a.size, a.isUnsigned);
        return true;
    }
    if (op == '~' && !a.isFloat) {
        out = Integer(~a.integer, a.size, a.isUnsigned);
        return true;
    }
    error = "Der Operator " + std::string(1, op) + " nimmt keine Gleitkommazahl";
    return false;
}

bool CValueArithmetic::AddressOf(const DebugValue& value, DebugValue& out, std::string& error) {
    const ValuePlace& p = value.place;
    if (p.kind != ValuePlace::Kind::Bytes || p.bytes.empty() ||
        p.bytes.front().space == ValuePlace::Space::Sfr) {
        error = p.kind == ValuePlace::Kind::Unknown ? p.why : "Dieser Wert hat keine Adresse.";
        return false;
    }
    const ValuePlace::Byte first = p.bytes.front();
    for (std::size_t i = 1; i < p.bytes.size(); ++i) {
        if (p.bytes[i].space != first.space ||
            p.bytes[i].address != static_cast<std::uint16_t>(first.address + i)) {
            error = "Dieser Wert liegt nicht an einem Stück (Register).";
            return false;
        }
    }
    CdbType::Dcl kind = CdbType::Dcl::DataPtr;
    if (first.space == ValuePlace::Space::Xdata) {
        kind = CdbType::Dcl::XdataPtr;
    } else if (first.space == ValuePlace::Space::Code) {
        kind = CdbType::Dcl::CodePtr;
    } else if (first.address > 0xFF) {
        kind = CdbType::Dcl::IdataPtr;
    }
    out = DebugValue{};
    out.type = value.type;
    out.type.dcl.insert(out.type.dcl.begin(), CdbType::Declarator{kind, 0});
    out.type.size = PointerSize(kind);
    out.place.kind = ValuePlace::Kind::Constant;
    out.place.constant = first.address;
    return true;
}

bool CValueArithmetic::ParseTypeName(std::string_view text, std::size_t& pos, CdbType& type) {
    std::size_t p = pos;
    CdbType t;
    bool any = false;
    bool sign = false;
    if (Word(text, p, "unsigned")) {
        t.isUnsigned = true;
        any = sign = true;
    } else if (Word(text, p, "signed")) {
        any = sign = true;
    }
    if (Word(text, p, "char")) {
        t.base = CdbType::Base::Char;
    } else if (Word(text, p, "short")) {
        t.base = CdbType::Base::Short;
        Word(text, p, "int");
    } else if (Word(text, p, "long")) {
        t.base = CdbType::Base::Long;
        Word(text, p, "int");
    } else if (Word(text, p, "int")) {
        t.base = CdbType::Base::Int;
    } else if (!sign && Word(text, p, "float")) {
        t.base = CdbType::Base::Float;
    } else if (!sign && Word(text, p, "void")) {
        t.base = CdbType::Base::Void;
    } else if (!sign && Word(text, p, "struct")) {
        std::size_t q = p;
        while (q < text.size() && std::isspace(static_cast<unsigned char>(text[q]))) {
            ++q;
        }
        const std::size_t start = q;
        while (q < text.size() &&
               (std::isalnum(static_cast<unsigned char>(text[q])) || text[q] == '_')) {
            ++q;
        }
        if (q == start) {
            return false;
        }
        t.base = CdbType::Base::Struct;
        t.structName = std::string(text.substr(start, q - start));
        p = q;
    } else if (sign) {
        t.base = CdbType::Base::Int;
    } else {
        return false;
    }
    any = true;
    t.size = CdbType::BaseSize(t.base);
    // Pointers, each with the space it points into (generic without one).
    for (;;) {
        CdbType::Dcl kind = CdbType::Dcl::GenericPtr;
        if (Word(text, p, "__xdata")) {
            kind = CdbType::Dcl::XdataPtr;
        } else if (Word(text, p, "__code")) {
            kind = CdbType::Dcl::CodePtr;
        } else if (Word(text, p, "__data")) {
            kind = CdbType::Dcl::DataPtr;
        } else if (Word(text, p, "__idata")) {
            kind = CdbType::Dcl::IdataPtr;
        } else if (Word(text, p, "__pdata")) {
            kind = CdbType::Dcl::PdataPtr;
        }
        std::size_t q = p;
        while (q < text.size() && std::isspace(static_cast<unsigned char>(text[q]))) {
            ++q;
        }
        if (q >= text.size() || text[q] != '*') {
            if (kind != CdbType::Dcl::GenericPtr) {
                return false; // a space without a pointer
            }
            break;
        }
        p = q + 1;
        t.dcl.insert(t.dcl.begin(), CdbType::Declarator{kind, 0});
        t.size = PointerSize(kind);
    }
    if (!any ||
        (t.dcl.empty() && (t.base == CdbType::Base::Void || t.base == CdbType::Base::Struct))) {
        return false;
    }
    type = t;
    pos = p;
    return true;
}

bool CValueArithmetic::Cast(const CdbType& type, const Number& n, DebugValue& out,
                            std::string& error) {
    if (!type.IsScalar()) {
        error = "Umwandlung nur in Zahlen- und Zeigertypen";
        return false;
    }
    Number r;
    if (type.IsPointer()) {
        r.pointer = type;
        r.size = type.size;
        r.isUnsigned = true;
        r.integer = n.isFloat ? static_cast<std::int64_t>(n.real) : n.integer;
        out = FromNumber(r);
        return true;
    }
    if (type.IsFloat()) {
        r.isFloat = true;
        r.size = 4;
        r.real = Real(n);
        out = FromNumber(r);
        return true;
    }
    std::int64_t value = n.integer;
    if (n.isFloat) {
        if (!std::isfinite(n.real) || std::fabs(n.real) > 4.0e18) {
            error = "Wert außerhalb des Bereichs";
            return false;
        }
        value = static_cast<std::int64_t>(n.real);
    }
    out = DebugValue{};
    out.type = type;
    out.place.kind = ValuePlace::Kind::Constant;
    out.place.constant = static_cast<std::uint32_t>(Wrap(value, type.size, type.isUnsigned));
    return true;
}
