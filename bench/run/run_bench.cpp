// zandrel-run on the simulator against s51's command line, each a whole process doing the same
// work: the same test program from reset to its end (zandrel_exit), five times each, medians
// compared. Then a suite of a hundred cases of it with a job per core.
#include "s51_process.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace zandrel {

namespace {

using Clock = std::chrono::steady_clock;

// Takes its argument by value, so sorting leaves the caller's samples in order. It needs at least
// one value; five samples give index 2, and an even count gives the upper of the two middle ones.
double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Runs through the shell, so redirections work and the shell's own start counts in the time. A
// non-zero status ends the whole benchmark, so no failed run enters a median.
double TimeCommand(const std::string& command) {
    const auto start = Clock::now();
    const int status = std::system(command.c_str());
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    if (status != 0) {
        std::fprintf(stderr, "failed (%d): %s\n", status, command.c_str());
        std::exit(1);
    }
    return seconds;
}

// The address of zandrel_exit from the map beside the program.
std::string ExitAddress(const std::string& map) {
    std::ifstream in(map);
    for (std::string line; std::getline(in, line);) {
        const std::size_t at = line.find("_zandrel_exit");
        // Only a line starting with "C:" counts: "C:   00001234  _zandrel_exit" skips the blanks
        // after column 2 and yields "0x00001234". A missing map or symbol ends in the empty
        // string.
        if (at != std::string::npos && line.find("C:") == 0) {
            return "0x" + line.substr(line.find_first_not_of(" ", 2), 8);
        }
    }
    return {};
}

} // namespace

} // namespace zandrel

using namespace zandrel;

int main() {
    const std::string dir = ZANDREL_BENCH_DIR;
    const std::string ours = std::string(ZANDREL_RUN_PATH) + " " + dir +
                             "/at8000/selftest.ihx --expect 'failures == 0' -q >/dev/null";
    const std::string stop = ExitAddress(dir + "/at0000/selftest.map");
    if (stop.empty()) {
        std::fprintf(stderr, "no _zandrel_exit in %s/at0000/selftest.map\n", dir.c_str());
        return 1;
    }
    // The temporary stream closes at the end of this statement, so the script is complete on disk
    // before s51 reads it as standard input.
    std::ofstream(dir + "/s51.cmd") << "break " << stop << "\nrun\nquit\n";
    const std::string theirs = S51Process::Program() + " -t 8052 -S out=/dev/null " + dir +
                               "/at0000/selftest.ihx <" + dir + "/s51.cmd >/dev/null 2>&1";
    std::vector<double> a;
    std::vector<double> b;
    // These two times are dropped, which keeps first-run costs such as cold file caches out of the
    // samples.
    TimeCommand(ours);
    TimeCommand(theirs);
    // Alternating the two spreads a change in machine load over both.
    for (int i = 0; i < 5; ++i) {
        a.push_back(TimeCommand(ours));
        b.push_back(TimeCommand(theirs));
    }
    std::printf("one program, whole process, median of 5:\n");
    std::printf("  zandrel-run (simulator) %8.3f s\n  s51                     %8.3f s\n",
                Median(a), Median(b));
    std::printf("  ratio s51 / zandrel-run %8.2f\n", Median(b) / Median(a));

    std::ofstream suite(dir + "/suite.txt");
    for (int i = 0; i < 100; ++i) {
        suite << "[fall" << i << "]\nprogram = " << dir << "/at8000/selftest.ihx\n"
              << "expect = failures == 0\n";
    }
    // Closing flushes the buffered text; the child process could otherwise read a truncated suite.
    suite.close();
    // hardware_concurrency() may return 0. The count is only printed, not passed to the command.
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    const double whole =
        TimeCommand(std::string(ZANDREL_RUN_PATH) + " --suite " + dir + "/suite.txt -q");
    // Seconds * 1000 / 100 programs: 2.5 s gives 25 ms each.
    std::printf("a suite of 100 programs on %u cores: %.3f s, %.1f ms per program\n", cores,
                whole, whole * 10);
    std::printf("  100 s51 runs one after the other would take about %.3f s\n", Median(b) * 100);
    return 0;
}
