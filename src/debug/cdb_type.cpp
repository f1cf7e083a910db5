#include "debug/cdb_type.h"

namespace zandrel {

int CdbType::BaseSize(Base base) {
    switch (base) {
    case Base::Char:
    case Base::Sbit:
    case Base::Bitfield:
        return 1;
    case Base::Short:
    case Base::Int:
        return 2;
    case Base::Long:
    case Base::Float:
        return 4;
    case Base::LongLong:
        return 8;
    case Base::Void:
    case Base::Struct:
        return 0;
    }
    return 0;
}

static int PointerSize(CdbType::Dcl kind) {
    switch (kind) {
    case CdbType::Dcl::GenericPtr:
        return 3;
    case CdbType::Dcl::CodePtr:
    case CdbType::Dcl::XdataPtr:
        return 2;
    case CdbType::Dcl::DataPtr:
    case CdbType::Dcl::IdataPtr:
    case CdbType::Dcl::PdataPtr:
        return 1;
    default:
        return 2;
    }
}

CdbType CdbType::Inner() const {
    CdbType inner = *this;
    if (dcl.empty()) {
        return inner;
    }
    const Declarator outer = dcl.front();
    inner.dcl.erase(inner.dcl.begin());
    if (outer.kind == Dcl::Array && outer.count > 0) {
        inner.size = size / outer.count;
        return inner;
    }
    if (inner.dcl.empty()) {
        inner.size = BaseSize(base);
    } else if (inner.dcl.front().kind >= Dcl::GenericPtr) {
        inner.size = PointerSize(inner.dcl.front().kind);
    } else {
        inner.size = 0; // an array behind a pointer: its size is not in the record
    }
    return inner;
}

static const char* SpaceWord(CdbType::Dcl kind) {
    switch (kind) {
    case CdbType::Dcl::CodePtr:
        return " __code";
    case CdbType::Dcl::XdataPtr:
        return " __xdata";
    case CdbType::Dcl::DataPtr:
        return " __data";
    case CdbType::Dcl::IdataPtr:
        return " __idata";
    case CdbType::Dcl::PdataPtr:
        return " __pdata";
    default:
        return "";
    }
}

bool CdbType::SizesAgree() const {
    CdbType level = *this;
    for (;;) {
        if (level.dcl.empty()) {
            switch (level.base) {
            case Base::Struct:
                return level.size >= 0; // its members are checked where the structure is read
            case Base::Void:
                return level.size == 0;
            case Base::Bitfield:
                return level.size >= 1 && level.size <= 4 &&
                       level.bitStart + level.bitLength <= 8 * level.size;
            default:
                return level.size == BaseSize(level.base);
            }
        }
        const Declarator outer = level.dcl.front();
        if (outer.kind == Dcl::Function) {
            return true; // a function's size is its address's
        }
        if (outer.kind >= Dcl::GenericPtr) {
            return level.size == PointerSize(outer.kind);
        }
        if (outer.count <= 0) {
            return true; // an array without a count (extern, a parameter): no size to check
        }
        if (level.size % outer.count != 0) {
            return false;
        }
        level = level.Inner();
    }
}

std::string CdbType::Text() const {
    if (untyped) {
        return "ohne Typ (" + std::to_string(size) + (size == 1 ? " Byte)" : " Bytes)");
    }
    std::string text;
    switch (base) {
    case Base::Char:
        text = "char";
        break;
    case Base::Short:
        text = "short";
        break;
    case Base::Int:
        text = "int";
        break;
    case Base::Long:
        text = "long";
        break;
    case Base::LongLong:
        text = "long long";
        break;
    case Base::Float:
        text = "float";
        break;
    case Base::Void:
        text = "void";
        break;
    case Base::Struct:
        text = "struct " + structName;
        break;
    case Base::Sbit:
        text = "__sbit";
        break;
    case Base::Bitfield:
        text = bitLength == 1 ? "__bit" : "unsigned:" + std::to_string(bitLength);
        break;
    }
    if (isUnsigned && base != Base::Bitfield && base != Base::Sbit && base != Base::Void &&
        base != Base::Float && base != Base::Struct) {
        text = "unsigned " + text;
    }
    // Declarators read from the outside in; the pointers and functions nearest the base
    // come first in the spelling, the arrays after the name.
    std::string suffix;
    for (auto it = dcl.rbegin(); it != dcl.rend(); ++it) {
        if (it->kind == Dcl::Array) {
            suffix = "[" + std::to_string(it->count) + "]" + suffix;
        } else if (it->kind == Dcl::Function) {
            text += "()";
        } else {
            text += std::string(SpaceWord(it->kind)) + "*";
        }
    }
    return text + suffix;
}

} // namespace zandrel
