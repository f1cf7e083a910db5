#pragma once

#include "emu/stimulus_player.h"
#include "sim/sim_input.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

namespace zandrel {

class CEmulator;

/// One saved machine state, how far the input log had been applied to it, and where the
/// stimuli stood: a replay from here plays them again as they played the first time.
struct SimSnapshot {
    std::uint64_t m_cycle = 0;
    std::uint64_t m_inputIndex = 0;
    /// The cycle of the last reset before it: the machine's state does not hold it.
    std::uint64_t m_resetCycle = 0;
    std::vector<std::uint8_t> m_state;
    CStimulusPlayer m_stimuli;
};

/// The record of a session for going back: snapshots of the whole machine at intervals and the
/// log of every input in between. Any earlier point is a snapshot plus a replay of the
/// instructions and inputs after it; the emulator is deterministic, so the replay reaches the
/// same state bit for bit. When the snapshots outgrow the budget, the oldest go, with the
/// inputs only they needed.
class CSimHistory {
public:
    CSimHistory(std::size_t budgetBytes, std::uint64_t intervalCycles);

    /// Forgets everything and starts again with a snapshot of emu as it is now.
    void Restart(const CEmulator& emu, std::uint64_t resetCycle, const CStimulusPlayer& stimuli);
    /// Sets the budget for the snapshots in bytes (at least one snapshot is always kept).
    void SetBudget(std::size_t bytes);
    std::size_t Budget() const { return m_budget; }
    /// Bytes the snapshots and the input log take now.
    std::size_t BytesUsed() const;

    /// Appends an input; returns its index in the log.
    std::uint64_t Log(const SimInput& input);
    /// Index one past the last input logged.
    std::uint64_t InputEnd() const { return m_inputBase + m_inputs.size(); }
    /// The input of index, or nullptr when the log does not hold it (any more).
    const SimInput* Input(std::uint64_t index) const;

    /// Takes a snapshot of emu, which has applied the inputs up to inputIndex and was last
    /// reset at resetCycle, with the stimuli not yet applied at its cycle.
    void Snapshot(const CEmulator& emu, std::uint64_t inputIndex, std::uint64_t resetCycle,
                  const CStimulusPlayer& stimuli);
    /// Cycle from which the next snapshot is due.
    std::uint64_t NextSnapshotAt() const;
    /// The newest snapshot taken before cycle (strictly), or nullptr.
    const SimSnapshot* Before(std::uint64_t cycle) const;
    /// The oldest point still reachable.
    std::uint64_t OldestCycle() const;
    std::size_t SnapshotCount() const { return m_snapshots.size(); }

    /// A change in the past: forgets the snapshots after cycle and the inputs from inputIndex
    /// on, so that the future runs anew from here.
    void Truncate(std::uint64_t cycle, std::uint64_t inputIndex);

    /// The furthest point the session has run to.
    std::uint64_t Head() const { return m_head; }
    void SetHead(std::uint64_t cycle) { m_head = cycle; }

private:
    void Trim();

    std::size_t m_budget;
    std::uint64_t m_interval;
    std::deque<SimSnapshot> m_snapshots;
    std::size_t m_snapshotBytes = 0;
    std::deque<SimInput> m_inputs;
    std::uint64_t m_inputBase = 0;
    std::uint64_t m_head = 0;
};

} // namespace zandrel
