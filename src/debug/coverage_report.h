#pragma once

#include <string>

class CDebugInfo;
class CSimProfile;

/// Writes what a simulated run executed as an lcov tracefile: the C lines by the debug file's
/// line records, the assembly lines by the listing's, each counted by its first instruction,
/// and every function with its calls. Files are named relative to sourceDir (ends in '/', or
/// empty). Returns an empty text, or the German message when the file cannot be written.
std::string WriteLcov(const CSimProfile& profile, const CDebugInfo& info,
                      const std::string& sourceDir, const std::string& path);

/// Writes the profile in callgrind's format: per function and line the machine cycles and the
/// instructions, exclusive, and each call with its count and inclusive cycles. Interrupt
/// routines appear as functions of their own that nobody calls. Returns as WriteLcov.
std::string WriteCallgrind(const CSimProfile& profile, const CDebugInfo& info,
                           const std::string& sourceDir, const std::string& path);
