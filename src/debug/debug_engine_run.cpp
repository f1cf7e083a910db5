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

// LCALL takes three bytes and ACALL two, which decides where StepOver expects the return.
constexpr std::uint8_t kLcall = 0x12;

// ACALL is aaa1 0001: the low five bits of the opcode.
bool IsAcall(std::uint8_t opcode) {
    // The upper three bits belong to the target address, so eight opcodes match, from 11h to F1h:
    // 91h & 1Fh is 11h.
    return (opcode & 0x1F) == 0x11;
}

using monitor_bytes::PatchesOverlap;

} // namespace

// Only a call needs a run; any other instruction is one single step and has its stop at once. A
// positive result with an empty stop means that the program is under way and the stop will be
// reported later.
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
    // SP before the call is the limit for the stop. With SP at 07h the called routine runs at 09h
    // or more, so a recursion that comes past the next instruction deeper down does not end the
    // step.
    r = ReadStopSp(sp);
    if (r < 0) {
        return r;
    }
    // An LCALL at 8010h returns to 8013h, an ACALL there to 8012h.
    const std::uint16_t next = static_cast<std::uint16_t>(pc + (opcode == kLcall ? 3 : 2));
    return RunOrStep(pc, std::span<const std::uint16_t>(&next, 1), sp, StopReason::kStep,
                     StepKind::kOver, stop);
}

// Takes the two bytes on top of the stack as the return address. That holds only while the routine
// has nothing else pushed, hence the checks of the stack depth before the read and of the address
// after it.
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
    // With SP at 0Bh the low byte is at 0Ah and the high byte at 0Bh; 34h and 12h make 1234h.
    r = ReadData(MemorySpace::InternalData, static_cast<std::uint8_t>(sp - 1), bytes);
    if (r < 0) {
        return r;
    }
    const std::uint16_t ret = static_cast<std::uint16_t>(bytes[1] << 8 | bytes[0]);
    if (!return_address::IsInProgram(ret, ProgramOnBoard())) {
        return debug_code::kNoReturnAddress;
    }
    // RET takes two bytes off the stack, so the caller goes on with SP at 09h if it was 0Bh. An
    // inner call of a recursion that returns to the same address has a higher SP and is passed.
    r = RunOrStep(pc, std::span<const std::uint16_t>(&ret, 1), static_cast<std::uint8_t>(sp - 2),
                  StopReason::kStep, StepKind::kOut, stop);
    // RunUntil marks its runs as kOver, so the kind is put right once the run has begun. A run by
    // single steps carries its kind in FallbackRun.
    if (r > 0 && !stop && !IsStepping()) {
        m_runStep = StepKind::kOut;
    }
    return r;
}

// No stack limit: the first arrival counts, however deep the calls are.
DebugResult CDebugEngine::RunToAddress(std::uint16_t pc, std::uint16_t target,
                                       std::optional<StopEvent>& stop) {
    return RunOrStep(pc, std::span<const std::uint16_t>(&target, 1), std::nullopt,
                     StopReason::kTarget, StepKind::kOver, stop);
}

DebugResult CDebugEngine::RunToPlaces(std::uint16_t pc, std::span<const std::uint16_t> targets,
                                      StopReason reason, std::optional<StopEvent>& stop) {
    return RunOrStep(pc, targets, std::nullopt, reason, StepKind::kOver, stop);
}

// Tries temporary breakpoints first and steps only on kUnsafeTarget, which RunUntil returns before
// it plants anything. Other errors go back to the caller. The targets are copied into the run,
// because its steps go on after the caller's span has ended.
DebugResult CDebugEngine::RunOrStep(std::uint16_t pc, std::span<const std::uint16_t> targets,
                                    std::optional<std::uint8_t> maxSp, StopReason reason,
                                    StepKind kind, std::optional<StopEvent>& stop) {
    stop.reset();
    const LinkResult r = RunUntil(pc, targets, maxSp, reason);
    if (r != debug_code::kUnsafeTarget) {
        return r;
    }
    return StepUntil({{targets.begin(), targets.end()}, maxSp, reason, kind, pc, 0}, stop);
}

// The first slice runs within the call, so a near target gives its stop at once. A negative result
// comes only from the very first step.
DebugResult CDebugEngine::StepUntil(FallbackRun run, std::optional<StopEvent>& stop) {
    stop.reset();
    m_fallback = std::move(run);
    m_stepRun = StepRun::kFallback;
    LinkResult first = 1;
    stop = FallbackSlice(first);
    if (first < 0) {
        return first; // nothing has run
    }
    if (!stop) {
        m_running = true; // the next slices come from OnBreakReport
    }
    return 1;
}

// Takes up to kStepsPerSlice steps and leaves its position in m_fallback, so the next slice goes
// on from there. An empty result means go on, unless first is negative.
std::optional<StopEvent> CDebugEngine::FallbackSlice(LinkResult& first) {
    FallbackRun& run = m_fallback;
    const auto end = [&](StopEvent stop) {
        m_stepRun = StepRun::kNone;
        if (stop.m_reason == StopReason::kStep) {
            stop.m_step = run.m_kind;
        }
        return stop;
    };
    for (int n = 0; n < kStepsPerSlice; ++n) {
        // The count runs over all slices, so a target that is not reached still ends the run, with
        // the run's own reason and a note.
        if (run.m_steps == kMaxFallbackSteps) {
            StopEvent stop(run.m_reason, run.m_pc, 1);
            stop.m_note = "Ziel nach " + std::to_string(kMaxFallbackSteps) +
                          " Einzelschritten nicht erreicht: angehalten.";
            return end(stop);
        }
        StopEvent step;
        const LinkResult r = StepInstruction(run.m_pc, step);
        if (r < 0) {
            // If the first step fails, nothing has moved and the command itself fails. Later the
            // program is elsewhere, so the error comes as a stop at the last known address.
            if (run.m_steps == 0) {
                m_stepRun = StepRun::kNone;
                first = r;
                return std::nullopt;
            }
            return end(StopEvent(run.m_reason, run.m_pc, r));
        }
        ++run.m_steps;
        run.m_pc = step.m_pc;
        if (std::find(run.m_targets.begin(), run.m_targets.end(), run.m_pc) !=
            run.m_targets.end()) {
            std::uint8_t sp = 0;
            // SP is read only when there is a limit. If that read fails, the depth cannot be
            // judged and the run ends here with the error.
            const LinkResult read = run.m_maxSp ? ReadStopSp(sp) : 1;
            if (read < 0 || !run.m_maxSp || sp <= *run.m_maxSp) {
                return end(StopEvent(run.m_reason, run.m_pc, read));
            }
        }
        // Checked after the targets, so a breakpoint on a reached target does not change the run's
        // reason. At a target passed too deep in the stack it still stops.
        if (HasBreakpoint(run.m_pc) &&
            m_rules.Arrive(m_source.Info(), *this, run.m_pc, m_breakpointNotes)) {
            // Where the run would have stopped; where its conditions let it go on, the steps
            // go on.
            return end(StopEvent(StopReason::kBreakpoint, run.m_pc, 1));
        }
    }
    return std::nullopt;
}

std::optional<StopEvent> CDebugEngine::NextSlice() {
    // The steps' commands need a stopped program; whoever goes on says it runs again.
    m_running = false;
    if (m_stepRun == StepRun::kLine) {
        // Cleared before the line step goes on, because its next run may itself fall back to
        // single steps and set the mark anew.
        m_stepRun = StepRun::kNone;
        std::uint16_t pc = Pc();
        return LineStepOutcome(m_stepper->Continue(pc), pc);
    }
    LinkResult first = 1;
    std::optional<StopEvent> stop = FallbackSlice(first);
    if (!stop) {
        m_running = true;
        return std::nullopt;
    }
    // This run was only one part of a line step. Reaching its target hands control back to the
    // line step; an error or another reason ends both.
    if (m_stepper && m_stepper->Active()) {
        if (stop->m_reason == StopReason::kStep && stop->m_error >= 0) {
            return ResumeLineStep(*stop);
        }
        m_stepper->Cancel(); // a user breakpoint came first
    }
    return stop;
}

void CDebugEngine::DropSteps() {
    m_stepRun = StepRun::kNone;
    m_stepHits.clear();
    if (m_stepper) {
        m_stepper->Cancel();
    }
}

// Checks every target before it plants the first, so a refusal leaves no patch behind. On success
// the run's limit and reason are kept for the report that ends it.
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
        // The user's breakpoint already stops there, so nothing is planted, and it takes no
        // further slot.
        if (HasBreakpoint(t)) {
            wanted.push_back({t, false});
            continue;
        }
        if (CheckClearance(t) < 0) {
            return debug_code::kSlotOverlap;
        }
        // Built once for all targets, and not at all when each already has a breakpoint.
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
    // Only patches still to be planted count against the limit: two targets, one of them with a
    // breakpoint, need one slot.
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
        // Lifts those planted before this one, so a failure half way leaves none on purpose.
        if (r < 0) {
            LiftTemporaries();
            return r;
        }
        m_temporaries.push_back(w);
    }
    r = m_target->Continue(m_observer, pc);
    const bool mayRun = MayRun(r);
    // An error does not prove that the program stands still. If it may run, the engine goes on as
    // for a run, and the caller gets the error with m_running set.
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
        // The stops inside a line step are not reported one by one, so their data hits are
        // collected here for later.
        NoteStepHits(stop.m_dataHits);
    }
    return r;
}

// stoppedAt stays empty when the run is still under way. An error that came with the stop is
// returned as the result, so the line step does not take it for an arrival.
LinkResult CDebugEngine::RunTo(std::uint16_t pc, std::uint16_t target, std::uint8_t maxSp,
                               std::optional<std::uint16_t>& stoppedAt) {
    stoppedAt.reset();
    std::optional<StopEvent> stop;
    const LinkResult r = RunOrStep(pc, std::span<const std::uint16_t>(&target, 1), maxSp,
                                   StopReason::kStep, StepKind::kOver, stop);
    if (r > 0 && stop) {
        if (stop->m_error < 0) {
            return stop->m_error;
        }
        stoppedAt = stop->m_pc;
    }
    return r;
}

} // namespace zandrel
