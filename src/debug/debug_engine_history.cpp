// The engine's way back: the target replays its recorded history; the engine keeps the stop.

#include "debug/debug_engine.h"

#include "debug/debug_result.h"
#include "sim/sim_result.h"

#include <functional>
#include <string>

namespace zandrel {

namespace {

/// A source line as one number, the file's name and the line in it: -1 without a line.
long LineKey(const CdbLine* line) {
    if (line == nullptr) {
        return -1;
    }
    const auto file = static_cast<long>(std::hash<std::string>()(line->file) & 0x7FFFFF);
    return (file << 24) + line->line;
}

} // namespace

// Gives 1 when going back is allowed, else a negative code. The capability is asked first, so a
// target without history answers kNoHistory even while the program runs; SaveMachine and
// LoadMachine rely on that code to swap in their own.
LinkResult CDebugEngine::MayGoBack() const {
    if (!m_target->Capabilities().m_stepBack) {
        return debug_code::kNoHistory;
    }
    return m_running ? debug_code::kRunning : 1;
}

// Common end of the three ways back. kHistoryStart is negative and still counts as a stop: the
// event then has the reason kStep and carries the code as its error, so a ReverseContinue that
// finds no breakpoint before the oldest state does not claim one. Other errors leave the stop and
// the engine's state as they were.
LinkResult CDebugEngine::BackStop(LinkResult result, std::uint16_t pc, StopReason reason,
                                  StepKind step, StopEvent& stop) {
    if (result < 0 && result != sim_code::kHistoryStart) {
        return result;
    }
    // A line step still under way started from a place the target has now left.
    if (m_stepper) {
        m_stepper->Cancel();
    }
    BeginStop(pc);
    const bool oldest = result == sim_code::kHistoryStart;
    stop = StopEvent{oldest ? StopReason::kStep : reason, pc, oldest ? result : LinkResult{1}};
    stop.m_step = step;
    TakeDataHits(stop);
    return 1;
}

LinkResult CDebugEngine::StepBack(StopEvent& stop) {
    if (const LinkResult r = MayGoBack(); r < 0) {
        return r;
    }
    std::uint16_t pc = m_current.m_pc;
    const LinkResult r = m_target->StepBack(pc);
    return BackStop(r, pc, StopReason::kStep, StepKind::kInstruction, stop);
}

LinkResult CDebugEngine::StepBackLine(StopEvent& stop) {
    if (const LinkResult r = MayGoBack(); r < 0) {
        return r;
    }
    const CDebugInfo& info = m_source.Info();
    // Without a line here there is none to step back from, so one instruction is taken back, and
    // the stop says kInstruction.
    if (info.LineAt(m_current.m_pc) == nullptr) {
        return StepBack(stop);
    }
    std::uint16_t pc = m_current.m_pc;
    // The target gets only a function from address to number, so it can tell lines apart without
    // the debug information.
    const LinkResult r =
        m_target->StepBackLine([&info](std::uint16_t a) { return LineKey(info.LineAt(a)); }, pc);
    return BackStop(r, pc, StopReason::kStep, StepKind::kLineOver, stop);
}

LinkResult CDebugEngine::SaveMachine(const std::string& path) {
    if (const LinkResult r = MayGoBack(); r < 0) {
        // Saving hangs on the same capability as stepping back; only the code is changed to fit
        // this command, and kRunning passes through.
        return r == debug_code::kNoHistory ? debug_code::kNoMachineState : r;
    }
    return m_target->SaveMachine(path);
}

LinkResult CDebugEngine::LoadMachine(const std::string& path, StopEvent& stop) {
    if (const LinkResult r = MayGoBack(); r < 0) {
        return r == debug_code::kNoHistory ? debug_code::kNoMachineState : r;
    }
    std::uint16_t pc = m_current.m_pc;
    const LinkResult r = m_target->LoadMachine(path, pc);
    // Every negative result is a failure here, unlike in BackStop, and the present stop remains.
    if (r < 0) {
        return r;
    }
    if (m_stepper) {
        m_stepper->Cancel();
    }
    BeginStop(pc);
    stop = StopEvent{StopReason::kPause, pc, 1};
    return 1;
}

LinkResult CDebugEngine::ReverseContinue(StopEvent& stop) {
    if (const LinkResult r = MayGoBack(); r < 0) {
        return r;
    }
    std::uint16_t pc = m_current.m_pc;
    const LinkResult r = m_target->ReverseContinue(pc);
    return BackStop(r, pc, StopReason::kBreakpoint, StepKind::kInstruction, stop);
}

} // namespace zandrel
