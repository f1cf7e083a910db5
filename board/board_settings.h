#pragma once

#include "emu/ram_fault.h"
#include "mcs51/chip_type.h"

#include <cstdint>
#include <string>
#include <vector>

namespace zandrel {

/// What the command line of zandrel-board asks for.
struct BoardSettings {
    ChipType chip = ChipType::k8051;
    /// Monitor baud rate: picks the default image and the crystal.
    int baud = 2400;
    bool baudGiven = false;
    /// Monitor image; empty: the image for chip and baud next to the program.
    std::string monitorPath;
    /// Directory and name of the link to the pseudo-terminal; an empty directory means the
    /// program's own directory.
    std::string linkDir;
    std::string linkName = "COM1";
    bool unthrottled = false;
    bool loopback = false;
    /// Looks at the line every millisecond, as the board once did, instead of sleeping until
    /// something is due (for comparing the two).
    bool fixedWake = false;
    /// Code RAM fitted from 8000h on, in bytes.
    std::uint32_t ramBytes = 32768;
    std::vector<RamFault> faults;

    /// Batch run: HEX file, start address, optional stop address, cycle limit.
    std::string batchPath;
    std::uint16_t start = 0x0000;
    bool stopGiven = false;
    std::uint16_t stop = 0;
    std::uint64_t cycleLimit = 100000000;

    /// Instruction trace: file and the most lines it gets.
    std::string tracePath;
    std::uint64_t traceLimit = 1000000;

    /// Stimulus file that drives the board's inputs; empty: none.
    std::string stimuliPath;

    bool batch() const { return !batchPath.empty(); }
};

} // namespace zandrel
