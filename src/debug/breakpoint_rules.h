#pragma once

#include "debug/breakpoint_condition.h"
#include "debug/debug_info.h"
#include "debug/target_memory.h"

#include <cstdint>
#include <functional>
#include <map>
#include <span>
#include <string>
#include <vector>

namespace zandrel {

/// A breakpoint's log message or why its condition could not be decided, in German.
struct BreakpointNote {
    std::string m_text;
    bool m_error = false; ///< a condition that could not be decided, or a breakpoint not planted
};

/// What the breakpoints of the front ends ask for beyond stopping. An address holds one patch;
/// every breakpoint that stands there (a source line's and a routine's, say) keeps its own
/// condition, hit count and log message and is decided on its own at an arrival. A front end
/// names its breakpoints by its own numbers; the GUI, whose breakpoints are one per address,
/// names them by their address.
class CBreakpointRules {
public:
    /// Gives the numbered breakpoint id, standing at address, its texts (empty: none; a plain
    /// breakpoint counts too: it stops). Its hits are kept while its texts stay. Returns an
    /// empty text, or the German error where a text does not parse (nothing changes then).
    std::string SetNumbered(const CDebugInfo& info, int id, std::uint16_t address,
                            const std::string& condition, const std::string& hitCondition,
                            const std::string& logMessage);
    /// Forgets the numbered breakpoints not in ids.
    void KeepNumbered(std::span<const int> ids);
    const CBreakpointCondition* Numbered(int id) const;

    /// The texts of the breakpoint at address (all empty takes them away). Returns as
    /// SetNumbered.
    std::string SetAtAddress(const CDebugInfo& info, std::uint16_t address,
                             const std::string& condition, const std::string& hitCondition,
                             const std::string& logMessage);
    const CBreakpointCondition* AtAddress(std::uint16_t address) const;
    /// Moves the texts and hits of the breakpoint at from to to (a program built anew).
    void MoveAddress(std::uint16_t from, std::uint16_t to);
    /// Forgets the texts of the addresses where planted says no breakpoint stands.
    void PruneAddresses(const std::function<bool(std::uint16_t)>& planted);

    void Clear();

    /// Decides an arrival at pc: every breakpoint there is counted and asked; the program
    /// stops when none stands there, when one of them has no texts, or when one of them says
    /// so. Log messages and undecided conditions are added to notes, in the breakpoints'
    /// order (the address's own first, then by number).
    bool Arrive(const CDebugInfo& info, TargetMemory& memory, std::uint16_t pc,
                std::vector<BreakpointNote>& notes);

private:
    struct Rule {
        std::uint16_t m_address = 0;
        CBreakpointCondition m_condition;
    };
    static std::string Take(const CDebugInfo& info, Rule& rule, std::uint16_t address,
                            const std::string& condition, const std::string& hitCondition,
                            const std::string& logMessage);

    std::map<std::uint16_t, CBreakpointCondition> m_byAddress;
    std::map<int, Rule> m_numbered;
};

} // namespace zandrel
