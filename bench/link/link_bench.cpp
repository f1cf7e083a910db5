// Throughput of the link against zandrel-board in real time: a 32 KB download and a full
// refresh (probe, registers, SFR block) for every monitor image, each set against the time
// its bytes need on the line at that baud rate (10 bits a byte, both directions, which never
// overlap in this stop-and-wait protocol). The goal is to come within 2 % of that limit for the
// download (5 % at 57600 Bd and above) and within 5 % for the refresh, whose few bytes weigh each
// turn of the line more. The RAM test and the RAM size query are timed too: they must answer within
// 3 s.
//
//   zandrel_link_bench [--record N] [--image NAME]...
//     --record N   data bytes per HEX record (1..255, default 32, as sdld writes them)
//     --image NAME only this image (mon5112, mon5124, mon5148, mon5196,
//                  mon5119, mon5157, mon5211, mon535); may repeat
#include "board_process.h"

#include "link/target_link.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace zandrel {

namespace {

struct Image {
    const char* name;
    const char* type;
    int baud;
    int baudIndex;
};

constexpr Image kImages[] = {
    {"mon5112", "8031", 1200, 1},  {"mon5124", "8031", 2400, 2},   {"mon5148", "8052", 4800, 3},
    {"mon5196", "8051", 9600, 4},  {"mon5119", "8052", 19200, 5},  {"mon535", "80535", 9600, 4},
    {"mon5157", "8051", 57600, 6}, {"mon5211", "8052", 115200, 7},
};

constexpr int kProgramBytes = 32768;
constexpr int kRefreshRounds = 5;

// Writes 32 KB from 8000h as Intel HEX with `record` data bytes per line; returns the bytes
// the download puts on the line in both directions.
long WriteProgram(const std::string& path, int record) {
    std::ofstream out(path);
    long wire = 0;
    unsigned seed = 12345;
    for (int offset = 0; offset < kProgramBytes; offset += record) {
        const int count = std::min(record, kProgramBytes - offset);
        const int address = 0x8000 + offset;
        int sum = count + (address >> 8) + (address & 0xFF);
        char text[16];
        std::snprintf(text, sizeof text, ":%02X%04X00", count, address);
        out << text;
        for (int i = 0; i < count; ++i) {
            seed = seed * 1103515245u + 12345u;
            const int byte = static_cast<int>((seed >> 16) & 0xFF);
            sum += byte;
            std::snprintf(text, sizeof text, "%02X", byte);
            out << text;
        }
        std::snprintf(text, sizeof text, "%02X", (0x100 - (sum & 0xFF)) & 0xFF);
        out << text << "\n";
        wire += 1 + 1 + 2 + count + 1; // 87h, count, address, data, checksum
        wire += 1;                     // the acknowledgement
    }
    out << ":00000001FF\n";
    return wire;
}

double Seconds(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

void Report(const char* what, const Image& image, long wireBytes, double measured, double goal) {
    const double limit = wireBytes * 10.0 / image.baud;
    std::printf("%-8s %-9s %5d Bd  %7ld bytes  limit %8.3f s  measured %8.3f s  %6.1f %%%s\n",
                image.name, what, image.baud, wireBytes, limit, measured, 100.0 * limit / measured,
                measured <= limit * goal ? "" : "  (goal missed)");
}

bool RunImage(const Image& image, int record) {
    CBoardProcess board;
    const std::vector<std::string> options{
        "--type",    image.type,
        "--baud",    std::to_string(image.baud),
        "--monitor", std::string(ZANDREL_BIN_DIR) + "/" + image.name + ".hex"};
    if (!board.Start(options)) {
        std::fprintf(stderr, "%s: zandrel-board did not start\n", image.name);
        return false;
    }
    CTargetLink link(board.Dir());
    if (link.OpenPort(1, image.baudIndex) != 1 || link.Probe() != 1) {
        std::fprintf(stderr, "%s: the monitor does not answer\n", image.name);
        return false;
    }

    char path[] = "/tmp/zandrel-bench-XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0) {
        return false;
    }
    close(fd);
    const long downloadWire = WriteProgram(path, record);
    auto t0 = std::chrono::steady_clock::now();
    const LinkResult downloaded = link.DownloadFile(path, nullptr);
    const double downloadTime = Seconds(std::chrono::steady_clock::now() - t0);
    std::remove(path);
    if (downloaded != 1) {
        std::fprintf(stderr, "%s: download failed (%d)\n", image.name, downloaded);
        return false;
    }
    // At 57600 Bd and above a record's own time on the line shrinks to a few milliseconds, so
    // the turns of the line weigh more: 5 % there.
    Report("download", image, downloadWire, downloadTime, image.baud > 19200 ? 1.05 : 1.02);

    // Probe 2 bytes, registers 1 + 14, SFR block with its own probe 2 + 1 + 128 + 1.
    const long refreshWire = 2 + 15 + 132;
    TargetRegisters registers;
    SfrBlock block{};
    t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < kRefreshRounds; ++i) {
        if (link.Probe() != 1 || link.ReadRegisters(registers) != 1 ||
            link.ReadSfrBlock(block) != 1) {
            std::fprintf(stderr, "%s: refresh failed\n", image.name);
            return false;
        }
    }
    const double refreshTime = Seconds(std::chrono::steady_clock::now() - t0) / kRefreshRounds;
    Report("refresh", image, refreshWire, refreshTime, 1.05);

    // The two long tests against the 3 s the PC waits for their first answer byte.
    std::uint16_t fault = 0;
    t0 = std::chrono::steady_clock::now();
    const LinkResult ramGood = link.TestRam(fault);
    const double testTime = Seconds(std::chrono::steady_clock::now() - t0);
    std::uint16_t size = 0;
    t0 = std::chrono::steady_clock::now();
    const LinkResult sized = link.QueryRamSize(size);
    const double sizeTime = Seconds(std::chrono::steady_clock::now() - t0);
    std::printf("%-8s RAM test %s in %.3f s, RAM size %u bytes in %.3f s (the PC waits 3 s)\n",
                image.name, ramGood == 1 ? "good" : "FAILED", testTime, sized == 1 ? size : 0u,
                sizeTime);
    return ramGood == 1 && sized == 1;
}

} // namespace

} // namespace zandrel

using namespace zandrel;

int main(int argc, char** argv) {
    int record = 32;
    std::vector<std::string> only;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--record") == 0 && i + 1 < argc) {
            record = std::atoi(argv[++i]);
        } else if (std::strcmp(argv[i], "--image") == 0 && i + 1 < argc) {
            only.emplace_back(argv[++i]);
        } else {
            std::fprintf(stderr, "Aufruf: %s [--record N] [--image NAME]...\n", argv[0]);
            return 2;
        }
    }
    if (record < 1 || record > 255) {
        std::fprintf(stderr, "--record braucht 1 bis 255 Byte\n");
        return 2;
    }
    std::setvbuf(stdout, nullptr, _IOLBF, 0); // each line as soon as it is measured
    std::printf("Link against the real-time board, %d data bytes per record; the percentage is "
                "the line-rate limit over the time measured.\n",
                record);
    bool ok = true;
    for (const Image& image : kImages) {
        bool wanted = only.empty();
        for (const std::string& name : only) {
            wanted = wanted || name == image.name;
        }
        if (wanted) {
            ok = RunImage(image, record) && ok;
        }
    }
    return ok ? 0 : 1;
}
