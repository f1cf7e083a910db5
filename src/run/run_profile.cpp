/*
 * Formats a finished run's counts as lcov and callgrind text and gathers the texts of several
 * cases under one mutex.
 */
#include "run/run_profile.h"

#include "debug/debug_engine.h"
#include "debug/profile_report.h"

namespace zandrel {

void RunProfile::Take(const CSimProfile& profile, CDebugEngine& engine,
                      const std::string& caseName) {
    CSourceSession& source = engine.Source();
    const SourcePathOf pathOf = SourcePathsOf(source);
    // Both texts are built before the lock is taken, so threads wait for each other only while
    // appending.
    std::string lcov = LcovTrace(profile, source.Info(), pathOf, caseName);
    std::string callgrind = CallgrindProfile(profile, source.Info(), engine.Symbols(), pathOf);
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_lcov += lcov;
    m_callgrind.emplace_back(caseName, std::move(callgrind));
}

std::string RunProfile::Lcov() const {
    // The copy is made under the lock, so the caller's text is unaffected by later cases.
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_lcov;
}

std::vector<std::pair<std::string, std::string>> RunProfile::Callgrind() const {
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_callgrind;
}

} // namespace zandrel
