#include "s51_timed_run.h"

#include "s51_process.h"
#include "s51_transcript.h"

#include <chrono>
#include <cstdio>
#include <vector>

namespace zandrel {

bool S51TimedRun(const std::string& path, std::uint16_t end, double& seconds,
                 unsigned long long& cycles) {
    using Clock = std::chrono::steady_clock;
    const auto since = [](Clock::time_point start) {
        return std::chrono::duration<double>(Clock::now() - start).count();
    };
    char stop[16];
    std::snprintf(stop, sizeof stop, "0x%04x", end);
    const std::vector<std::string> idle = {"file \"" + path + "\""};
    const std::vector<std::string> work = {"file \"" + path + "\"", std::string("break ") + stop,
                                           "run", "state"};
    std::string output;
    Clock::time_point start = Clock::now();
    if (S51Process::Run("51", idle, {}, output) != 0) {
        return false;
    }
    const double overhead = since(start);
    start = Clock::now();
    if (S51Process::Run("51", work, {}, output) != 0) {
        return false;
    }
    seconds = since(start) - overhead;
    S51Transcript t(work, output);
    unsigned long long clocks = 0;
    if (!t.TotalClocks(3, clocks)) {
        return false;
    }
    cycles = clocks / 12;
    return true;
}

} // namespace zandrel
