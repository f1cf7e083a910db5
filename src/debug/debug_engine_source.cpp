// The engine's source level: line steps and breakpoints on source lines.

#include "debug/debug_engine.h"

#include "debug/debug_result.h"
#include "debug/line_breakpoint.h"

#include <algorithm>
#include <utility>

namespace zandrel {

namespace {

StepKind StepOf(CLineStepper::Kind kind) {
    switch (kind) {
    case CLineStepper::Kind::Over:
        return StepKind::kLineOver;
    case CLineStepper::Kind::Out:
        return StepKind::kLineOut;
    default:
        return StepKind::kLine;
    }
}

} // namespace

// A result of 1 covers two cases, and stop tells them apart: empty while the step still goes on,
// filled if it ended within this call. A step that cannot begin leaves stop empty and is told by
// the result alone.
DebugResult CDebugEngine::LineStep(CLineStepper::Kind kind, std::uint16_t pc,
                                   std::optional<StopEvent>& stop) {
    stop.reset();
    if (m_running) {
        return debug_code::kRunning;
    }
    // The refusals up to here return before m_lineKind and m_stepper change.
    if (const LinkResult checked = CheckBoardAtStop(); checked < 0) {
        return checked;
    }
    m_lineKind = kind;
    DropSteps();
    m_stepper = std::make_unique<CLineStepper>(m_source.Info(), *this, *this);
    m_stepper->SetSliceSteps(kStepsPerSlice);
    std::uint16_t at = pc;
    const CLineStepper::Outcome outcome = m_stepper->Begin(kind, at);
    if (outcome == CLineStepper::Outcome::Failed) {
        // Reason and code are taken out first because reset() destroys the stepper that holds
        // them.
        std::string why = m_stepper->Error();
        const LinkResult code = m_stepper->LinkError();
        m_stepper.reset();
        return code < 0 ? DebugResult(code)
                        : DebugResult(debug_code::kLineStepFailed, std::move(why));
    }
    stop = LineStepOutcome(outcome, at);
    return 1;
}

// Goes on with the step that LineStep began, so m_stepper must exist. The outcome takes the same
// path as that of a fresh step.
std::optional<StopEvent> CDebugEngine::ResumeLineStep(const StopEvent& stop) {
    std::uint16_t pc = stop.m_pc;
    return LineStepOutcome(m_stepper->Resume(pc), pc);
}

std::optional<StopEvent> CDebugEngine::LineStepOutcome(CLineStepper::Outcome outcome,
                                                       std::uint16_t pc) {
    switch (outcome) {
    case CLineStepper::Outcome::Running:
        return std::nullopt; // a run through a call, or the single steps of one
    case CLineStepper::Outcome::Stepping:
        // From here LineStep answers kRunning until m_running is cleared.
        m_stepRun = StepRun::kLine;
        m_running = true;
        return std::nullopt;
    case CLineStepper::Outcome::Failed: {
        // The instructions stepped count: the stop is where the program stands now.
        StopEvent failed = LineStepStop(outcome, Pc());
        const LinkResult code = m_stepper->LinkError();
        // A link failure keeps its own code: -1 stays -1, while 0 or more becomes kLineStepFailed
        // (-27).
        failed.m_error = code < 0 ? code : debug_code::kLineStepFailed;
        return failed;
    }
    case CLineStepper::Outcome::Stopped:
        break;
    }
    return LineStepStop(outcome, pc);
}

StopEvent CDebugEngine::LineStepStop(CLineStepper::Outcome, std::uint16_t pc) {
    StopEvent stop;
    stop.m_pc = pc;
    stop.m_step = StepOf(m_lineKind);
    stop.m_note = m_stepper != nullptr ? m_stepper->Error() : std::string();
    stop.m_dataHits = std::move(m_stepHits);
    // A moved-from vector has unspecified content. Clearing it lets NoteStepHits count from 0 in
    // the next step.
    m_stepHits.clear();
    if (m_lineKind == CLineStepper::Kind::Out) {
        // Back at the return address: the caller's line goes on after the call.
        const CDebugInfo& info = m_source.Info();
        // With a line record at 8010h and a three-byte call at 8012h, the return lands at 8015h:
        // LineAt finds the record, no line starts there, so the flag is false. It is true where pc
        // has no line at all.
        stop.m_atLineStart = info.LineAt(pc) == nullptr || info.IsLineStart(pc);
    }
    return stop;
}

// An unplanted entry is just taken off the list, without resolving the line or asking for a
// breakpoint. Otherwise the line is resolved to an address and the breakpoint is toggled there.
DebugResult CDebugEngine::ToggleLineBreakpoint(const std::string& file, int line) {
    const auto same = [&](const SourceBreakpoint& b) {
        // The path must match exactly, so "src/a.c" and "a.c" are two entries.
        return b.m_file == file && b.m_line == line;
    };
    const auto kept = std::find_if(m_sourceBreakpoints.begin(), m_sourceBreakpoints.end(), same);
    if (kept != m_sourceBreakpoints.end() && !kept->m_planted) {
        m_sourceBreakpoints.erase(kept); // an unplanted one goes at a click
        return 1;
    }
    std::uint16_t address = 0;
    std::string error;
    if (!CLineBreakpoint::Resolve(m_source.Info(), file, line, address, error)) {
        return {debug_code::kNoLineCode, std::move(error)};
    }
    const DebugResult r = ToggleBreakpoint(address);
    // A good result does not say whether the toggle set or lifted the breakpoint; HasBreakpoint
    // does. The list is searched anew because kept would be invalid if the call had changed it.
    if (r >= 0 && HasBreakpoint(address) &&
        std::none_of(m_sourceBreakpoints.begin(), m_sourceBreakpoints.end(), same)) {
        m_sourceBreakpoints.push_back({file, line, true, {}});
    }
    return r;
}

// Entries that fail stay in the list with m_planted false and the reason, so a later call tries
// them again.
void CDebugEngine::ReplantSourceBreakpoints() {
    for (SourceBreakpoint& b : m_sourceBreakpoints) {
        std::uint16_t address = 0;
        std::string error;
        LinkResult r = debug_code::kNoLineCode;
        if (CLineBreakpoint::Resolve(m_source.Info(), b.m_file, b.m_line, address, error)) {
            r = AddBreakpoint(address);
            error = r < 0 ? DebugResult(r).Text() : std::string();
        }
        b.m_planted = r >= 0;
        b.m_reason = std::move(error);
    }
}

void CDebugEngine::PruneSourceBreakpoints() {
    std::erase_if(m_sourceBreakpoints, [this](const SourceBreakpoint& b) {
        std::uint16_t address = 0;
        std::string error;
        // Unplanted entries stay, since a missing breakpoint is their normal state. Named ones
        // carry no such flag and go as soon as their address holds none.
        return b.m_planted &&
               (!CLineBreakpoint::Resolve(m_source.Info(), b.m_file, b.m_line, address, error) ||
                !HasBreakpoint(address));
    });
    std::erase_if(m_namedBreakpoints, [this](const std::string& name) {
        const std::optional<std::uint16_t> address = AddressOfName(name);
        return !address || !HasBreakpoint(*address);
    });
}

void CDebugEngine::ReplantNamedBreakpoints() {
    // The exchange empties the member and loops over the old list, so the push_back below cannot
    // disturb the iteration. A name that fails is not put back and leaves only its note.
    for (const std::string& name : std::exchange(m_namedBreakpoints, {})) {
        const std::optional<std::uint16_t> address = AddressOfName(name);
        const LinkResult r = address ? AddBreakpoint(*address).Code() : debug_code::kNoLineCode;
        if (r < 0) {
            m_breakpointNotes.push_back(
                {"Breakpoint " + name + " nicht gesetzt: " +
                     (address ? DebugErrorText(r) : std::string("nicht im Programm")),
                 true});
            continue;
        }
        m_namedBreakpoints.push_back(name);
    }
}

std::optional<std::uint16_t> CDebugEngine::AddressOfName(const std::string& name) const {
    const Symbol* s = m_symbols.Find(name);
    // A symbol of another kind counts as not found, because its address is no place for a code
    // breakpoint.
    if (s == nullptr || s->m_kind != SymbolKind::kCode) {
        return std::nullopt;
    }
    return s->m_address;
}

} // namespace zandrel
