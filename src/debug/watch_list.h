#pragma once

#include "debug/debug_info.h"
#include "debug/stop_state.h"
#include "debug/target_memory.h"
#include "debug/variable_node.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace zandrel {

/// The watched C expressions of a session, in the user's order, and their values at a stop:
/// each evaluated as the variables window would show it, marked where the previous stop had
/// another value for it. An expression that does not evaluate shows its reason as value.
class CWatchList {
public:
    const std::vector<std::string>& Expressions() const { return m_expressions; }
    /// Adds an expression (surrounding blanks dropped). Returns false for an empty one.
    bool Add(std::string_view expression);
    /// Replaces expression index; an empty text removes it. Returns false for a bad index.
    bool Replace(std::size_t index, std::string_view expression);
    bool Remove(std::size_t index);
    void Clear() { m_expressions.clear(); }

    /// The lines at the stop that now reads; previous is the stop before it.
    std::vector<VariableNode> Lines(const CDebugInfo& info, TargetMemory& now,
                                    const StopState& previous) const;

    /// Marks each node whose value the previous stop read as another one (children included
    /// as far as they are filled in).
    static void MarkChanged(const CDebugInfo& info, const StopState& previous,
                            std::vector<VariableNode>& nodes);

private:
    std::vector<std::string> m_expressions;
};

} // namespace zandrel
