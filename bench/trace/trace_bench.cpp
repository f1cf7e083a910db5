// A traced instruction against an untraced one: the same program runs the same number of
// machine cycles untraced and with a trace into a temporary file; the ratio of the times per
// instruction is the cost of the trace (goal: at most 50), in CPU time of the thread, the file's
// writes included. Median of seven rounds.

#include "emu/emulator.h"
#include "tracer.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace zandrel {

namespace {

/// CPU time of this thread: on a busy machine the time it waits for a core would blur both.
double ThreadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// A loop of everyday instructions: register and RAM moves, arithmetic, a MOVX write and read,
// PUSH and POP, a call and DJNZ.
const std::uint8_t kProgram[] = {
    0x90, 0x01, 0x00, // 8000 MOV DPTR,#0100h
    0x78, 0x30,       // 8003 MOV R0,#30h
    0x7F, 0x40,       // 8005 MOV R7,#40h
    0xE6,             // 8007 MOV A,@R0
    0x24, 0x13,       // 8008 ADD A,#13h
    0xF6,             // 800A MOV @R0,A
    0xF0,             // 800B MOVX @DPTR,A
    0xA3,             // 800C INC DPTR
    0xC0, 0xE0,       // 800D PUSH ACC
    0x12, 0x80, 0x20, // 800F LCALL 8020h
    0xD0, 0xE0,       // 8012 POP ACC
    0x08,             // 8014 INC R0
    0x05, 0x50,       // 8015 INC 50h
    0xDF, 0xEE,       // 8017 DJNZ R7,8007h
    0x80, 0xE5,       // 8019 SJMP 8000h
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0xE0,       // 8020 MOVX A,@DPTR
    0x25, 0x50, // 8021 ADD A,50h
    0x22,       // 8023 RET
};

std::unique_ptr<CEmulator> Board() {
    auto emu = std::make_unique<CEmulator>(BoardOptions{});
    emu->LoadCode(0x8000, kProgram, sizeof kProgram);
    emu->Reset();
    emu->SetPc(0x8000);
    return emu;
}

} // namespace

} // namespace zandrel

using namespace zandrel;

int main() {
    char dir[] = "/tmp/zandrel-trace-bench-XXXXXX";
    if (!mkdtemp(dir)) {
        std::perror("mkdtemp");
        return 1;
    }
    const std::string path = std::string(dir) + "/spur.txt";
    constexpr std::uint64_t kTracedCycles = 3'000'000;
    constexpr std::uint64_t kPlainCycles = 300'000'000;
    std::vector<double> ratios;
    double traced = 0;
    double plain = 0;
    std::uint64_t lines = 0;
    for (int round = 0; round < 7; ++round) {
        auto a = Board();
        double start = ThreadSeconds();
        a->Run(kPlainCycles);
        plain = (ThreadSeconds() - start) / static_cast<double>(a->Cycles());
        auto b = Board();
        CTracer tracer;
        std::string error;
        if (tracer.Open(path, ~std::uint64_t{0}, error) != 0) {
            std::fprintf(stderr, "zandrel_trace_bench: %s\n", error.c_str());
            return 1;
        }
        start = ThreadSeconds();
        CTracer::Run(*b, &tracer, kTracedCycles);
        tracer.Close();
        traced = (ThreadSeconds() - start) / static_cast<double>(b->Cycles());
        lines = tracer.lines();
        ratios.push_back(traced / plain);
    }
    unlink(path.c_str());
    rmdir(dir);
    std::sort(ratios.begin(), ratios.end());
    const double cyclesPerLine = static_cast<double>(kTracedCycles) / static_cast<double>(lines);
    std::printf("ohne Spur:    %8.2f ns je Befehl\n", plain * cyclesPerLine * 1e9);
    std::printf("mit Spur:     %8.2f ns je Befehl (%llu Zeilen)\n", traced * cyclesPerLine * 1e9,
                static_cast<unsigned long long>(lines));
    std::printf("Verhältnis:   %.1f (Median aus 7, Ziel: höchstens 50)\n", ratios[3]);
    return 0;
}
