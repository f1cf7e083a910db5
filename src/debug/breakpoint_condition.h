#pragma once

#include "debug/debug_info.h"
#include "debug/target_memory.h"

#include <cstdint>
#include <string>
#include <vector>

namespace zandrel {

/// What a breakpoint asks for beyond stopping, decided when the program arrives: a condition
/// (a C expression of the program's variables and registers; the program runs on while it is
/// false), a hit condition on the number of arrivals with the condition true (">= N", "== N",
/// "% N"; a bare N counts as ">= N"), and a log message with {expression} parts that is
/// written instead of stopping. On the monitor every arrival is a stop of the program, read
/// and decided here, and the program goes on where this says so.
class CBreakpointCondition {
public:
    /// Takes the three texts (empty: none) for a breakpoint at address. Returns an empty text,
    /// or the German error where one does not parse; the hits start again at 0 when a text
    /// changed.
    std::string Set(const CDebugInfo& info, std::uint16_t address, const std::string& condition,
                    const std::string& hitCondition, const std::string& logMessage);

    /// What an arrival means.
    struct Outcome {
        bool stop = true;
        std::string log;   ///< the log message with its parts filled in, empty if none
        std::string error; ///< why the condition could not be decided (the program stops)
    };
    /// Counts the arrival where the condition holds and decides it, reading the stopped
    /// program through memory.
    Outcome Arrive(const CDebugInfo& info, TargetMemory& memory);

    bool Empty() const { return m_condition.empty() && m_hitCondition.empty() && m_log.empty(); }
    int Hits() const { return m_hits; }
    /// The texts as Set took them.
    const std::string& Condition() const { return m_condition; }
    const std::string& HitCondition() const { return m_hitCondition; }
    const std::string& LogMessage() const { return m_log; }

private:
    enum class HitTest { kNone, kAtLeast, kEqual, kMultiple };
    struct Part {
        bool expression = false;
        std::string text;
    };

    std::string m_condition;
    std::string m_hitCondition;
    std::string m_log;
    HitTest m_hitTest = HitTest::kNone;
    long long m_hitValue = 0;
    std::vector<Part> m_logParts;
    int m_hits = 0;
};

} // namespace zandrel
