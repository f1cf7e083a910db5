// zandrel-run: runs 8051 programs headless on the simulator, the virtual board or a real
// board, checks expressions at the end and reports like a test tool.
#include "files/program_dir.h"
#include "run/case_runner.h"
#include "run/run_options.h"
#include "run/run_profile.h"
#include "run/run_report.h"
#include "run/suite_file.h"
#include "zandrel_version.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <mutex>
#include <thread>

#include <csignal>
#include <unistd.h>

namespace zandrel {

namespace {

// Closing comes before the test, so buffered text that fails on the final flush counts as a
// failure, as does a path that cannot be opened.
bool WriteFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    return static_cast<bool>(out);
}

// Gives UTC without a zone suffix; the 19 characters and their terminator fit the buffer.
std::string Timestamp() {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    ::gmtime_r(&now, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &utc);
    return text;
}

std::string Hostname() {
    char name[256] = {};
    // The last byte is withheld from gethostname and stays zero, so a name cut to fit is still
    // terminated. A failed call or an empty name becomes localhost.
    if (::gethostname(name, sizeof name - 1) != 0 || name[0] == '\0') {
        return "localhost";
    }
    return name;
}

int Fail(const std::string& message) {
    std::fprintf(stderr, "zandrel-run: %s\n", message.c_str());
    return static_cast<int>(RunExit::kError);
}

} // namespace

} // namespace zandrel

using namespace zandrel;

int main(int argc, char** argv) {
    // Without this, writing to a pipe or socket whose other end has closed would end the process
    // by signal; now the write returns an error instead.
    std::signal(SIGPIPE, SIG_IGN);
    RunOptions options;
    if (std::string error = ParseRunOptions(argc - 1, argv + 1, options); !error.empty()) {
        return Fail(error);
    }
    if (options.m_help) {
        std::fputs(RunHelpText(), stdout);
        return 0;
    }
    if (options.m_version) {
        std::printf("zandrel-run %s\n", kZandrelVersion);
        return 0;
    }

    std::vector<RunCase> cases;
    std::string suiteName;
    if (!options.m_suite.empty()) {
        if (std::string error = ReadSuiteFile(options.m_suite, options.m_case, cases);
            !error.empty()) {
            return Fail(error);
        }
        // The suite is named like a case without a name of its own, so "tests/uart.suite" reports
        // as "uart" and --name plays no part here.
        RunCase named;
        named.m_program = options.m_suite;
        suiteName = CaseName(named);
    } else {
        cases.push_back(options.m_case);
        suiteName = CaseName(options.m_case);
    }

    const bool profiling = !options.m_lcov.empty() || !options.m_callgrind.empty();
    for (const RunCase& c : cases) {
        // A suite's case can choose its own board, so every case is looked at, and before the
        // first one starts.
        if (profiling && c.m_board != BoardKind::kSimulator) {
            return Fail("--lcov und --callgrind zählen im Simulator (--board simulator)");
        }
    }
    RunProfile profile;
    const CCaseRunner runner(ProgramDir());
    // Sized before the threads start and not resized later: each worker writes only the slot of
    // its own index, without a lock, and the reports keep the order of the cases however the runs
    // finish.
    std::vector<CaseResult> results(cases.size());
    std::mutex printMutex;
    const bool single = cases.size() == 1;
    // The lock covers a whole case, so lines of cases that finish together do not mix.
    auto report = [&](const CaseResult& result) {
        const std::lock_guard<std::mutex> lock(printMutex);
        if (single) {
            // One program: its own output first, as a simulator's command line shows it.
            std::fwrite(result.m_output.data(), 1, result.m_output.size(), stdout);
            if (!result.m_output.empty() && result.m_output.back() != '\n') {
                std::fputc('\n', stdout);
            }
            for (const std::string& line : result.m_prints) {
                std::printf("%s\n", line.c_str());
            }
        }
        if (!options.m_quiet) {
            std::printf("%s\n", CaseLine(result).c_str());
        }
        std::fflush(stdout);
    };

    // hardware_concurrency may return 0, hence the floor of 1. The number of cases then caps the
    // result: 8 cores and 3 cases give 3 jobs.
    unsigned jobs = options.m_jobs > 0 ? static_cast<unsigned>(options.m_jobs)
                                       : std::max(1u, std::thread::hardware_concurrency());
    jobs = std::min<unsigned>(jobs, static_cast<unsigned>(cases.size()));
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        // fetch_add hands out each index once, so no case runs twice; a worker stops at its first
        // index past the end.
        for (std::size_t i; (i = next.fetch_add(1)) < cases.size();) {
            results[i] = runner.Run(cases[i], profiling ? &profile : nullptr);
            report(results[i]);
        }
    };
    std::vector<std::thread> workers;
    // Counts from 1 because the main thread is a worker too: 3 jobs start 2 threads.
    for (unsigned i = 1; i < jobs; ++i) {
        workers.emplace_back(work);
    }
    work();
    // The results and the profile are complete only after the joins, so everything below must stay
    // behind them.
    for (std::thread& worker : workers) {
        worker.join();
    }

    // A report that cannot be written ends the program with code 2 whatever the cases gave, and
    // the files after it are not written.
    if (!options.m_junit.empty() &&
        !WriteFile(options.m_junit, JUnitXml(results, suiteName, Timestamp(), Hostname()))) {
        return Fail("Datei kann nicht geschrieben werden: " + options.m_junit);
    }
    if (!options.m_tap.empty() && !WriteFile(options.m_tap, TapText(results))) {
        return Fail("Datei kann nicht geschrieben werden: " + options.m_tap);
    }
    if (!options.m_lcov.empty() && !WriteFile(options.m_lcov, profile.Lcov())) {
        return Fail("Datei kann nicht geschrieben werden: " + options.m_lcov);
    }
    if (!options.m_callgrind.empty()) {
        // One case: the file; a suite: a file per case, its name after the file's.
        for (const auto& [name, text] : profile.Callgrind()) {
            // With --callgrind out.cg, a single case writes out.cg, while a suite's case "blink"
            // writes out.cg.blink.
            const std::string path =
                single ? options.m_callgrind : options.m_callgrind + "." + name;
            if (!WriteFile(path, text)) {
                return Fail("Datei kann nicht geschrieben werden: " + path);
            }
        }
    }
    return static_cast<int>(OverallExit(results));
}
