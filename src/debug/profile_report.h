#pragma once

#include "debug/debug_info.h"
#include "sim/sim_profile.h"

#include <functional>
#include <string>

namespace zandrel {

class CSimTarget;
class CSourceSession;
class CSymbolTable;

/// The source path a debug file's file name stands for (where the session found it).
using SourcePathOf = std::function<std::string(const std::string& file)>;

/// The coverage of a run as an lcov tracefile: for every source file of the debug
/// information its functions (FN, FNDA: how often their entry ran) and lines (DA: how often the
/// line's code was entered, the most of its records), with the totals. Lines are C lines where
/// the debug file has them, else the assembly lines of the listing.
std::string LcovTrace(const CSimProfile& profile, const CDebugInfo& info,
                      const SourcePathOf& pathOf, const std::string& testName);

/// The profile of a run in callgrind's format: machine cycles and instructions of each
/// function by source line (exclusive), the calls with their inclusive cycles. Interrupt
/// routines are called from a function of their own, "(Interrupts)", so their cycles stay
/// apart from the code they interrupted. Code outside every function is named by the label
/// below it; code below every label is "(ohne Namen)".
std::string CallgrindProfile(const CSimProfile& profile, const CDebugInfo& info,
                             const CSymbolTable& symbols, const SourcePathOf& pathOf);

/// The absolute path of each source file where source found it, else the debug file's name.
SourcePathOf SourcePathsOf(CSourceSession& source);

/// Writes the counts of target so far with the lines of source and the names of symbols (a
/// session's): the lcov tracefile to lcovPath and the callgrind profile to callgrindPath, each
/// where not empty. Returns an empty text, or the German error naming the file not written.
std::string WriteProfileFiles(CSimTarget& target, CSourceSession& source,
                              const CSymbolTable& symbols, const std::string& lcovPath,
                              const std::string& callgrindPath, const std::string& testName);

/// Counts on target from now on (slower runs), or stops counting.
void SetProfiling(CSimTarget& target, bool on);
/// The counts of target so far.
const CSimProfile& ProfileOf(CSimTarget& target);

} // namespace zandrel
