#pragma once

#include "mcs51/chip_type.h"

#include <nlohmann/json_fwd.hpp>

#include <string>
#include <vector>

namespace zandrel {

/// What a launch request asks for, checked.
struct LaunchArguments {
    std::string m_program;       // the HEX file, as given
    std::string m_port = "COM1"; // COM1..COM4 or a device path
    int m_baud = 0;              // 1200..115200; 0 until checked
    int m_baudIndex = 0;         // the link's index of m_baud, 1..7
    ChipType m_chip = ChipType::k8051;
    bool m_virtualBoard = false; // start zandrel-board for the session
    bool m_simulator = false;    // the simulator in the adapter, no board
    std::string m_uartIn;        // simulator: a file whose bytes go to the program's RXD
    std::string m_lcov;          // simulator: the lcov tracefile written at the session's end
    std::string m_callgrind;     // simulator: the callgrind profile written at the end
    bool m_coverage = false;     // simulator: count for writeCoverage (implied by the two)
    int m_historyMb = 0;         // simulator: the history's budget in MB, 0 the default
    bool m_stopOnEntry = false;
    bool m_download = true;
    bool m_noDebug = false;               // the client's "run without debugging"
    std::vector<std::string> m_boardArgs; // extra options for the virtual board
};

/// Reads and checks the arguments of a launch request. Returns an empty text with args filled,
/// or the German message that says what is wrong (args partly filled).
std::string CheckLaunchArguments(const nlohmann::json& arguments, LaunchArguments& args);

/// The launch attributes the adapter reads (the editor manifests describe exactly these).
const std::vector<std::string>& LaunchArgumentKeys();

} // namespace zandrel
