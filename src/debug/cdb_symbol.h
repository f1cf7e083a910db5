#pragma once

#include "debug/cdb_type.h"

#include <cstdint>
#include <string>
#include <vector>

namespace zandrel {

/// A variable or function name of the debug file with where it lives.
struct CdbSymbol {
    enum class Scope { Global, File, Local };

    Scope scope = Scope::Global;
    std::string owner; // the file of a static, the function of a local
    std::string name;
    int level = 0;
    int block = 0;
    CdbType type;
    /// The address space letter: A external stack, B internal stack, C code, D code constants,
    /// E internal data, F external data, G indirect internal data, H bit, I SFR, J SFR bit,
    /// R registers, Z none.
    char space = 'Z';
    bool onStack = false;
    int stackOffset = 0;
    std::vector<std::string> registers; // "r7", "r6" ... lowest byte first
    bool hasAddress = false;
    std::uint16_t address = 0;
    int offset = 0; // of a structure member
};

} // namespace zandrel
