#pragma once

#include <cstdint>
#include <vector>

namespace zandrel {

// A program for the lost-byte tables and the line fuzzing, loaded at kCallProgramStart:
// 8040 LCALL 8060, 8043-8047 NOP, 8048 SJMP 8048; 8050 ACALL 8060, 8052 NOP; 8060 INC A,
// 8061 RET. A temporary at 8043 or 8044 covers nothing the program enters.
inline constexpr std::uint16_t kCallProgramStart = 0x8040;

inline std::vector<std::uint8_t> CallProgram() {
    std::vector<std::uint8_t> p(0x30, 0x00);
    p[0x00] = 0x12;
    p[0x01] = 0x80;
    p[0x02] = 0x60;
    p[0x08] = 0x80;
    p[0x09] = 0xFE;
    p[0x10] = 0x11;
    p[0x11] = 0x60;
    p[0x20] = 0x04;
    p[0x21] = 0x22;
    return p;
}

} // namespace zandrel
