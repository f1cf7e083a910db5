// Cost of receiving a host burst: a program that has set up its own UART (80535 at 12 MHz,
// timer 1 in mode 2, TH1 = F3h, BD clear: 2403 Bd) gets 2 KB and 64 KB from a PC at 9600 Bd,
// fed as the board's runner feeds it (as many frames as the line takes, then a millisecond of
// emulation). Side by side: the same emulated time without input. Receive costs O(1) a frame
// when the time per frame is the same for both bursts and the burst adds little to the run.

#include "emu/emulator.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>

namespace zandrel {

namespace {

using Clock = std::chrono::steady_clock;

// MOV TMOD,#20h; MOV TH1,#0F3h; MOV TL1,#0F3h; SETB TR1; MOV SCON,#scon;
// loop: JNB RI,loop; CLR RI; MOV A,SBUF; INC DPTR; SJMP loop
std::unique_ptr<CEmulator> Board(std::uint8_t scon) {
    BoardOptions o;
    o.chip = ChipType::k80535;
    o.crystalHz = 12000000;
    auto cpu = std::make_unique<CEmulator>(o);
    const std::uint8_t program[] = {0x75, 0x89, 0x20, 0x75, 0x8D, 0xF3, 0x75, 0x8B,
                                    0xF3, 0xD2, 0x8E, 0x75, 0x98, scon, 0x30, 0x98,
                                    0xFD, 0xC2, 0x98, 0xE5, 0x99, 0xA3, 0x80, 0xF6};
    cpu->LoadEprom(0, program, sizeof program);
    cpu->Reset();
    cpu->Run(100);
    return cpu;
}

struct Result {
    double seconds = 0;
    double emulated = 0; ///< seconds of board time
    unsigned received = 0;
};

/// Feeds `bytes` frames (all `data`, or a counting pattern for data < 0), then runs on until
/// `cycles` have passed since the start.
Result Burst(std::uint8_t scon, int bytes, int data, std::uint64_t cycles) {
    auto cpu = Board(scon);
    const std::uint64_t begin = cpu->Cycles();
    int sent = 0;
    const Clock::time_point start = Clock::now();
    while (cpu->Cycles() - begin < cycles) {
        while (sent < bytes &&
               cpu->InjectReceive(static_cast<std::uint8_t>(data < 0 ? sent * 37 + 11 : data),
                                  9600) == 0) {
            ++sent;
        }
        cpu->Run(1000);
    }
    Result r;
    r.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    r.emulated = static_cast<double>(cpu->Cycles() - begin) / cpu->CyclesPerSecond();
    r.received = cpu->Dptr();
    return r;
}

Result Best(std::uint8_t scon, int bytes, int data, std::uint64_t cycles) {
    Result best;
    for (int round = 0; round < 3; ++round) {
        const Result r = Burst(scon, bytes, data, cycles);
        if (round == 0 || r.seconds < best.seconds) {
            best = r;
        }
    }
    return best;
}

} // namespace

} // namespace zandrel

using namespace zandrel;

int main() {
    // A 9600 Bd frame is 1041.7 machine cycles at 12 MHz; a little more for the line to drain.
    auto span = [](int bytes) { return static_cast<std::uint64_t>(bytes * 1042.0 + 100000); };
    struct Load {
        const char* name;
        std::uint8_t scon;
        int data;
    };
    const Load loads[] = {
        {"Modus 1, Daten gemischt", 0x50, -1},
        {"Modus 1, nur FFh (Fehlstarts)", 0x50, 0xFF},
        {"Modus 0 (Schieberegister)", 0x10, -1},
    };
    std::printf("%-32s %8s %10s %12s %10s\n", "Last", "Bytes", "Sekunden", "us je Byte", "zu leer");
    for (const Load& l : loads) {
        double perByte[2] = {};
        int i = 0;
        for (int bytes : {2048, 65536}) {
            const Result burst = Best(l.scon, bytes, l.data, span(bytes));
            const Result idle = Best(l.scon, 0, 0, span(bytes));
            perByte[i++] = burst.seconds / bytes;
            std::printf("%-32s %8d %10.3f %12.3f %9.2fx  (%u gelesen, %.1f s Board-Zeit)\n", l.name,
                        bytes, burst.seconds, 1e6 * burst.seconds / bytes,
                        burst.seconds / std::max(idle.seconds, 1e-9), burst.received,
                        burst.emulated);
        }
        std::printf("%-32s Kosten je Byte 64 KB / 2 KB: %.2f (O(1) je Byte: um 1)\n", l.name,
                    perByte[1] / perByte[0]);
    }
    return 0;
}
