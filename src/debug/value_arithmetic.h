#pragma once

#include "debug/cdb_type.h"
#include "debug/debug_value.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace zandrel {

/// The parts of C expressions that make or change a type: a type name, a cast to a scalar or
/// pointer type, and the address of an object as a pointer into its space. Results are
/// constants that live nowhere.
class CValueArithmetic {
public:
    /// The object's address as a pointer into its space. Returns false with error for values
    /// without one (registers, SFRs, bits, constants).
    static bool AddressOf(const DebugValue& value, DebugValue& out, std::string& error);

    /// Reads a C type name at pos ("unsigned char", "int", "long", "float", "char __xdata *",
    /// "struct sample *"). Returns false with pos unchanged where none stands.
    static bool ParseTypeName(std::string_view text, std::size_t& pos, CdbType& type);
    /// A number (real where isFloat, else integer) converted to a scalar type, wrapped to its
    /// width as C converts; a pointer type gives a pointer.
    static bool Cast(const CdbType& type, bool isFloat, double real, std::int64_t integer,
                     DebugValue& out, std::string& error);
};

} // namespace zandrel
