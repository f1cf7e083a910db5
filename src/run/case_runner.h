#pragma once

#include "run/case_result.h"
#include "run/run_case.h"

#include <string>

namespace zandrel {

class RunProfile;

/// Runs one case on its board through the debug engine: opens the board, downloads the
/// program, runs it to an end (a place, zandrel_exit, the program stopping itself, or a
/// limit), then prints and checks the expressions at the stop.
class CCaseRunner {
public:
    /// programDir holds zandrel-board and the COMn links.
    explicit CCaseRunner(std::string programDir) : m_programDir(std::move(programDir)) {}

    /// With profile, the simulator counts the run and profile takes the counts.
    CaseResult Run(const RunCase& runCase, RunProfile* profile = nullptr) const;

private:
    std::string m_programDir;
};

/// The report's name of a case: its own, else the program file's name without its extension.
std::string CaseName(const RunCase& runCase);

} // namespace zandrel
