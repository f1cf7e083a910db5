// The engine's data breakpoints: the target watches, the engine keeps the list and the stop.

#include "debug/debug_engine.h"

#include "debug/debug_result.h"
#include "files/number_text.h"

namespace zandrel {

namespace {

const char* SpaceName(WatchSpace space) {
    switch (space) {
    case WatchSpace::kIram:
        return "IDATA";
    case WatchSpace::kSfr:
        return "SFR";
    case WatchSpace::kXdata:
        return "XDATA";
    case WatchSpace::kCode:
        return "CODE";
    }
    return "";
}

std::string Hex(unsigned value, int digits) {
    return HexText(value, digits) + "h";
}

} // namespace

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

std::string CDebugEngine::DataHitText(const WatchHit& hit) {
    const int digits = hit.space == WatchSpace::kXdata || hit.space == WatchSpace::kCode ? 4 : 2;
    std::string text = "Datenbreakpoint: ";
    text += hit.access == WatchAccess::kWrite ? "Schreiben " : "Lesen ";
    text += std::string(SpaceName(hit.space)) + " " + Hex(hit.address, digits) + ", Wert " +
            Hex(hit.value, 2);
    if (hit.access == WatchAccess::kWrite) {
        text += " (vorher " + Hex(hit.old, 2) + ")";
    }
    return text + ", Befehl bei " + Hex(hit.pc, 4);
}

} // namespace zandrel
