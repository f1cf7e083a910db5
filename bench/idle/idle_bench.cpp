// CPU time of the real-time board while the line is quiet, against the same board that looks at
// the line every millisecond (--fixed-wake) as the peer, both running side by side. Three
// states: the monitor waiting for a command, a program started without debugging that waits in
// SJMP $, and a program that counts in a loop under the monitor (that one has to be emulated
// instruction by instruction; it shows the cost of real time itself). The goal is under 0.5 % of
// a core for the first two.
//
//   zandrel_idle_bench [--seconds N]     (default 20)
#include "board_process.h"

#include "link/target_link.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>

#include <unistd.h>

namespace zandrel {

namespace {

enum class State { kMonitorWaits, kProgramWaits, kProgramCounts };

struct Scenario {
    const char* name;
    State state;
    const char* hex; // the program at 8000h
};

constexpr Scenario kScenarios[] = {
    {"monitor waits", State::kMonitorWaits, nullptr},
    {"SJMP $, started plain", State::kProgramWaits, ":0280000080FE00\n:00000001FF\n"},
    // DJNZ R7,$ ; SJMP 8000h
    {"DJNZ loop, debugged", State::kProgramCounts, ":04800000DFFE80FC23\n:00000001FF\n"},
};

// User and system time of a process in clock ticks; -1 when it cannot be read.
long CpuTicks(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto close = text.rfind(')');
    if (close == std::string::npos) {
        return -1;
    }
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    long utime = 0, stime = 0;
    // Fields 3 to 13 come first; utime and stime are fields 14 and 15.
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14) {
            utime = std::atol(field.c_str());
        } else if (i == 15) {
            stime = std::atol(field.c_str());
        }
    }
    return utime + stime;
}

bool Prepare(CTargetLink& link, const Scenario& scenario, const std::string& hexPath) {
    if (link.OpenPort(1, 4) != 1 || link.Probe() != 1) {
        return false;
    }
    if (scenario.state == State::kMonitorWaits) {
        return true;
    }
    if (link.DownloadFile(hexPath, nullptr) != 1) {
        return false;
    }
    if (scenario.state == State::kProgramWaits) {
        return link.StartPlain(nullptr) == 1;
    }
    return link.Continue(nullptr, 0x8000) == 1;
}

bool RunScenario(const Scenario& scenario, int seconds) {
    const std::vector<std::string> common{
        "--type", "8051",      "--baud",
        "9600",   "--monitor", std::string(ZANDREL_BIN_DIR) + "/mon5196.hex"};
    std::vector<std::string> peerOptions = common;
    peerOptions.push_back("--fixed-wake");
    CBoardProcess quiet, peer;
    if (!quiet.Start(common) || !peer.Start(peerOptions)) {
        std::fprintf(stderr, "%s: zandrel-board did not start\n", scenario.name);
        return false;
    }
    std::string hexPath;
    if (scenario.hex) {
        char path[] = "/tmp/zandrel-idle-bench-XXXXXX";
        const int fd = mkstemp(path);
        if (fd < 0 || write(fd, scenario.hex, std::strlen(scenario.hex)) < 0) {
            return false;
        }
        close(fd);
        hexPath = path;
    }
    CTargetLink quietLink(quiet.Dir()), peerLink(peer.Dir());
    const bool ready =
        Prepare(quietLink, scenario, hexPath) && Prepare(peerLink, scenario, hexPath);
    if (!hexPath.empty()) {
        std::remove(hexPath.c_str());
    }
    if (!ready) {
        std::fprintf(stderr, "%s: the boards could not be set up\n", scenario.name);
        return false;
    }
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const long q0 = CpuTicks(quiet.Pid()), p0 = CpuTicks(peer.Pid());
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    const long q1 = CpuTicks(quiet.Pid()), p1 = CpuTicks(peer.Pid());
    if (q0 < 0 || p0 < 0 || q1 < 0 || p1 < 0) {
        std::fprintf(stderr, "%s: no CPU times in /proc\n", scenario.name);
        return false;
    }
    const double tick = static_cast<double>(sysconf(_SC_CLK_TCK));
    const double quietShare = 100.0 * (q1 - q0) / tick / seconds;
    const double peerShare = 100.0 * (p1 - p0) / tick / seconds;
    const bool goal = scenario.state == State::kProgramCounts || quietShare < 0.5;
    std::printf("%-22s board %6.2f %% of a core, peer (--fixed-wake) %6.2f %%, ratio %s%s\n",
                scenario.name, quietShare, peerShare,
                q1 > q0 ? std::to_string(peerShare / quietShare).substr(0, 5).c_str()
                        : "> tick resolution",
                goal ? "" : "  (goal missed)");
    return true;
}

} // namespace

} // namespace zandrel

using namespace zandrel;

int main(int argc, char** argv) {
    int seconds = 20;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--seconds") == 0 && i + 1 < argc) {
            seconds = std::atoi(argv[++i]);
        } else {
            std::fprintf(stderr, "Aufruf: %s [--seconds N]\n", argv[0]);
            return 2;
        }
    }
    if (seconds < 1) {
        std::fprintf(stderr, "--seconds braucht mindestens 1\n");
        return 2;
    }
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    std::printf("Real-time board at 9600 Bd, CPU time over %d s each, side by side with its peer; "
                "the goal is under 0.5 %% while nothing but waiting runs.\n",
                seconds);
    bool ok = true;
    for (const Scenario& s : kScenarios) {
        ok = RunScenario(s, seconds) && ok;
    }
    return ok ? 0 : 1;
}
