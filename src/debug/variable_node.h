#pragma once

#include "debug/debug_value.h"

#include <string>

namespace zandrel {

/// One line of a variables list: a name with its type and value as text, and the object
/// behind it for expanding and editing.
struct VariableNode {
    std::string name;
    std::string expression; // reaches the same object through the expression evaluator
    std::string type;
    std::string value;
    bool expandable = false;
    bool editable = false;
    bool changed = false; // another value at the previous stop
    DebugValue object;
};

} // namespace zandrel
