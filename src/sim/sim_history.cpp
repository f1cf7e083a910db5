/*
 * Keeps two queues, snapshots by rising cycle and inputs by rising index, from which an earlier
 * point can be replayed. Snapshot and Log append at the back, Trim drops from the front when the
 * budget is exceeded, and Truncate cuts the back when the past changes. Input indices stay valid
 * across trimming because m_inputBase counts the inputs dropped in front.
 */
#include "sim/sim_history.h"

#include "emu/emulator.h"

#include <algorithm>

namespace zandrel {

// An interval of 0 becomes 1; otherwise the next snapshot would be due at the very cycle of the
// last one.
CSimHistory::CSimHistory(std::size_t budgetBytes, std::uint64_t intervalCycles)
    : m_budget(budgetBytes), m_interval(std::max<std::uint64_t>(intervalCycles, 1)) {}

void CSimHistory::Restart(const CEmulator& emu, std::uint64_t resetCycle,
                          const CStimulusPlayer& stimuli) {
    m_snapshots.clear();
    m_snapshotBytes = 0;
    m_inputs.clear();
    m_inputBase = 0;
    m_head = emu.Cycles();
    Snapshot(emu, 0, resetCycle, stimuli);
}

void CSimHistory::SetBudget(std::size_t bytes) {
    m_budget = bytes;
    Trim();
}

std::size_t CSimHistory::BytesUsed() const {
    return m_snapshotBytes + m_inputs.size() * sizeof(SimInput) +
           m_snapshots.size() * sizeof(SimSnapshot);
}

std::uint64_t CSimHistory::Log(const SimInput& input) {
    m_inputs.push_back(input);
    return InputEnd() - 1;
}

const SimInput* CSimHistory::Input(std::uint64_t index) const {
    if (index < m_inputBase || index >= InputEnd()) {
        return nullptr;
    }
    return &m_inputs[static_cast<std::size_t>(index - m_inputBase)];
}

void CSimHistory::Snapshot(const CEmulator& emu, std::uint64_t inputIndex, std::uint64_t resetCycle,
                           const CStimulusPlayer& stimuli) {
    SimSnapshot s;
    s.m_cycle = emu.Cycles();
    s.m_inputIndex = inputIndex;
    s.m_resetCycle = resetCycle;
    emu.SaveState(s.m_state);
    s.m_state.shrink_to_fit();
    s.m_stimuli = stimuli;
    // A second snapshot at the same point (inputs came in between) replaces the first.
    if (!m_snapshots.empty() && m_snapshots.back().m_cycle == s.m_cycle) {
        m_snapshotBytes -= m_snapshots.back().m_state.size();
        m_snapshots.pop_back();
    }
    // The size has to be added before the move below empties s. m_snapshotBytes must equal the sum
    // of the state sizes, so each removal subtracts its own.
    m_snapshotBytes += s.m_state.size();
    m_snapshots.push_back(std::move(s));
    Trim();
}

std::uint64_t CSimHistory::NextSnapshotAt() const {
    return m_snapshots.empty() ? 0 : m_snapshots.back().m_cycle + m_interval;
}

const SimSnapshot* CSimHistory::Before(std::uint64_t cycle) const {
    // Needs the snapshots sorted by cycle. With snapshots at 0 and 65536, asking for 65536 gives
    // the one at 0, and asking for 0 gives nullptr.
    const auto it =
        std::lower_bound(m_snapshots.begin(), m_snapshots.end(), cycle,
                         [](const SimSnapshot& s, std::uint64_t c) { return s.m_cycle < c; });
    return it == m_snapshots.begin() ? nullptr : &*std::prev(it);
}

std::uint64_t CSimHistory::OldestCycle() const {
    return m_snapshots.empty() ? m_head : m_snapshots.front().m_cycle;
}

void CSimHistory::Truncate(std::uint64_t cycle, std::uint64_t inputIndex) {
    // The first snapshot stays even if it lies after cycle, so that a replay has a start.
    while (m_snapshots.size() > 1 && m_snapshots.back().m_cycle > cycle) {
        m_snapshotBytes -= m_snapshots.back().m_state.size();
        m_snapshots.pop_back();
    }
    while (InputEnd() > inputIndex && !m_inputs.empty()) {
        m_inputs.pop_back();
    }
    m_head = cycle;
}

void CSimHistory::Trim() {
    // Each round removes one snapshot and then its inputs: with m_inputBase 2 and the new front at
    // input 5, inputs 2 to 4 go.
    while (m_snapshots.size() > 1 && BytesUsed() > m_budget) {
        m_snapshotBytes -= m_snapshots.front().m_state.size();
        m_snapshots.pop_front();
        // Inputs before the oldest snapshot can never be replayed again.
        while (!m_inputs.empty() && m_inputBase < m_snapshots.front().m_inputIndex) {
            m_inputs.pop_front();
            ++m_inputBase;
        }
    }
}

} // namespace zandrel
