#pragma once

#include "debug/cdb_type.h"
#include "debug/debug_value.h"
#include "debug/value_access.h"

#include <cstdint>
#include <string>
#include <string_view>

/// C arithmetic on the program's values for expressions typed at a stop: the usual
/// conversions of the 8051 compiler (char and int promoted to the 2-byte int, long 4 bytes,
/// float the 4-byte IEEE type), the operators, casts and the address of an object. Results
/// are constants that live nowhere.
class CValueArithmetic {
public:
    /// A scalar as arithmetic sees it.
    struct Number {
        bool isFloat = false;
        double real = 0;
        std::int64_t integer = 0;
        int size = 2; ///< 1, 2 or 4 bytes: the promoted width of an integer
        bool isUnsigned = false;
        CdbType pointer; ///< a pointer's type (dcl empty for a plain number)
    };

    /// Reads a scalar value. Returns false with error for aggregates and unreadable places.
    static bool ToNumber(const CValueAccess& access, const DebugValue& value, Number& out,
                         std::string& error);
    /// The constant holding a number, with its C type.
    static DebugValue FromNumber(const Number& number);
    /// True for a nonzero number, as a condition takes it.
    static bool IsTrue(const Number& number);

    /// A binary operator (+ - * / % << >> & | ^ && || == != < <= > >=). Returns false with
    /// error (division by zero, an operator the operand types do not take).
    static bool Binary(std::string_view op, const Number& a, const Number& b, Number& out,
                       std::string& error);
    /// A unary operator (- ! ~).
    static bool Unary(char op, const Number& a, Number& out, std::string& error);

    /// The object's address as a pointer into its space. Returns false with error for values
    /// without one (registers, SFRs, bits, constants).
    static bool AddressOf(const DebugValue& value, DebugValue& out, std::string& error);

    /// Reads a C type name at pos ("unsigned char", "int", "long", "float", "char __xdata *",
    /// "struct sample *"). Returns false with pos unchanged where none stands.
    static bool ParseTypeName(std::string_view text, std::size_t& pos, CdbType& type);
    /// A value converted to a scalar type (a pointer type gives a pointer).
    static bool Cast(const CdbType& type, const Number& number, DebugValue& out,
                     std::string& error);
};
