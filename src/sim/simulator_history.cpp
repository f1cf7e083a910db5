// Going back: a snapshot and a replay of what followed it, to the instruction wanted.
#include "sim/simulator.h"

namespace zandrel {

namespace {

constexpr int kDrainSteps = 256; // the UART's host queue holds 1024 frames

} // namespace

void CSimulator::Replay(const SimSnapshot& from, std::uint64_t target,
                        const std::function<void(std::uint64_t, std::uint16_t)>& visit) {
    m_emu.LoadState(from.m_state);
    m_inputCursor = from.m_inputIndex;
    for (int n = 1;; ++n) {
        ApplyLoggedInputs();
        if (m_emu.Cycles() >= target) {
            break;
        }
        visit(m_emu.Cycles(), m_emu.Pc());
        if (m_emu.Step() < 0) {
            break; // A5h: the machine stands, as it stood the first time
        }
        if (n % kDrainSteps == 0) {
            DrainUart(false);
        }
    }
    DrainUart(false);
}

void CSimulator::GoTo(std::uint64_t cycle) {
    const SimSnapshot* from = m_history.Before(cycle + 1);
    if (from == nullptr) {
        return;
    }
    m_emu.LoadState(from->m_state);
    m_inputCursor = from->m_inputIndex;
    for (;;) {
        ApplyLoggedInputs();
        const std::uint64_t now = m_emu.Cycles();
        if (now >= cycle) {
            break;
        }
        std::uint64_t until = cycle;
        if (const SimInput* next = m_history.Input(m_inputCursor)) {
            until = std::min(until, std::max(next->m_cycle, now + 1));
        }
        // Breakpoints only end a slice here: the loop goes on to the point wanted.
        if (m_emu.Run(until - now).reason == StopReason::kReservedOpcode) {
            break;
        }
        DrainUart(false);
    }
    DrainUart(false);
}

LinkResult CSimulator::StepBack() {
    return ReverseUntil([](std::uint16_t) { return true; });
}

LinkResult CSimulator::ReverseUntil(const std::function<bool(std::uint16_t pc)>& stopAt) {
    if (IsRunning()) {
        return sim_code::kRunning;
    }
    JoinWorker();
    std::uint64_t end = m_emu.Cycles();
    for (;;) {
        const SimSnapshot* from = m_history.Before(end);
        if (from == nullptr) {
            GoTo(m_history.OldestCycle());
            m_lastStop = {SimStopReason::kHistoryStart, m_emu.Pc(), m_emu.Cycles()};
            return sim_code::kHistoryStart;
        }
        std::optional<std::uint64_t> found;
        Replay(*from, end, [&](std::uint64_t cycle, std::uint16_t pc) {
            if (stopAt(pc)) {
                found = cycle;
            }
        });
        if (found) {
            GoTo(*found);
            m_lastStop = {SimStopReason::kStep, m_emu.Pc(), m_emu.Cycles()};
            return 1;
        }
        end = from->m_cycle;
    }
}

LinkResult CSimulator::ReverseContinue() {
    const LinkResult r = ReverseUntil([this](std::uint16_t pc) { return m_emu.IsBreakpoint(pc); });
    if (r == 1) {
        m_lastStop.m_reason = SimStopReason::kBreakpoint;
    }
    return r;
}

LinkResult CSimulator::StepBackLine(const std::function<long(std::uint16_t pc)>& lineOf) {
    const long current = lineOf(m_emu.Pc());
    // The last instruction of the line before ...
    LinkResult r = ReverseUntil([&](std::uint16_t pc) {
        const long line = lineOf(pc);
        return line >= 0 && line != current;
    });
    if (r != 1) {
        return r;
    }
    const long previous = lineOf(m_emu.Pc());
    // ... and the instruction before that line began, then forward onto its first one.
    r = ReverseUntil([&](std::uint16_t pc) {
        const long line = lineOf(pc);
        return line >= 0 && line != previous;
    });
    if (r != 1 && r != sim_code::kHistoryStart) {
        return r;
    }
    while (lineOf(m_emu.Pc()) != previous) {
        if (Execute(1, false).m_reason != SimStopReason::kStep) {
            break;
        }
    }
    m_lastStop = {SimStopReason::kStep, m_emu.Pc(), m_emu.Cycles()};
    return 1;
}

} // namespace zandrel
