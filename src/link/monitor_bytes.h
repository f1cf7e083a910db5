#pragma once

#include <cstdint>

namespace zandrel {

// The bytes of the monitor's command table, shared by the files of CTargetLink.
namespace monitor_bytes {
inline constexpr std::uint8_t kAckU = 0x55;
inline constexpr std::uint8_t kAckK = 0x4B;
inline constexpr std::uint8_t kBreakReport = 0xBB;
inline constexpr std::uint8_t kOpLcall = 0x12; // the first byte of the monitor's patch

inline constexpr std::uint8_t kCmdProbe = 0x81;
inline constexpr std::uint8_t kCmdTestRam = 0x83;
inline constexpr std::uint8_t kCmdRamSize = 0x85;
inline constexpr std::uint8_t kCmdStartPlain = 0x89;
inline constexpr std::uint8_t kCmdRestart = 0x8B;
inline constexpr std::uint8_t kCmdStop = 0x8D;
inline constexpr std::uint8_t kCmdContinue = 0x8F;
inline constexpr std::uint8_t kCmdStep = 0x91;
inline constexpr std::uint8_t kCmdSetBreakpoint = 0x93;
inline constexpr std::uint8_t kCmdRemoveBreakpoint = 0x95;
inline constexpr std::uint8_t kCmdReadSfrBlock = 0x97;
inline constexpr std::uint8_t kCmdWriteSfr = 0x9B;
inline constexpr std::uint8_t kCmdReadRegisters = 0x9D;
inline constexpr std::uint8_t kCmdWriteRegisters = 0x9F;
inline constexpr std::uint8_t kCmdReadExternal = 0xA1;
inline constexpr std::uint8_t kCmdWriteExternal = 0xA3;
inline constexpr std::uint8_t kCmdReadInternal = 0xA5;
inline constexpr std::uint8_t kCmdWriteInternal = 0xA7;
inline constexpr std::uint8_t kCmdReadCode = 0xA9;
inline constexpr std::uint8_t kLevelTestByte = 0x55;

inline constexpr int High(std::uint16_t value) {
    return value >> 8;
}
inline constexpr int Low(std::uint16_t value) {
    return value & 0xFF;
}

// The 3 bytes of a breakpoint at address, counted in 16 bits.
inline constexpr bool InWindow(std::uint16_t address, std::uint16_t pc) {
    return static_cast<std::uint16_t>(pc - address) <= 2;
}

// Two breakpoints whose patches share a byte: lifting one puts back bytes the other replaced,
// so the program is corrupted. Every way of planting refuses such a pair.
inline constexpr bool PatchesOverlap(std::uint16_t a, std::uint16_t b) {
    return InWindow(a, b) || InWindow(b, a);
}
} // namespace monitor_bytes

} // namespace zandrel
