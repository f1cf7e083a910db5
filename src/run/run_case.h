#pragma once

#include "mcs51/chip_type.h"

#include <cstdint>
#include <string>
#include <vector>

namespace zandrel {

/// Where a case runs.
enum class BoardKind { kSimulator, kVirtual, kPort };

/// One run: a program, where it runs, when it ends and what is checked then.
struct RunCase {
    std::string m_name;    ///< the report's name; the program file's stem unless given
    std::string m_program; ///< the Intel HEX file
    BoardKind m_board = BoardKind::kSimulator;
    std::string m_port; ///< with kPort: COM1..COM4 or a device path
    ChipType m_chip = ChipType::k8051;
    int m_baud = 0;                   ///< 0: the board's default for the controller
    std::vector<std::string> m_until; ///< symbols, FILE:LINE or addresses; any one ends the run
    std::vector<std::string> m_expects;
    std::vector<std::string> m_prints;
    std::uint64_t m_maxCycles = 0; ///< 0: no cycle limit
    double m_timeoutSeconds = 30;  ///< wall-clock limit of the run
    std::string m_uartIn;          ///< a file whose bytes the program's UART receives
    std::string m_stimuli;         ///< a stimulus file for the simulator
};

/// The board's default rate for a controller: 2400 Bd, the 80535's 9600 Bd.
int DefaultBaud(ChipType chip);

} // namespace zandrel
