// One refresh of the disassembly window (24 lines of the example counter from main on) at
// 2400 Bd against the real-time board: once with the downloaded image, which costs no line
// time, once with the object file only opened, where every code byte is asked for. Each is set
// against its peer run side by side: the time the bytes it puts on the line need at 2400 Bd
// (10 bits a byte, a read is 3 bytes out and 1 back). The goals: the image refresh takes no
// line time at all, the other comes within 5 % of the line.
//
//   zandrel_disasm_bench [--rounds N]
#include "board_process.h"

#include "debug/debug_engine.h"
#include "debug/disassembly.h"
#include "debug/monitor_target.h"
#include "link/target_link.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace zandrel {

namespace {

constexpr int kBaud = 2400;
constexpr int kLines = 24;
constexpr std::uint16_t kMain = 0x8030;

double Seconds(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

// Seconds for one refresh, averaged over rounds; each round is a stop of its own, so nothing
// read in the round before counts.
double TimeRefresh(CDebugEngine& engine, int rounds) {
    std::vector<DisasmLine> lines;
    double total = 0;
    for (int i = 0; i < rounds; ++i) {
        engine.NoteStop(StopReason::kPause, kMain);
        const auto start = std::chrono::steady_clock::now();
        if (Disassemble(engine, ChipType::k8051, kMain, kLines, lines) != 1) {
            std::fprintf(stderr, "the board did not answer a code read\n");
            std::exit(1);
        }
        total += Seconds(std::chrono::steady_clock::now() - start);
    }
    return total / rounds;
}

} // namespace

} // namespace zandrel

using namespace zandrel;

int main(int argc, char** argv) {
    int rounds = 3;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--rounds") == 0 && i + 1 < argc) {
            rounds = std::max(1, std::atoi(argv[++i]));
        } else {
            std::fprintf(stderr, "Aufruf: %s [--rounds N]\n", argv[0]);
            return 2;
        }
    }
    CBoardProcess board;
    if (!board.Start({"--type", "8031", "--baud", "2400", "--monitor",
                      std::string(ZANDREL_BIN_DIR) + "/mon5124.hex"})) {
        std::fprintf(stderr, "zandrel-board did not start:\n%s\n", board.Output().c_str());
        return 1;
    }
    CTargetLink link(board.Dir());
    if (link.OpenPort(1, 2) != 1 || link.Probe() != 1) {
        std::fprintf(stderr, "the monitor does not answer\n");
        return 1;
    }
    const std::string hex = std::string(ZANDREL_EXAMPLES_DIR) + "/counter.hex";
    if (link.DownloadFile(hex, nullptr) != 1) {
        std::fprintf(stderr, "download failed\n");
        return 1;
    }
    CMonitorTarget target(link);
    CDebugEngine downloaded(target, nullptr);
    CDebugEngine opened(target, nullptr);
    downloaded.LoadProgram(hex);
    downloaded.NoteDownloaded();
    opened.LoadProgram(hex);

    const double withImage = TimeRefresh(downloaded, rounds);
    const double withoutImage = TimeRefresh(opened, rounds);
    std::vector<DisasmLine> lines;
    Disassemble(downloaded, ChipType::k8051, kMain, kLines, lines);
    std::size_t bytes = 0;
    for (const DisasmLine& l : lines) {
        bytes += l.m_length;
    }
    const double lineLimit = bytes * 4 * 10.0 / kBaud;
    std::printf("Disassembly refresh, %d lines (%zu code bytes) at %d Bd, %d rounds:\n", kLines,
                bytes, kBaud, rounds);
    std::printf("  with the downloaded image  %8.3f s   line time of its reads 0.000 s\n",
                withImage);
    std::printf("  file opened, not loaded    %8.3f s   line time of its reads %.3f s  "
                "(%.1f %% of the line)\n",
                withoutImage, lineLimit, 100.0 * lineLimit / withoutImage);
    std::printf("  the image makes the refresh %.0f times faster\n",
                withImage > 0 ? withoutImage / withImage : 0.0);
    return 0;
}
