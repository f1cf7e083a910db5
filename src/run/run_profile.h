#pragma once

#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace zandrel {

class CDebugEngine;
class CSimProfile;

/// The coverage and profiles of the cases that ran on the simulator, for --lcov and
/// --callgrind; cases of a suite hand theirs in from several threads.
class RunProfile {
public:
    /// Takes a run's counts with the names and lines of its session.
    void Take(const CSimProfile& profile, CDebugEngine& engine, const std::string& caseName);

    /// Every case's records, one tracefile (lcov joins tests by their TN line).
    std::string Lcov() const;
    /// The case name and callgrind profile of each case.
    std::vector<std::pair<std::string, std::string>> Callgrind() const;

private:
    mutable std::mutex m_mutex;
    std::string m_lcov;
    std::vector<std::pair<std::string, std::string>> m_callgrind;
};

} // namespace zandrel
