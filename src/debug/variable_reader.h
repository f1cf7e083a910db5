#pragma once

#include "debug/value_access.h"
#include "debug/variable_node.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zandrel {

/// The variables list of a stop: the locals in scope at the PC and the globals, each with
/// its value decoded by type; arrays, structures and pointers expand one level at a time, so
/// only what is shown is read from the board.
class CVariableReader {
public:
    explicit CVariableReader(const CValueAccess& access) : m_access(access) {}

    std::vector<VariableNode> Locals(std::uint16_t pc, bool hex) const;
    std::vector<VariableNode> Globals(bool hex) const;
    std::vector<VariableNode> Children(const VariableNode& node, bool hex) const;
    VariableNode Node(std::string name, std::string expression, const DebugValue& value,
                      bool hex) const;

    /// The value as shown: a scalar, a pointer with its target's value, small arrays and
    /// structures in braces, or the reason in angle brackets.
    std::string ValueText(const DebugValue& value, bool hex) const;

    /// Writes text typed by the user into the object. Returns 1, 0 (error holds the German
    /// reason: not a number, out of range, not changeable) or the link's failure.
    LinkResult SetValue(const DebugValue& value, std::string_view text, std::string& error) const;

private:
    std::string Summary(const DebugValue& value, bool hex, int depth) const;
    const CValueAccess& m_access;
};

} // namespace zandrel
