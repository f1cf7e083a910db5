#pragma once

#include "debug/cdb_function.h"
#include "debug/cdb_line.h"

#include <cstdint>

namespace zandrel {

/// One function of the call chain at a stop.
struct StackFrame {
    std::uint16_t pc = 0;                  // where it stands: the stop's PC or a return address
    const CdbFunction* function = nullptr; // null where the debug file knows no function
    const CdbLine* line = nullptr;         // the C line holding pc, null if none
    std::uint8_t returnSlot = 0;           // stack address of the return address's high byte
    bool certain = true;                   // false: found by scanning, the call was not checked
};

} // namespace zandrel
