#pragma once

#include "debug/cdb_type.h"

#include <cstdint>
#include <string>

namespace zandrel {

/// A function of the debug file: its code range from the start and end labels.
struct CdbFunction {
    std::string name;
    std::string file; // the module's source of a static function, empty for a global one
    CdbType type;
    bool isInterrupt = false;
    int interruptNumber = 0;
    int registerBank = 0;
    bool hasStart = false;
    bool hasEnd = false;
    std::uint16_t start = 0;
    std::uint16_t end = 0; // the address of its last instruction

    bool Contains(std::uint16_t pc) const { return hasStart && hasEnd && pc >= start && pc <= end; }
};

} // namespace zandrel
