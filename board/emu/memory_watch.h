#pragma once

#include <cstdint>

namespace zandrel {

/// The memory a watch looks at. Internal RAM is what indirect addressing (and direct addresses
/// below 80h, the register banks and the stack) reaches; kSfr are the direct addresses 80h-FFh;
/// kXdata is MOVX; kCode is MOVC (instruction fetches are not watched).
enum class WatchSpace : std::uint8_t { kIram = 0, kSfr = 1, kXdata = 2, kCode = 3 };

/// What a watch reacts to; kReadWrite is both.
enum class WatchAccess : std::uint8_t { kRead = 1, kWrite = 2, kReadWrite = 3 };

/// A range of addresses in one memory, watched for reads, writes or both. SFR addresses are
/// 80h-FFh; a bit is watched through the byte that holds it.
struct MemoryWatch {
    WatchSpace space = WatchSpace::kIram;
    std::uint16_t first = 0;
    std::uint16_t last = 0;
    WatchAccess access = WatchAccess::kReadWrite;
};

/// One access to a watched address: what an instruction (or an interrupt's call, pc then being
/// the return address it pushes) read or wrote there. For a read, value and old are the byte
/// read; for a write, value is the byte written and old the one it replaced.
struct WatchHit {
    WatchSpace space = WatchSpace::kIram;
    std::uint16_t address = 0;
    WatchAccess access = WatchAccess::kRead;
    std::uint8_t value = 0;
    std::uint8_t old = 0;
    std::uint16_t pc = 0;
};

} // namespace zandrel
