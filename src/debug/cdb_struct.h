#pragma once

#include "debug/cdb_symbol.h"

#include <string>
#include <vector>

namespace zandrel {

/// A structure type and its members, each with its byte offset.
struct CdbStruct {
    std::string name;
    std::string file;
    std::vector<CdbSymbol> members;
    int size = 0; // the end of its last member
};

} // namespace zandrel
