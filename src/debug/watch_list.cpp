/*
 * Keeps the watched expressions as text and evaluates them afresh for each stop. Lines builds one
 * node per expression from the current memory, then MarkChanged evaluates the same expressions
 * against the previous stop and compares the two value texts. Nothing from an earlier evaluation
 * is stored, so a new or edited expression can be compared at once.
 */
#include "debug/watch_list.h"

#include "debug/expression_evaluator.h"
#include "debug/stop_memory.h"
#include "debug/value_access.h"
#include "debug/variable_reader.h"

namespace zandrel {

namespace {
// The result is a view into text, so it must be copied before the caller's string goes away. Only
// blanks and tabs are dropped.
std::string_view Trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) {
        return {};
    }
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

// The value text of expression as the stop behind memory has it; empty when it cannot say.
std::string ValueAt(const CDebugInfo& info, TargetMemory& memory, const std::string& expression) {
    const CValueAccess access(info, memory);
    DebugValue value;
    std::string error;
    if (!CExpressionEvaluator(access).Evaluate(expression, value, error)) {
        return {};
    }
    const CVariableReader reader(access);
    std::vector<std::uint8_t> bytes;
    // ValueText reports a failed read as text in angle brackets, so the read is tried here first
    // to return an empty string instead.
    if (access.Read(value, bytes, error) != 1) {
        return {};
    }
    // Decimal, as in Lines; with another format equal values would differ as text.
    return reader.ValueText(value, false);
}
} // namespace

bool CWatchList::Add(std::string_view expression) {
    expression = Trimmed(expression);
    if (expression.empty()) {
        return false;
    }
    m_expressions.emplace_back(expression);
    return true;
}

bool CWatchList::Replace(std::size_t index, std::string_view expression) {
    if (index >= m_expressions.size()) {
        return false;
    }
    expression = Trimmed(expression);
    if (expression.empty()) {
        // Removing moves the later expressions down by one, so indexes held by the caller shift.
        return Remove(index);
    }
    m_expressions[index] = std::string(expression);
    return true;
}

bool CWatchList::Remove(std::size_t index) {
    if (index >= m_expressions.size()) {
        return false;
    }
    m_expressions.erase(m_expressions.begin() + static_cast<std::ptrdiff_t>(index));
    return true;
}

std::vector<VariableNode> CWatchList::Lines(const CDebugInfo& info, TargetMemory& now,
                                            const StopState& previous) const {
    const CValueAccess access(info, now);
    const CVariableReader reader(access);
    const CExpressionEvaluator evaluator(access);
    std::vector<VariableNode> lines;
    for (const std::string& expression : m_expressions) {
        DebugValue value;
        std::string error;
        if (!evaluator.Evaluate(expression, value, error)) {
            // The line is kept so that lines and expressions have matching indexes. It is compared
            // like the others: an expression that read 5 at the previous stop and fails now is
            // marked as changed.
            VariableNode failed;
            failed.name = expression;
            failed.expression = expression;
            failed.value = "<" + error + ">";
            lines.push_back(std::move(failed));
            continue;
        }
        lines.push_back(reader.Node(expression, expression, value, false));
    }
    MarkChanged(info, previous, lines);
    return lines;
}

void CWatchList::MarkChanged(const CDebugInfo& info, const StopState& previous,
                             std::vector<VariableNode>& nodes) {
    CStopMemory before(previous);
    for (VariableNode& node : nodes) {
        if (node.expression.empty()) {
            continue;
        }
        // A value the previous stop could not read in full says "<...>": no mark then.
        const std::string old = ValueAt(info, before, node.expression);
        // Assigned either way, so a mark left from an earlier call is cleared when the texts
        // agree.
        node.changed = !old.empty() && old.find('<') == std::string::npos && old != node.value;
    }
}

} // namespace zandrel
