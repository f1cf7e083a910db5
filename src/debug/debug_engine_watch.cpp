// The engine's data breakpoints: the target watches, the engine keeps the list and the stop.

#include "debug/debug_engine.h"

#include "debug/data_watch_text.h"
#include "debug/debug_result.h"
#include "debug/expression_evaluator.h"
#include "debug/value_access.h"
#include "files/number_text.h"

namespace zandrel {

namespace {

std::string Hex(unsigned value, int digits) {
    return HexText(value, digits) + "h";
}

} // namespace

// The early refusals keep the old list. Once the target was asked, the list holds the new watches
// on success and nothing after a failure, so it does not name watches that the target turned down.
LinkResult CDebugEngine::SetDataBreakpoints(std::span<const MemoryWatch> watches) {
    if (!Capabilities().m_dataBreakpoints) {
        return debug_code::kNoDataBreakpoints;
    }
    if (m_running) {
        return debug_code::kRunning;
    }
    const LinkResult r = m_target->SetDataWatches(watches);
    m_dataBreakpoints.clear();
    if (r > 0) {
        m_dataBreakpoints.assign(watches.begin(), watches.end());
    }
    return r;
}

// Only works out the watch and sets nothing; SetDataBreakpoints does that. The parameter watch is
// written on success alone.
DebugResult CDebugEngine::WatchOfExpression(const std::string& expression, MemoryWatch& watch) {
    if (!Capabilities().m_dataBreakpoints) {
        return debug_code::kNoDataBreakpoints;
    }
    if (m_running) {
        return debug_code::kRunning;
    }
    const CValueAccess access(m_source.Info(), *this);
    CExpressionEvaluator evaluator(access);
    DebugValue value;
    std::string why;
    if (!evaluator.Evaluate(expression, value, why)) {
        return {debug_code::kUnknownSymbol, why};
    }
    // An expression may evaluate well and still have no single place in memory to watch, hence a
    // second refusal with its own text.
    const std::optional<MemoryWatch> found = WatchOfPlace(value.place);
    if (!found) {
        return {debug_code::kUnknownSymbol,
                "\"" + expression + "\" liegt nicht in einem Stück im Speicher"};
    }
    watch = *found;
    return 1;
}

// Without data breakpoints the target is not asked and the stop stays as it came. With hits,
// kBreakpoint replaces the reason set before, and a line step under way is cancelled.
void CDebugEngine::TakeDataHits(StopEvent& stop) {
    if (m_dataBreakpoints.empty()) {
        return;
    }
    stop.m_dataHits = m_target->DataHits();
    if (!stop.m_dataHits.empty()) {
        stop.m_reason = StopReason::kBreakpoint;
        if (m_stepper) {
            m_stepper->Cancel(); // the access came first
        }
    }
}

std::vector<WatchHit> CDebugEngine::StepDataHits() const {
    return m_dataBreakpoints.empty() ? std::vector<WatchHit>() : m_target->DataHits();
}

void CDebugEngine::NoteStepHits(const std::vector<WatchHit>& hits) {
    // A loop in the line may touch the address many times: its first accesses tell enough.
    constexpr std::size_t kMaxStepHits = 8;
    for (const WatchHit& hit : hits) {
        // The count runs on over calls until LineStepStop takes the hits: with 5 held and 6 new
        // ones, 3 more are kept.
        if (m_stepHits.size() == kMaxStepHits) {
            return;
        }
        m_stepHits.push_back(hit);
    }
}

std::string CDebugEngine::DataHitText(const WatchHit& hit) {
    const int digits = WatchSpaceDigits(hit.space);
    std::string text = "Datenbreakpoint: ";
    text += hit.access == WatchAccess::kWrite ? "Schreiben " : "Lesen ";
    text += std::string(WatchSpaceName(hit.space)) + " " + Hex(hit.address, digits) + ", Wert " +
            Hex(hit.value, 2);
    // Only a write has an earlier value to tell; for a read the text goes straight on to the
    // instruction's address.
    if (hit.access == WatchAccess::kWrite) {
        text += " (vorher " + Hex(hit.old, 2) + ")";
    }
    return text + ", Befehl bei " + Hex(hit.pc, 4);
}

} // namespace zandrel
