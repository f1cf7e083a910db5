#pragma once

#include <cstdint>

namespace zandrel {

/// Addresses of the SFRs the emulator gives a meaning to (8051 names; the 80535 aliases below).
namespace sfr {
inline constexpr std::uint8_t kP0 = 0x80;
inline constexpr std::uint8_t kSp = 0x81;
inline constexpr std::uint8_t kDpl = 0x82;
inline constexpr std::uint8_t kDph = 0x83;
inline constexpr std::uint8_t kPcon = 0x87;
inline constexpr std::uint8_t kTcon = 0x88;
inline constexpr std::uint8_t kTmod = 0x89;
inline constexpr std::uint8_t kTl0 = 0x8A;
inline constexpr std::uint8_t kTl1 = 0x8B;
inline constexpr std::uint8_t kTh0 = 0x8C;
inline constexpr std::uint8_t kTh1 = 0x8D;
inline constexpr std::uint8_t kP1 = 0x90;
inline constexpr std::uint8_t kScon = 0x98;
inline constexpr std::uint8_t kSbuf = 0x99;
inline constexpr std::uint8_t kP2 = 0xA0;
inline constexpr std::uint8_t kIe = 0xA8;
inline constexpr std::uint8_t kP3 = 0xB0;
inline constexpr std::uint8_t kIp = 0xB8;
inline constexpr std::uint8_t kT2con = 0xC8;
inline constexpr std::uint8_t kRcap2l = 0xCA;
inline constexpr std::uint8_t kRcap2h = 0xCB;
inline constexpr std::uint8_t kTl2 = 0xCC;
inline constexpr std::uint8_t kTh2 = 0xCD;
inline constexpr std::uint8_t kPsw = 0xD0;
inline constexpr std::uint8_t kAcc = 0xE0;
inline constexpr std::uint8_t kB = 0xF0;

// 80535
inline constexpr std::uint8_t kIen0 = 0xA8;
inline constexpr std::uint8_t kIp0 = 0xA9;
inline constexpr std::uint8_t kIen1 = 0xB8;
inline constexpr std::uint8_t kIp1 = 0xB9;
inline constexpr std::uint8_t kIrcon = 0xC0;
inline constexpr std::uint8_t kCcen = 0xC1;
inline constexpr std::uint8_t kCcl1 = 0xC2;
inline constexpr std::uint8_t kCch3 = 0xC7;
inline constexpr std::uint8_t kCrcl = 0xCA;
inline constexpr std::uint8_t kCrch = 0xCB;
inline constexpr std::uint8_t kAdcon = 0xD8;
inline constexpr std::uint8_t kAddat = 0xD9;
inline constexpr std::uint8_t kDapr = 0xDA;
inline constexpr std::uint8_t kP6 = 0xDB;
inline constexpr std::uint8_t kP4 = 0xE8;
inline constexpr std::uint8_t kP5 = 0xF8;
} // namespace sfr

} // namespace zandrel
