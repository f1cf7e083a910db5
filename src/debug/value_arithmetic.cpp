/*
 * Provides the steps of an expression that produce or change a type. ParseTypeName builds a type
 * from text, Cast converts a number to such a type, and AddressOf puts a pointer declarator in
 * front of the type of an existing object. Cast and AddressOf return values of kind Constant
 * holding an integer, an address or the bits of a float, so the result can be read like a stored
 * value but has no address of its own. The functions keep no state and don't access the target.
 */
#include "debug/value_arithmetic.h"

#include "debug/value_format.h"

#include <cctype>
#include <cmath>
#include <cstring>

namespace zandrel {

namespace {

// Cuts a value to size bytes and sign-extends it if signed: 300 in one byte becomes 44, and 200 in
// a signed byte becomes -56. The size must be at least 1, as the sign test shifts by bits - 1.
std::int64_t Wrap(std::int64_t value, int size, bool isUnsigned) {
    const int bits = size * 8;
    // Shifting a 64-bit number by 64 is undefined in C++, and there is nothing to cut off at that
    // width anyway.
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

int PointerSize(CdbType::Dcl kind) {
    switch (kind) {
    case CdbType::Dcl::GenericPtr:
        // Two address bytes and the tag byte that names the space.
        return 3;
    case CdbType::Dcl::CodePtr:
    case CdbType::Dcl::XdataPtr:
        return 2;
    default:
        return 1;
    }
}

// Matches a whole word after optional white space and moves pos only on success, so callers can
// try one word after another. "int" doesn't match the start of "integer". A pos beyond the end of
// text would make substr throw.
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

bool CValueArithmetic::AddressOf(const DebugValue& value, DebugValue& out, std::string& error) {
    const ValuePlace& p = value.place;
    if (p.kind != ValuePlace::Kind::Bytes || p.bytes.empty() ||
        p.bytes.front().space == ValuePlace::Space::Sfr) {
        error = p.kind == ValuePlace::Kind::Unknown ? p.why : "Dieser Wert hat keine Adresse.";
        return false;
    }
    const ValuePlace::Byte first = p.bytes.front();
    // A pointer can describe only one ascending run of bytes. The test looks at addresses alone,
    // so a value in r6, r7 of one bank passes, while r7, r6 doesn't.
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
    // The front of the list is the outermost declarator, so the address of an array becomes a
    // pointer to the whole array, not to its first element.
    out.type.dcl.insert(out.type.dcl.begin(), CdbType::Declarator{kind, 0});
    out.type.size = PointerSize(kind);
    out.place.kind = ValuePlace::Kind::Constant;
    out.place.constant = first.address;
    return true;
}

// Works on copies of the position and the type and stores them only at the end, so each early
// return leaves both arguments untouched.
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
        // The "int" after "short" or "long" is optional, so the result of this call doesn't
        // matter.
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
        // The name isn't looked up here, so an unknown structure is still accepted as a type name.
        t.structName = std::string(text.substr(start, q - start));
        p = q;
    } else if (sign) {
        // A sign alone means int: for "unsigned x" the type is unsigned int and pos stops ahead of
        // " x".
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
        // Each further star wraps what was read so far, so it goes to the front. "char __xdata *
        // *" becomes a generic pointer to an xdata pointer, and the size is that of the last star
        // read.
        t.dcl.insert(t.dcl.begin(), CdbType::Declarator{kind, 0});
        t.size = PointerSize(kind);
    }
    // void and a bare structure can't be the target of a cast, so they need at least one star.
    if (!any ||
        (t.dcl.empty() && (t.base == CdbType::Base::Void || t.base == CdbType::Base::Struct))) {
        return false;
    }
    type = t;
    pos = p;
    return true;
}

bool CValueArithmetic::Cast(const CdbType& type, bool isFloat, double real, std::int64_t integer,
                            DebugValue& out, std::string& error) {
    if (!type.IsScalar()) {
        error = "Umwandlung nur in Zahlen- und Zeigertypen";
        return false;
    }
    if (isFloat && !type.IsFloat()) {
        // Converting a double that doesn't fit into int64 is undefined, so NaN, infinities and
        // anything beyond this limit are refused first. The fraction is then dropped towards zero:
        // -2.7 gives -2.
        if (!std::isfinite(real) || std::fabs(real) > 4.0e18) {
            error = "Wert außerhalb des Bereichs";
            return false;
        }
        integer = static_cast<std::int64_t>(real);
    }
    out = DebugValue{};
    out.type = type;
    out.place.kind = ValuePlace::Kind::Constant;
    if (type.IsFloat()) {
        const float f = static_cast<float>(isFloat ? real : static_cast<double>(integer));
        // Copies the bit pattern instead of converting the number, because Read hands the constant
        // out byte by byte as if it came from memory.
        std::memcpy(&out.place.constant, &f, sizeof f);
        return true;
    }
    // A generic pointer's tag byte comes from its space; the address is what was given.
    const int width = type.IsPointer() ? std::min(type.size, 2) : type.size;
    // A negative value fills the whole constant, so -1 as a signed char is FFFFFFFFh; Read takes
    // only as many bytes as the type has, here FFh.
    out.place.constant =
        static_cast<std::uint32_t>(Wrap(integer, width, type.isUnsigned || type.IsPointer()));
    return true;
}

} // namespace zandrel
