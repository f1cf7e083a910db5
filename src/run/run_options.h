#pragma once

#include "run/run_case.h"

#include <string>

namespace zandrel {

/// zandrel-run's command line.
struct RunOptions {
    RunCase m_case;      ///< the one case, or the defaults of a suite's cases
    std::string m_suite; ///< a suite file instead of a program
    std::string m_junit;
    std::string m_tap;
    std::string m_lcov;
    std::string m_callgrind;
    int m_jobs = 0; ///< parallel cases of a suite; 0: one per core
    bool m_quiet = false;
    bool m_help = false;
    bool m_version = false;
};

/// Reads the arguments after the program name. Returns an empty text with options filled, or
/// the German message that says what is wrong.
std::string ParseRunOptions(int argc, const char* const* argv, RunOptions& options);

/// The text of --help.
const char* RunHelpText();

/// Checks and sets one case setting by its option name without the dashes ("board",
/// "controller", "baud", "until", "expect", "print", "max-cycles", "timeout", "uart-in",
/// "stimuli", "name", "program"). Returns an empty text, or the German message. Shared by the
/// command line and the suite file.
std::string SetCaseOption(RunCase& runCase, const std::string& key, const std::string& value);

/// True for the keys SetCaseOption takes.
bool IsCaseOption(const std::string& key);

} // namespace zandrel
