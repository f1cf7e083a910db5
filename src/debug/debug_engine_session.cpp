// Breakpoint conditions, and the breakpoints of a remembered session.

#include "debug/debug_engine.h"

#include "debug/debug_result.h"
#include "debug/line_breakpoint.h"

#include <algorithm>
#include <cstdio>
#include <utility>

namespace zandrel {

namespace {

// The text serves both the notes to the user and the comparison in SamePlace, so changing its form
// also changes which breakpoints count as equal.
std::string Where(const SessionBreakpoint& b) {
    switch (b.m_kind) {
    case SessionBreakpoint::Kind::kLine:
        return b.m_file + ":" + std::to_string(b.m_line);
    case SessionBreakpoint::Kind::kFunction:
        return b.m_function;
    case SessionBreakpoint::Kind::kAddress:
        break;
    }
    char hex[8];
    std::snprintf(hex, sizeof hex, "%04X", b.m_address);
    return hex;
}

bool SamePlace(const SessionBreakpoint& a, const SessionBreakpoint& b) {
    // The kind is compared too, as a function named 8000 and the address 8000h give the same text.
    return a.m_kind == b.m_kind && Where(a) == Where(b);
}

} // namespace

std::string CDebugEngine::SetBreakpointCondition(std::uint16_t address,
                                                 const std::string& condition,
                                                 const std::string& hitCondition,
                                                 const std::string& logMessage) {
    return m_rules.SetAtAddress(m_source.Info(), address, condition, hitCondition, logMessage);
}

const CBreakpointCondition* CDebugEngine::BreakpointConditionAt(std::uint16_t address) const {
    return m_rules.AtAddress(address);
}

std::string CDebugEngine::SetNumberedBreakpoint(int id, std::uint16_t address,
                                                const std::string& condition,
                                                const std::string& hitCondition,
                                                const std::string& logMessage) {
    return m_rules.SetNumbered(m_source.Info(), id, address, condition, hitCondition, logMessage);
}

// Takes the texts and drops the rest of each note. It empties the same list as
// TakeBreakpointNoteList, so a note reaches only one of the two.
std::vector<std::string> CDebugEngine::TakeBreakpointNotes() {
    std::vector<std::string> texts;
    for (BreakpointNote& note : TakeBreakpointNoteList()) {
        texts.push_back(std::move(note.m_text));
    }
    return texts;
}

std::vector<BreakpointNote> CDebugEngine::TakeBreakpointNoteList() {
    return std::exchange(m_breakpointNotes, {});
}

// True means the program runs again. False with error at 1 means the stop stands; false with a
// negative error means it should have gone on but Continue failed. Asking the rules can add notes,
// so ask once for each arrival.
bool CDebugEngine::RunsOnPast(std::uint16_t pc, std::optional<std::uint8_t> maxSp,
                              LinkResult& error) {
    error = 1;
    if (!HasBreakpoint(pc) || m_rules.Arrive(m_source.Info(), *this, pc, m_breakpointNotes)) {
        return false;
    }
    // On as the run was: a step's temporaries stay planted, and a deeper frame that passes
    // one still runs on.
    const StepKind runStep = m_runStep;
    error = Continue(pc);
    if (error < 0) {
        return false;
    }
    // The limit and the kind of step are put back only after Continue succeeded, so the run ends
    // under the same terms as before this stop.
    m_maxSp = maxSp;
    m_runStep = runStep;
    return true;
}

// Conditions are kept apart from the breakpoints, so those whose address has no breakpoint any
// more are dropped here.
void CDebugEngine::PruneConditions() {
    m_rules.PruneAddresses([this](std::uint16_t address) { return HasBreakpoint(address); });
}

// Looks the place up in the present program each time, so a line or name can give another address
// after a new build. Empty when the program has no such line or name; the reason is not passed on.
std::optional<std::uint16_t> CDebugEngine::AddressOf(const SessionBreakpoint& b) const {
    switch (b.m_kind) {
    case SessionBreakpoint::Kind::kAddress:
        return b.m_address;
    case SessionBreakpoint::Kind::kLine: {
        std::uint16_t address = 0;
        std::string error;
        if (CLineBreakpoint::Resolve(m_source.Info(), b.m_file, b.m_line, address, error)) {
            return address;
        }
        return std::nullopt;
    }
    case SessionBreakpoint::Kind::kFunction:
        break;
    }
    return AddressOfName(b.m_function);
}

// Lists in three passes: the breakpoints on source lines, then the planted ones no line accounts
// for, then the restored ones still waiting that are not on lines.
std::vector<SessionBreakpoint> CDebugEngine::SessionBreakpoints() const {
    std::vector<SessionBreakpoint> list;
    const auto withCondition = [this](SessionBreakpoint b, std::uint16_t address) {
        if (const CBreakpointCondition* c = BreakpointConditionAt(address)) {
            b.m_condition = c->Condition();
            b.m_hitCondition = c->HitCondition();
            b.m_logMessage = c->LogMessage();
        }
        return b;
    };
    std::vector<std::uint16_t> onLines;
    for (const SourceBreakpoint& s : m_sourceBreakpoints) {
        SessionBreakpoint b;
        b.m_kind = SessionBreakpoint::Kind::kLine;
        b.m_file = s.m_file;
        b.m_line = s.m_line;
        const auto waiting = std::find_if(m_restored.begin(), m_restored.end(),
                                          [&b](const auto& r) { return SamePlace(r, b); });
        // A restored entry that still waits is taken as it is, since its condition has not reached
        // the rules yet and would be lost here.
        if (waiting != m_restored.end()) {
            list.push_back(*waiting);
            continue;
        }
        // A line that is not planted has no address to look up a condition with, so it is listed
        // without one.
        const auto address = s.m_planted ? AddressOf(b) : std::nullopt;
        if (address) {
            // Remembered so that the second pass skips it: a line at 8010h and the breakpoint
            // planted there are one entry, not two.
            onLines.push_back(*address);
        }
        list.push_back(address ? withCondition(b, *address) : b);
    }
    for (const UserBreakpoint& u : Breakpoints()) {
        if (std::find(onLines.begin(), onLines.end(), u.m_address) != onLines.end()) {
            continue;
        }
        SessionBreakpoint b;
        const auto named = std::find_if(
            m_namedBreakpoints.begin(), m_namedBreakpoints.end(),
            [this, &u](const std::string& name) { return AddressOfName(name) == u.m_address; });
        // A name the user gave goes before the routine's own label at that address.
        if (named != m_namedBreakpoints.end()) {
            b.m_kind = SessionBreakpoint::Kind::kFunction;
            b.m_function = *named;
        } else if (u.m_name.empty()) {
            b.m_address = u.m_address;
        } else {
            // At a routine's label it goes with the routine into a program built anew.
            b.m_kind = SessionBreakpoint::Kind::kFunction;
            b.m_function = u.m_name;
        }
        list.push_back(withCondition(b, u.m_address));
    }
    for (const SessionBreakpoint& r : m_restored) {
        // Waiting lines came in the first pass already, because RestoreBreakpoints enters each of
        // them in m_sourceBreakpoints.
        if (r.m_kind != SessionBreakpoint::Kind::kLine) {
            list.push_back(r);
        }
    }
    return list;
}

// Keeps what can be found again in another program: lines, and functions set or restored by name.
// A breakpoint set by address at a label is listed as a function by SessionBreakpoints, but is
// left out here, as its name is in neither list.
std::vector<SessionBreakpoint> CDebugEngine::CarriedBreakpoints() const {
    std::vector<SessionBreakpoint> carried;
    for (SessionBreakpoint& b : SessionBreakpoints()) {
        const bool byName =
            b.m_kind == SessionBreakpoint::Kind::kFunction &&
            (std::find(m_namedBreakpoints.begin(), m_namedBreakpoints.end(), b.m_function) !=
                 m_namedBreakpoints.end() ||
             std::any_of(m_restored.begin(), m_restored.end(),
                         [&b](const SessionBreakpoint& r) { return SamePlace(r, b); }));
        if (b.m_kind == SessionBreakpoint::Kind::kLine || byName) {
            carried.push_back(std::move(b));
        }
    }
    return carried;
}

// Plants nothing yet. The entries wait in m_restored until PlantRestoredBreakpoints, and the lines
// also show as unplanted marks meanwhile. Earlier waiting entries and line marks are replaced.
void CDebugEngine::RestoreBreakpoints(std::vector<SessionBreakpoint> breakpoints) {
    m_restored = std::move(breakpoints);
    m_sourceBreakpoints.clear();
    for (const SessionBreakpoint& b : m_restored) {
        if (b.m_kind == SessionBreakpoint::Kind::kLine) {
            m_sourceBreakpoints.push_back(
                {b.m_file, b.m_line, false, "Das Programm ist noch nicht downgeladen"});
        }
    }
}

void CDebugEngine::PlantRestoredBreakpoints() {
    // The waiting list is emptied before the loop, so from here on SessionBreakpoints takes these
    // places from what is really planted.
    for (const SessionBreakpoint& b : std::exchange(m_restored, {})) {
        const std::optional<std::uint16_t> address = AddressOf(b);
        // Stays in force when no address was found, so such an entry takes the failure path below
        // and the address is not used after it.
        LinkResult r = debug_code::kNoLineCode;
        if (address && b.m_kind != SessionBreakpoint::Kind::kLine) {
            r = AddBreakpoint(*address);
            // The name is entered only once the breakpoint is set, and not twice.
            if (r >= 0 && b.m_kind == SessionBreakpoint::Kind::kFunction &&
                std::find(m_namedBreakpoints.begin(), m_namedBreakpoints.end(), b.m_function) ==
                    m_namedBreakpoints.end()) {
                m_namedBreakpoints.push_back(b.m_function); // by name from now on
            }
        } else if (address) {
            // Lines are not planted here, only checked: their breakpoints must be set before this
            // call, or their conditions are not restored.
            r = HasBreakpoint(*address) ? 1 : debug_code::kNoBreakpoint;
        }
        if (r < 0) {
            // A line's own reason is in its mark already.
            if (b.m_kind != SessionBreakpoint::Kind::kLine) {
                m_breakpointNotes.push_back(
                    {"Breakpoint " + Where(b) + " nicht gesetzt: " +
                         (address ? DebugErrorText(r) : std::string("nicht im Programm")),
                     true});
            }
            continue;
        }
        // Past the check above the address is known to exist. A condition that is refused gives a
        // note, and the breakpoint itself stays.
        if (const std::string error =
                SetBreakpointCondition(*address, b.m_condition, b.m_hitCondition, b.m_logMessage);
            !error.empty()) {
            m_breakpointNotes.push_back(
                {"Bedingung von Breakpoint " + Where(b) + ": " + error, true});
        }
    }
}

} // namespace zandrel
