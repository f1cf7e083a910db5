#pragma once

#include <cstdint>
#include <string>

namespace zandrel {

/// One line record: the first address of a C line (with its scope) or of an assembly line.
struct CdbLine {
    std::string file; // "prog.c" for C lines, the module name for assembly lines
    int line = 0;
    int level = 0;
    int block = 0;
    std::uint16_t address = 0;
};

} // namespace zandrel
