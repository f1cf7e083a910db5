#pragma once

#include "emu/emulator.h"
#include "sim/simulator.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace zandrel {

namespace sim_test {

/// Intel HEX text of bytes at address, 16 per record.
inline std::string Hex(std::uint16_t address, const std::vector<std::uint8_t>& bytes) {
    std::string out;
    char buf[16];
    for (std::size_t i = 0; i < bytes.size(); i += 16) {
        const std::size_t n = std::min<std::size_t>(16, bytes.size() - i);
        const unsigned a = address + static_cast<unsigned>(i);
        unsigned sum = static_cast<unsigned>(n) + (a >> 8) + (a & 0xFF);
        std::snprintf(buf, sizeof buf, ":%02X%04X00", static_cast<unsigned>(n), a & 0xFFFF);
        out += buf;
        for (std::size_t k = 0; k < n; ++k) {
            std::snprintf(buf, sizeof buf, "%02X", bytes[i + k]);
            out += buf;
            sum += bytes[i + k];
        }
        std::snprintf(buf, sizeof buf, "%02X\n", (0x100 - (sum & 0xFF)) & 0xFF);
        out += buf;
    }
    return out + ":00000001FF\n";
}

/// A program with a timer 0 interrupt every 100 cycles, a UART sending letters at 9600 Bd and
/// writes to external data: everything a replay has to get right.
inline std::vector<std::uint8_t> BusyProgram() {
    std::vector<std::uint8_t> p(0x5B, 0x00);
    const auto put = [&](unsigned at, std::initializer_list<std::uint8_t> bytes) {
        std::copy(bytes.begin(), bytes.end(), p.begin() + (at - 0x8000));
    };
    put(0x8000, {0x02, 0x80, 0x30}); // LJMP main
    put(0x800B, {0x05, 0x30,         // INC 30h          timer 0: count
                 0xC0, 0xE0,         // PUSH ACC
                 0xE5, 0x30,         // MOV A,30h
                 0xF5, 0x40,         // MOV 40h,A
                 0xD0, 0xE0,         // POP ACC
                 0x32});             // RETI
    put(0x8030, {0x75, 0x89, 0x22,   // MOV TMOD,#22h    both timers mode 2
                 0x75, 0x8D, 0xFD,   // MOV TH1,#0FDh    9600 Bd
                 0x75, 0x8C, 0x9C,   // MOV TH0,#9Ch     100 cycles
                 0x75, 0x98, 0x50,   // MOV SCON,#50h    mode 1, receiver on
                 0xD2, 0x99,         // SETB TI
                 0x75, 0xA8, 0x82,   // MOV IE,#82h      EA, ET0
                 0x43, 0x88, 0x50,   // ORL TCON,#50h    TR1, TR0
                 0x90, 0x00, 0x10,   // MOV DPTR,#0010h
                 0x75, 0x83, 0x00,   // 8047 MOV DPH,#0
                 0xE5, 0x30,         // MOV A,30h
                 0xF0,               // MOVX @DPTR,A
                 0xA3,               // INC DPTR
                 0x30, 0x99, 0xF6,   // JNB TI,8047h
                 0xC2, 0x99,         // CLR TI
                 0x54, 0x0F,         // ANL A,#0Fh
                 0x24, 0x41,         // ADD A,#41h
                 0xF5, 0x99,         // MOV SBUF,A
                 0x80, 0xEC});       // SJMP 8047h
    return p;
}

inline constexpr std::uint16_t kBusyLoop = 0x8047;
inline constexpr std::uint16_t kBusyIsr = 0x800B;

/// FNV-1a of the machine's state: equal machines, equal hashes.
inline std::uint64_t StateHash(const CEmulator& emu) {
    std::vector<std::uint8_t> s;
    emu.SaveState(s);
    std::uint64_t h = 1469598103934665603ull;
    for (std::uint8_t b : s) {
        h = (h ^ b) * 1099511628211ull;
    }
    return h;
}

/// A simulator with the program downloaded and started at 8000h.
inline void Load(CSimulator& sim, const TempDir& dir, const std::vector<std::uint8_t>& program,
                 std::uint16_t at = 0x8000) {
    const std::string path = dir.Write("prog.hex", Hex(at, program));
    ASSERT_EQ(sim.Download(path), 1);
    ASSERT_EQ(sim.Restart(), 1);
}

} // namespace sim_test

} // namespace zandrel
