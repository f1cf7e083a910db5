#pragma once

#include "files/history_setting.h"
#include "mcs51/chip_type.h"

#include <cstddef>
#include <cstdint>

namespace zandrel {

/// The simulated board: the controllers and crystals of the virtual board, its memory map (code
/// RAM from 8000h, data RAM below), and how much the history of a session may keep.
struct SimOptions {
    ChipType m_chip = ChipType::k8051;
    /// 11.0592 MHz for the 8031/8051 and 8032/8052 boards, 12 MHz for the 80535.
    std::uint32_t m_crystalHz = 11059200;
    /// Bytes the snapshots of the history may take; the oldest go first. 64 MB keep more than
    /// ten million instructions of a typical program.
    std::size_t m_historyBytes = static_cast<std::size_t>(kDefaultHistoryMb) << 20;
    /// Machine cycles between two snapshots: a step back replays at most this many.
    std::uint64_t m_snapshotCycles = 1u << 16;
    bool m_recordHistory = true;
};

} // namespace zandrel
