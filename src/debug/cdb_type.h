#pragma once

#include <string>
#include <vector>

namespace zandrel {

/// A C type as the compiler's debug file writes it: a size, a chain of declarators read from
/// the outside in (array, function, pointer per space) and the base type at its end.
struct CdbType {
    enum class Dcl {
        Array,
        Function,
        GenericPtr, // 3 bytes: address low, high, space tag
        CodePtr,
        XdataPtr,
        DataPtr,
        IdataPtr,
        PdataPtr,
    };
    struct Declarator {
        Dcl kind = Dcl::Array;
        int count = 0; // elements of an array
    };
    enum class Base { Char, Short, Int, Long, LongLong, Float, Void, Struct, Sbit, Bitfield };

    int size = 0;
    std::vector<Declarator> dcl;
    Base base = Base::Void;
    bool isUnsigned = false;
    std::string structName;
    int bitStart = 0;
    int bitLength = 0;
    /// The compiler wrote no type for the name; the listing gave its size, and it is read
    /// as that many bytes unsigned (an array of bytes beyond 4), shown in hex.
    bool untyped = false;

    bool IsPointer() const { return !dcl.empty() && dcl.front().kind >= Dcl::GenericPtr; }
    bool IsArray() const { return !dcl.empty() && dcl.front().kind == Dcl::Array; }
    bool IsStruct() const { return dcl.empty() && base == Base::Struct; }
    bool IsFloat() const { return dcl.empty() && base == Base::Float; }
    bool IsScalar() const { return !IsArray() && !IsStruct() && !IsFunction(); }
    bool IsFunction() const { return !dcl.empty() && dcl.front().kind == Dcl::Function; }

    /// The type one declarator in: an array's element or a pointer's target. Its size is the
    /// element size for arrays; for pointers it is worked out from the base (0 if a struct is
    /// needed and unknown; the caller fills it in).
    CdbType Inner() const;

    /// True when the sizes of the record fit its type, level by level: a scalar has its base
    /// type's size, a pointer its space's, an array a whole number of elements, a bit field
    /// its bits. Values are read and written with the type's own width, so a record that
    /// says otherwise would overrun the value's bytes.
    bool SizesAgree() const;

    /// The size of a base type without declarators, 0 for void and structs.
    static int BaseSize(Base base);

    /// The C spelling, e.g. "unsigned char __xdata*", "struct sample[4]".
    std::string Text() const;
};

} // namespace zandrel
