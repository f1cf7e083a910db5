#pragma once

#include "run/case_result.h"

#include <string>
#include <vector>

namespace zandrel {

/// The exit code of a set of cases: the highest of theirs, 0 for none.
RunExit OverallExit(const std::vector<CaseResult>& results);

/// One German line per case: "OK", "FEHLER", "FEHLER (Lauf)", "ZEIT" or "KEINE ANTWORT", the
/// name, and what ended it or why it failed.
std::string CaseLine(const CaseResult& result);

/// The cases as JUnit XML (testsuites / testsuite / testcase with failure, error and
/// system-out), suite the name of the testsuite, timestamp in ISO 8601.
std::string JUnitXml(const std::vector<CaseResult>& results, const std::string& suite,
                     const std::string& timestamp, const std::string& hostname);

/// The cases as TAP version 13, with a YAML block for each case that did not pass.
std::string TapText(const std::vector<CaseResult>& results);

} // namespace zandrel
