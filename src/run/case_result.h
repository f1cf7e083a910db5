#pragma once

#include "run/run_exit.h"

#include <cstdint>
#include <string>
#include <vector>

namespace zandrel {

/// What one case gave.
struct CaseResult {
    std::string m_name;
    RunExit m_verdict = RunExit::kError;
    std::string m_message;             ///< why it did not pass (German), empty when it passed
    std::string m_end;                 ///< how the run ended ("an _done", "zandrel_exit(0)")
    std::vector<std::string> m_prints; ///< "expr = value" of --print, in order
    std::vector<std::string> m_checks; ///< each expectation with its outcome
    std::string m_output;              ///< what the program sent through its UART
    std::uint64_t m_cycles = 0;        ///< machine cycles run (0 where unknown)
    double m_seconds = 0;              ///< wall-clock time of the run
};

} // namespace zandrel
