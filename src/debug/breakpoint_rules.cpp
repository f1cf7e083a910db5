/*
 * Keeps what breakpoints ask for beyond stopping in two maps, one by address and one by the front
 * end's number, and decides at an arrival whether the program stays stopped. Both setters work on
 * a copy of the stored entry, let Take parse the new texts into it and write it back only when no
 * error came out. Arrive then gathers the entries of both maps that stand at pc and asks them in
 * turn, which changes their state in place.
 */
#include "debug/breakpoint_rules.h"

#include <algorithm>
#include <vector>

namespace zandrel {

std::string CBreakpointRules::Take(const CDebugInfo& info, Rule& rule, std::uint16_t address,
                                   const std::string& condition, const std::string& hitCondition,
                                   const std::string& logMessage) {
    CBreakpointCondition taken = rule.m_condition;
    std::string error = taken.Set(info, address, condition, hitCondition, logMessage);
    if (error.empty()) {
        rule.m_address = address;
        rule.m_condition = std::move(taken);
    }
    return error;
}

std::string CBreakpointRules::SetNumbered(const CDebugInfo& info, int id, std::uint16_t address,
                                          const std::string& condition,
                                          const std::string& hitCondition,
                                          const std::string& logMessage) {
    const auto kept = m_numbered.find(id);
    // Starting from the stored rule hands its hits to Set along with the old texts. A new id
    // enters the map only after its texts parsed, so a failure leaves no empty rule behind that
    // would stop at address 0.
    Rule rule = kept != m_numbered.end() ? kept->second : Rule{};
    std::string error = Take(info, rule, address, condition, hitCondition, logMessage);
    if (error.empty()) {
        m_numbered[id] = std::move(rule);
    }
    return error;
}

void CBreakpointRules::KeepNumbered(std::span<const int> ids) {
    std::erase_if(m_numbered, [ids](const auto& rule) {
        return std::find(ids.begin(), ids.end(), rule.first) == ids.end();
    });
}

const CBreakpointCondition* CBreakpointRules::Numbered(int id) const {
    const auto it = m_numbered.find(id);
    return it == m_numbered.end() ? nullptr : &it->second.m_condition;
}

std::string CBreakpointRules::SetAtAddress(const CDebugInfo& info, std::uint16_t address,
                                           const std::string& condition,
                                           const std::string& hitCondition,
                                           const std::string& logMessage) {
    // Without texts the entry goes, whereas SetNumbered keeps such a rule because Arrive has to
    // find it and stop.
    if (condition.empty() && hitCondition.empty() && logMessage.empty()) {
        m_byAddress.erase(address);
        return {};
    }
    const auto kept = m_byAddress.find(address);
    Rule rule{address, kept != m_byAddress.end() ? kept->second : CBreakpointCondition{}};
    std::string error = Take(info, rule, address, condition, hitCondition, logMessage);
    if (error.empty()) {
        m_byAddress[address] = std::move(rule.m_condition);
    }
    return error;
}

const CBreakpointCondition* CBreakpointRules::AtAddress(std::uint16_t address) const {
    const auto it = m_byAddress.find(address);
    return it == m_byAddress.end() ? nullptr : &it->second;
}

void CBreakpointRules::MoveAddress(std::uint16_t from, std::uint16_t to) {
    const auto it = m_byAddress.find(from);
    if (from == to || it == m_byAddress.end()) {
        return;
    }
    CBreakpointCondition moved = std::move(it->second);
    m_byAddress.erase(it);
    // An entry already at to is replaced. With moves 2000h to 2003h and 2003h to 2006h, the second
    // must run first or its texts are lost.
    m_byAddress[to] = std::move(moved);
}

void CBreakpointRules::PruneAddresses(const std::function<bool(std::uint16_t)>& planted) {
    std::erase_if(m_byAddress, [&planted](const auto& rule) { return !planted(rule.first); });
}

void CBreakpointRules::Clear() {
    m_byAddress.clear();
    m_numbered.clear();
}

bool CBreakpointRules::Arrive(const CDebugInfo& info, TargetMemory& memory, std::uint16_t pc,
                              std::vector<BreakpointNote>& notes) {
    // Pointers, not copies, so that hits counted below stay in the maps; nothing is added or
    // erased while they are in use.
    std::vector<CBreakpointCondition*> here;
    if (const auto it = m_byAddress.find(pc); it != m_byAddress.end()) {
        here.push_back(&it->second);
    }
    for (auto& [id, rule] : m_numbered) {
        if (rule.m_address == pc) {
            here.push_back(&rule.m_condition);
        }
    }
    // A breakpoint of no one's (a stop the link reports elsewhere) stops.
    bool stop = here.empty();
    for (CBreakpointCondition* condition : here) {
        if (condition->Empty()) {
            stop = true;
            continue;
        }
        // Asked even when stop is already true, because each breakpoint counts its own hits and
        // may have a message to log.
        const CBreakpointCondition::Outcome outcome = condition->Arrive(info, memory);
        if (!outcome.log.empty()) {
            notes.push_back({outcome.log, false});
        }
        if (!outcome.error.empty()) {
            notes.push_back({outcome.error, true});
        }
        stop = stop || outcome.stop;
    }
    return stop;
}

} // namespace zandrel
