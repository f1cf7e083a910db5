#pragma once

#include "debug/cdb_type.h"
#include "debug/value_place.h"

namespace zandrel {

/// A C object of the stopped program: its type and where its bytes are.
struct DebugValue {
    CdbType type;
    ValuePlace place;
};

} // namespace zandrel
