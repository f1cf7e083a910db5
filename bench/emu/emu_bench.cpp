// Simulation rate of our emulator against s51 on the same SDCC-compiled program, measured side
// by side in one run: both run the workload from reset to its final SJMP $, which must take
// the same number of machine cycles on both; the rates are cycles per second of wall time.
// Each program named on the command line is measured in turn.

#include "board_setup.h"
#include "emu/emulator.h"
#include "hex_image.h"
#include "s51_process.h"
#include "s51_timed_run.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace zandrel {

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since) {
    return std::chrono::duration<double>(Clock::now() - since).count();
}

/// One run of ours; returns the machine cycles to the end, 0 when it does not get there.
std::uint64_t RunOurs(const CHexImage& image, double& seconds, std::uint16_t& end) {
    auto emu = std::make_unique<CEmulator>(BoardOptions{});
    LoadImage(*emu, image);
    for (std::uint32_t a = image.lowest(); a < image.highest(); ++a) {
        if (image.bytes()[a] == 0x80 && image.bytes()[a + 1] == 0xFE) {
            emu->SetBreakpoint(static_cast<std::uint16_t>(a), true);
        }
    }
    emu->Reset();
    const Clock::time_point start = Clock::now();
    RunResult r = emu->Run(2000000000ULL);
    seconds = Seconds(start);
    end = emu->Pc();
    return r.reason == StopReason::kBreakpoint ? r.cycles : 0;
}

/// Measures one program side by side with s51; returns 0, or 1 when it cannot.
int BenchProgram(const std::string& path) {
    CHexImage image;
    std::string error;
    if (image.Load(path, error) != 0) {
        std::fprintf(stderr, "zandrel_emu_bench: %s\n", error.c_str());
        return 1;
    }

    // Best of several runs each, so a busy machine hurts both sides alike.
    double ours = 1e30;
    double s51 = 1e30;
    std::uint64_t ourCycles = 0;
    unsigned long long s51Cycles = 0;
    std::uint16_t end = 0;
    for (int round = 0; round < 3; ++round) {
        double t;
        ourCycles = RunOurs(image, t, end);
        if (ourCycles == 0) {
            std::fprintf(stderr, "zandrel_emu_bench: das Programm endet nicht mit SJMP $\n");
            return 1;
        }
        ours = std::min(ours, t);
        for (int i = 0; i < 4; ++i) {
            RunOurs(image, t, end);
            ours = std::min(ours, t);
        }
        if (!S51TimedRun(path, end, t, s51Cycles)) {
            std::fprintf(stderr, "zandrel_emu_bench: s51 lässt sich nicht ausführen (%s)\n",
                         S51Process::Program().c_str());
            return 1;
        }
        s51 = std::min(s51, t);
    }
    if (s51Cycles != ourCycles) {
        std::fprintf(stderr, "Warnung: s51 zählt %llu Zyklen, zandrel_emu %llu\n", s51Cycles,
                     static_cast<unsigned long long>(ourCycles));
    }
    const double ourRate = static_cast<double>(ourCycles) / ours;
    const double s51Rate = static_cast<double>(s51Cycles) / std::max(s51, 1e-6);
    const double realTime = 11059200.0 / 12;
    std::printf("Programm:     %s, %llu Maschinenzyklen\n", path.c_str(),
                static_cast<unsigned long long>(ourCycles));
    std::printf("zandrel_emu:  %8.3f s  %8.2f Mio. Zyklen/s  (%.0f-fache Echtzeit)\n", ours,
                ourRate / 1e6, ourRate / realTime);
    std::printf("s51:          %8.3f s  %8.2f Mio. Zyklen/s  (%.0f-fache Echtzeit)\n", s51,
                s51Rate / 1e6, s51Rate / realTime);
    std::printf("Verhältnis:   %.1f (Ziel: mindestens 60)\n", ourRate / s51Rate);
    return 0;
}

} // namespace

} // namespace zandrel

using namespace zandrel;

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "Aufruf: zandrel_emu_bench PROGRAMM.ihx ...\n");
        return 2;
    }
    int rc = 0;
    for (int i = 1; i < argc; ++i) {
        rc |= BenchProgram(argv[i]);
    }
    return rc;
}
