// Going back: a snapshot and a replay of what followed it, to the instruction wanted.
#include "sim/simulator.h"

namespace zandrel {

namespace {

constexpr int kDrainSteps = 256; // the UART's host queue holds 1024 frames

} // namespace

void CSimulator::Replay(const SimSnapshot& from, std::uint64_t target,
                        const std::function<void(std::uint64_t, std::uint16_t, bool)>& visit) {
    Restore(from);
    bool watched = false;
    for (int n = 1;; ++n) {
        ApplyLoggedInputs();
        visit(m_emu.Cycles(), m_emu.Pc(), watched);
        if (m_emu.Cycles() >= target) {
            break;
        }
        PlayStimuli(false);
        if (m_emu.Step() < 0) {
            break; // A5h: the machine stands, as it stood the first time
        }
        watched = !m_emu.WatchHits().empty();
        if (n % kDrainSteps == 0) {
            DrainUart(false);
        }
    }
    DrainUart(false);
}

void CSimulator::Restore(const SimSnapshot& from) {
    m_emu.LoadState(from.m_state);
    m_inputCursor = from.m_inputIndex;
    m_resetCycle = from.m_resetCycle;
    m_stimuli = from.m_stimuli;
}

void CSimulator::GoTo(std::uint64_t cycle) {
    const SimSnapshot* from = m_history.Before(cycle + 1);
    if (from == nullptr) {
        return;
    }
    Restore(*from);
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
        PlayStimuli(false);
        until = std::min(until, std::max(m_stimuli.NextEventCycle(), now + 1));
        // Breakpoints only end a slice here: the loop goes on to the point wanted.
        if (m_emu.Run(until - now).reason == StopReason::kReservedOpcode) {
            break;
        }
        DrainUart(false);
    }
    DrainUart(false);
}

LinkResult CSimulator::StepBack() {
    if (IsRunning()) {
        return sim_code::kRunning;
    }
    JoinWorker();
    // The instruction before now began within a few cycles of it: the replay runs at full
    // speed to just before, steps from there to find where, and runs there again, instead of
    // stepping through the whole interval as a search that looks at every point must.
    constexpr std::uint64_t kNear = 16; // beyond the longest instruction and an interrupt's call
    const std::uint64_t now = m_emu.Cycles();
    const SimSnapshot* from = m_history.Before(now);
    if (from != nullptr && now - from->m_cycle > kNear) {
        GoTo(now - kNear);
        std::optional<std::uint64_t> last;
        while (m_emu.Cycles() < now) {
            last = m_emu.Cycles();
            PlayStimuli(false);
            if (m_emu.Step() < 0) {
                last.reset();
                break;
            }
            ApplyLoggedInputs();
        }
        DrainUart(false);
        if (last && m_emu.Cycles() == now) {
            GoTo(*last);
            m_lastStop = {SimStopReason::kStep, m_emu.Pc(), m_emu.Cycles()};
            m_runStartCycle = m_emu.Cycles();
            m_watchHits.clear();
            return 1;
        }
        GoTo(now); // not where expected (a sleeping machine): the general way from now
    }
    const LinkResult r = ReverseUntil([](std::uint16_t, bool) { return true; });
    m_watchHits.clear();
    return r;
}

LinkResult CSimulator::ReverseUntil(const std::function<bool(std::uint16_t, bool)>& stopAt) {
    if (IsRunning()) {
        return sim_code::kRunning;
    }
    JoinWorker();
    const std::uint64_t now = m_emu.Cycles();
    std::uint64_t end = now;
    for (;;) {
        const SimSnapshot* from = m_history.Before(end);
        if (from == nullptr) {
            GoTo(m_history.OldestCycle());
            m_lastStop = {SimStopReason::kHistoryStart, m_emu.Pc(), m_emu.Cycles()};
            m_runStartCycle = m_emu.Cycles();
            m_watchHits.clear();
            return sim_code::kHistoryStart;
        }
        std::optional<std::uint64_t> found;
        std::vector<WatchHit> hits;
        Replay(*from, end, [&](std::uint64_t cycle, std::uint16_t pc, bool watched) {
            // The point where the way back began is no point to go back to.
            if (cycle < now && stopAt(pc, watched)) {
                found = cycle;
                hits = watched ? m_emu.WatchHits() : std::vector<WatchHit>();
            }
        });
        if (found) {
            GoTo(*found);
            m_lastStop = {SimStopReason::kStep, m_emu.Pc(), m_emu.Cycles()};
            m_runStartCycle = m_emu.Cycles();
            m_watchHits = std::move(hits);
            return 1;
        }
        end = from->m_cycle;
    }
}

LinkResult CSimulator::ReverseContinue() {
    const LinkResult r = ReverseUntil(
        [this](std::uint16_t pc, bool watched) { return watched || m_emu.IsBreakpoint(pc); });
    if (r == 1) {
        m_lastStop.m_reason =
            m_watchHits.empty() ? SimStopReason::kBreakpoint : SimStopReason::kWatch;
    }
    return r;
}

LinkResult CSimulator::StepBackLine(const std::function<long(std::uint16_t pc)>& lineOf) {
    // As a line step over runs through calls, its mirror skips what ran deeper than the line:
    // called functions and interrupt routines have their return addresses above this SP.
    const long current = lineOf(m_emu.Pc());
    const std::uint8_t sp = m_emu.Sp();
    // The last instruction of the line before ...
    LinkResult r = ReverseUntil([&](std::uint16_t pc, bool) {
        const long line = lineOf(pc);
        return line >= 0 && line != current && m_emu.Sp() <= sp;
    });
    if (r != 1) {
        m_watchHits.clear();
        return r;
    }
    const long previous = lineOf(m_emu.Pc());
    const std::uint8_t lineSp = m_emu.Sp();
    // ... and the instruction before that line began, then forward onto its first one.
    r = ReverseUntil([&](std::uint16_t pc, bool) {
        const long line = lineOf(pc);
        return line >= 0 && line != previous && m_emu.Sp() <= lineSp;
    });
    m_watchHits.clear();
    if (r != 1 && r != sim_code::kHistoryStart) {
        return r;
    }
    while (lineOf(m_emu.Pc()) != previous || m_emu.Sp() > lineSp) {
        if (Execute(1, false).m_reason != SimStopReason::kStep) {
            break;
        }
    }
    m_lastStop = {SimStopReason::kStep, m_emu.Pc(), m_emu.Cycles()};
    m_runStartCycle = m_emu.Cycles();
    return 1;
}

} // namespace zandrel
