// Running to a place: step over, step out, run to cursor and the line steps' runs through a
// call, each with temporary breakpoints where their patch changes nothing, else by single
// steps.
#include "debug/debug_engine.h"

#include "debug/debug_result.h"
#include "debug/patch_safety.h"
#include "debug/return_address.h"
#include "link/monitor_bytes.h"

#include <algorithm>

namespace zandrel {

namespace {

constexpr std::uint8_t kLcall = 0x12;

// ACALL is aaa1 0001: the low five bits of the opcode.
bool IsAcall(std::uint8_t opcode) {
    return (opcode & 0x1F) == 0x11;
}

using monitor_bytes::PatchesOverlap;

} // namespace

DebugResult CDebugEngine::StepOver(std::uint16_t pc, std::optional<StopEvent>& stop) {
    stop.reset();
    if (m_running) {
        return debug_code::kRunning;
    }
    std::uint8_t opcode = 0;
    LinkResult r = ReadCode(pc, std::span<std::uint8_t>(&opcode, 1));
    if (r < 0) {
        return r;
    }
    if (opcode != kLcall && !IsAcall(opcode)) {
        StopEvent event;
        r = StepInstruction(pc, event);
        if (r > 0) {
            stop = event;
        }
        return r;
    }
    std::uint8_t sp = 0;
    r = ReadStopSp(sp);
    if (r < 0) {
        return r;
    }
    const std::uint16_t next = static_cast<std::uint16_t>(pc + (opcode == kLcall ? 3 : 2));
    return RunOrStep(pc, next, sp, StopReason::kStep, StepKind::kOver, stop);
}

DebugResult CDebugEngine::StepOut(std::uint16_t pc, std::optional<StopEvent>& stop) {
    stop.reset();
    if (m_running) {
        return debug_code::kRunning;
    }
    std::uint8_t sp = 0;
    LinkResult r = ReadStopSp(sp);
    if (r < 0) {
        return r;
    }
    if (!return_address::StackHoldsOne(sp)) {
        return debug_code::kNoReturnAddress;
    }
    // LCALL, ACALL and interrupts push the low byte first: SP points at the high byte.
    std::uint8_t bytes[2] = {};
    r = ReadData(MemorySpace::InternalData, static_cast<std::uint8_t>(sp - 1), bytes);
    if (r < 0) {
        return r;
    }
    const std::uint16_t ret = static_cast<std::uint16_t>(bytes[1] << 8 | bytes[0]);
    if (!return_address::IsInProgram(ret, ProgramOnBoard())) {
        return debug_code::kNoReturnAddress;
    }
    r = RunOrStep(pc, ret, static_cast<std::uint8_t>(sp - 2), StopReason::kStep, StepKind::kOut,
                  stop);
    if (r > 0 && !stop) {
        m_runStep = StepKind::kOut;
    }
    return r;
}

DebugResult CDebugEngine::RunToAddress(std::uint16_t pc, std::uint16_t target,
                                       std::optional<StopEvent>& stop) {
    return RunOrStep(pc, target, std::nullopt, StopReason::kTarget, StepKind::kOver, stop);
}

DebugResult CDebugEngine::RunOrStep(std::uint16_t pc, std::uint16_t target,
                                    std::optional<std::uint8_t> maxSp, StopReason reason,
                                    StepKind kind, std::optional<StopEvent>& stop) {
    stop.reset();
    const LinkResult r = RunUntil(pc, std::span<const std::uint16_t>(&target, 1), maxSp, reason);
    if (r != debug_code::kUnsafeTarget) {
        return r;
    }
    StopEvent event;
    if (const LinkResult s = StepUntil(pc, target, maxSp, reason, event); s < 0) {
        return s;
    }
    if (event.m_reason == StopReason::kStep) {
        event.m_step = kind;
    }
    stop = event;
    return 1;
}

DebugResult CDebugEngine::StepUntil(std::uint16_t pc, std::uint16_t target,
                                    std::optional<std::uint8_t> maxSp, StopReason reason,
                                    StopEvent& stop) {
    for (int i = 0; i < kMaxFallbackSteps; ++i) {
        StopEvent step;
        const LinkResult r = StepInstruction(pc, step);
        if (r < 0) {
            if (i == 0) {
                return r; // nothing has run
            }
            stop = StopEvent(reason, pc, r);
            return 1;
        }
        pc = step.m_pc;
        if (pc == target) {
            std::uint8_t sp = 0;
            const LinkResult read = maxSp ? ReadStopSp(sp) : 1;
            if (read < 0 || !maxSp || sp <= *maxSp) {
                stop = StopEvent(reason, pc, read);
                return 1;
            }
        }
        if (HasBreakpoint(pc)) {
            stop = StopEvent(StopReason::kBreakpoint, pc, 1); // where the run would have stopped
            return 1;
        }
    }
    stop = StopEvent(reason, pc, 1);
    stop.m_note = "Ziel nach " + std::to_string(kMaxFallbackSteps) +
                  " Einzelschritten nicht erreicht: angehalten.";
    return 1;
}

DebugResult CDebugEngine::RunUntil(std::uint16_t pc, std::span<const std::uint16_t> targets,
                                   std::optional<std::uint8_t> maxSp, StopReason reason) {
    if (m_running) {
        return debug_code::kRunning;
    }
    LinkResult r = CheckBoardAtStop();
    if (r < 0) {
        return r;
    }
    m_monitorPc.reset();
    r = LiftTemporaries(); // left over from a stop whose lifting failed
    if (r < 0) {
        return r;
    }
    std::vector<Temporary> wanted;
    std::optional<CPatchSafety> safety;
    for (const std::uint16_t t : targets) {
        if (std::any_of(wanted.begin(), wanted.end(),
                        [t](const Temporary& w) { return w.m_address == t; })) {
            continue;
        }
        if (HasBreakpoint(t)) {
            wanted.push_back({t, false});
            continue;
        }
        if (CheckClearance(t) < 0) {
            return debug_code::kSlotOverlap;
        }
        if (!safety) {
            safety.emplace(PatchSafety());
        }
        if (!safety->Check(t).empty()) {
            return debug_code::kUnsafeTarget; // its patch would cover code the program enters
        }
        for (const Temporary& w : wanted) {
            if (!Capabilities().m_unlimitedBreakpoints && PatchesOverlap(w.m_address, t)) {
                return debug_code::kSlotOverlap;
            }
        }
        wanted.push_back({t, true});
    }
    const auto toPlant =
        std::count_if(wanted.begin(), wanted.end(), [](const Temporary& w) { return w.m_planted; });
    if (!Capabilities().m_unlimitedBreakpoints &&
        m_target->BreakpointTable().Count() + toPlant > CBreakpointTable::kMaxBreakpoints) {
        return debug_code::kNoFreeSlot;
    }
    for (const Temporary& w : wanted) {
        if (!w.m_planted) {
            m_temporaries.push_back(w);
            continue;
        }
        r = m_repair.Plant(w.m_address, ProgramOnBoard());
        if (r < 0) {
            LiftTemporaries();
            return r;
        }
        m_temporaries.push_back(w);
    }
    r = m_target->Continue(m_observer, pc);
    const bool mayRun = MayRun(r);
    if (r < 0) {
        m_repair.Recheck(r, pc, ProgramOnBoard(), mayRun);
        if (!mayRun) {
            LiftTemporaries();
            return r;
        }
        // The temporaries stay: a running program hears nothing but the stop byte, and its
        // report or the pause lifts them.
    }
    m_maxSp = maxSp;
    m_targetReason = reason;
    m_runStep = StepKind::kOver;
    m_running = true;
    return mayRun ? r : 1;
}

LinkResult CDebugEngine::Step(std::uint16_t pc, std::uint16_t& newPc) {
    StopEvent stop;
    const LinkResult r = StepInstruction(pc, stop);
    if (r > 0) {
        newPc = stop.m_pc;
    }
    return r;
}

LinkResult CDebugEngine::RunTo(std::uint16_t pc, std::uint16_t target, std::uint8_t maxSp,
                               std::optional<std::uint16_t>& stoppedAt) {
    stoppedAt.reset();
    std::optional<StopEvent> stop;
    const LinkResult r = RunOrStep(pc, target, maxSp, StopReason::kStep, StepKind::kOver, stop);
    if (r > 0 && stop) {
        if (stop->m_error < 0) {
            return stop->m_error;
        }
        stoppedAt = stop->m_pc;
    }
    return r;
}

} // namespace zandrel
