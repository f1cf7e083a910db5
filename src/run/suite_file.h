#pragma once

#include "run/run_case.h"

#include <string>
#include <vector>

namespace zandrel {

/// Reads a suite: "key = value" lines with the command line's case options as keys; the lines
/// before the first "[name]" header set every case's defaults (over those of base), each
/// header starts a case. Lines starting with '#' or ';' are comments. Paths (program, uart-in,
/// stimuli) are taken relative to the suite file's folder. Returns an empty text with cases
/// filled, or the German message naming the file and the line.
std::string ReadSuiteFile(const std::string& path, const RunCase& base,
                          std::vector<RunCase>& cases);

/// The same on text already read; dir is the folder paths are relative to.
std::string ParseSuiteText(const std::string& text, const std::string& name, const std::string& dir,
                           const RunCase& base, std::vector<RunCase>& cases);

} // namespace zandrel
