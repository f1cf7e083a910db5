// The simulator's history, measured side by side in one run on the emulator benchmark's
// workload: the simulator recording its history (snapshots and the input log) against s51,
// which records none, and against itself without the history; then the cost of a step back at
// many points spread over the recorded run, against a forward run of one snapshot interval,
// which is what a step back must replay at most.

#include "hex_image.h"
#include "s51_process.h"
#include "s51_timed_run.h"
#include "sim/simulator.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace zandrel {

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kRounds = 5;
constexpr int kPositions = 400;

double Seconds(Clock::time_point since) {
    return std::chrono::duration<double>(Clock::now() - since).count();
}

/// The address of the program's final SJMP $, or -1.
long EndOf(const std::string& path) {
    CHexImage image;
    std::string error;
    if (image.Load(path, error) != 0) {
        std::fprintf(stderr, "zandrel_sim_history_bench: %s\n", error.c_str());
        return -1;
    }
    long end = -1;
    for (std::uint32_t a = image.lowest(); a < image.highest(); ++a) {
        if (image.bytes()[a] == 0x80 && image.bytes()[a + 1] == 0xFE) {
            end = static_cast<long>(a); // the last one: main's endless loop
        }
    }
    return end;
}

/// A simulator with the program downloaded and started; nullptr when it does not load.
std::unique_ptr<CSimulator> Loaded(const std::string& path, bool history) {
    SimOptions options;
    options.m_recordHistory = history;
    auto sim = std::make_unique<CSimulator>(options);
    if (sim->Download(path) != 1 || sim->Restart() != 1) {
        return nullptr;
    }
    return sim;
}

/// Runs the program from reset to its end; returns the cycles, 0 when it does not end.
std::uint64_t RunToEnd(CSimulator& sim, double& seconds) {
    const std::uint64_t start = sim.Cycles();
    const Clock::time_point t = Clock::now();
    const SimStop stop = sim.Run(4'000'000'000ULL);
    seconds = Seconds(t);
    return stop.m_reason == SimStopReason::kSelfLoop ? sim.Cycles() - start : 0;
}

/// Best of kRounds fresh runs.
bool BestRun(const std::string& path, bool history, double& seconds, std::uint64_t& cycles) {
    seconds = 1e30;
    for (int round = 0; round < kRounds; ++round) {
        std::unique_ptr<CSimulator> sim = Loaded(path, history);
        double t = 0;
        cycles = sim ? RunToEnd(*sim, t) : 0;
        if (cycles == 0) {
            return false;
        }
        seconds = std::min(seconds, t);
    }
    return true;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

int Bench(const std::string& at0000, const std::string& at8000) {
    const long end = EndOf(at0000);
    if (end < 0) {
        std::fprintf(stderr, "zandrel_sim_history_bench: das Programm endet nicht mit SJMP $\n");
        return 1;
    }
    double withHistory = 0;
    double without = 0;
    std::uint64_t cycles = 0;
    if (!BestRun(at8000, true, withHistory, cycles) || !BestRun(at8000, false, without, cycles)) {
        std::fprintf(stderr, "zandrel_sim_history_bench: %s läuft im Simulator nicht zu Ende\n",
                     at8000.c_str());
        return 1;
    }
    double s51 = 1e30;
    unsigned long long s51Cycles = 0;
    for (int round = 0; round < 3; ++round) {
        double t = 0;
        if (!S51TimedRun(at0000, static_cast<std::uint16_t>(end), t, s51Cycles)) {
            std::fprintf(stderr, "zandrel_sim_history_bench: s51 lässt sich nicht ausführen (%s)\n",
                         S51Process::Program().c_str());
            return 1;
        }
        s51 = std::min(s51, t);
    }
    const double rate = static_cast<double>(cycles) / withHistory;
    const double rateWithout = static_cast<double>(cycles) / without;
    const double s51Rate = static_cast<double>(s51Cycles) / std::max(s51, 1e-6);
    std::printf("Programm:          %s, %llu Maschinenzyklen (s51: %llu)\n", at8000.c_str(),
                static_cast<unsigned long long>(cycles), s51Cycles);
    std::printf("mit Verlauf:       %8.3f s  %8.2f Mio. Zyklen/s\n", withHistory, rate / 1e6);
    std::printf("ohne Verlauf:      %8.3f s  %8.2f Mio. Zyklen/s\n", without, rateWithout / 1e6);
    std::printf("s51:               %8.3f s  %8.2f Mio. Zyklen/s\n", s51, s51Rate / 1e6);
    std::printf("Verhältnis:        %.1f mit Verlauf gegen s51 (Ziel: mindestens 10), "
                "Verlauf kostet %.0f %%\n",
                rate / s51Rate, (rateWithout / rate - 1) * 100);

    // Step backs at points spread over the recorded run, reached from its oldest point by
    // running forward through the past.
    std::unique_ptr<CSimulator> sim = Loaded(at8000, true);
    double t = 0;
    RunToEnd(*sim, t);
    const std::uint64_t head = sim->Cycles();
    const std::uint64_t oldest = sim->History().OldestCycle();
    sim->ReverseUntil([](std::uint16_t, bool) { return false; });
    std::vector<double> backs;
    for (int i = 0; i < kPositions; ++i) {
        const std::uint64_t at = oldest + (head - oldest) * (2 * i + 1) / (2 * kPositions);
        if (at > sim->Cycles()) {
            sim->Run(at - sim->Cycles());
        }
        const Clock::time_point start = Clock::now();
        if (sim->StepBack() != 1) {
            std::fprintf(stderr,
                         "zandrel_sim_history_bench: Schritt zurück bei Zyklus %llu "
                         "misslungen\n",
                         static_cast<unsigned long long>(at));
            return 1;
        }
        backs.push_back(Seconds(start));
    }
    // The peer: one snapshot interval run forward without the history.
    const std::uint64_t interval = SimOptions{}.m_snapshotCycles;
    std::unique_ptr<CSimulator> peer = Loaded(at8000, false);
    std::vector<double> slices;
    while (peer->Cycles() + interval < cycles) {
        const Clock::time_point start = Clock::now();
        peer->Run(interval);
        slices.push_back(Seconds(start));
    }
    const double slice = Median(slices);
    const double median = Median(backs);
    const double worst = *std::max_element(backs.begin(), backs.end());
    std::printf("Schritt zurück:    Median %.3f ms, schlechtester %.3f ms (%d Stellen, "
                "%zu Schnappschüsse, %.1f MB)\n",
                median * 1e3, worst * 1e3, kPositions, sim->History().SnapshotCount(),
                static_cast<double>(sim->History().BytesUsed()) / (1 << 20));
    std::printf("Vergleich:         %llu Zyklen vorwärts ohne Verlauf %.3f ms: Schritt zurück "
                "Median %.1f-, schlechtester %.1f-fach\n",
                static_cast<unsigned long long>(interval), slice * 1e3, median / slice,
                worst / slice);
    return 0;
}

} // namespace

} // namespace zandrel

using namespace zandrel;

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "Aufruf: zandrel_sim_history_bench AB0000.ihx AB8000.ihx\n");
        return 2;
    }
    return Bench(argv[1], argv[2]);
}
