/*
 * Turns a byte vector into Intel HEX text in memory, one line per 16 bytes, with a shorter last
 * record.
 */
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace zandrel {

// The bytes at address as an Intel HEX file of 16-byte records and its end record.
inline std::string IntelHexText(std::uint16_t address, const std::vector<std::uint8_t>& bytes) {
    std::string hex;
    for (std::size_t at = 0; at < bytes.size(); at += 16) {
        const std::size_t n = bytes.size() - at < 16 ? bytes.size() - at : 16;
        const auto a = static_cast<std::uint16_t>(address + at);
        unsigned sum = static_cast<unsigned>(n + (a >> 8) + (a & 0xFF));
        char head[16];
        std::snprintf(head, sizeof head, ":%02X%04X00", unsigned(n), unsigned(a));
        hex += head;
        for (std::size_t i = 0; i < n; ++i) {
            char byte[3];
            std::snprintf(byte, sizeof byte, "%02X", bytes[at + i]);
            hex += byte;
            sum += bytes[at + i];
        }
        char tail[8];
        // The checksum brings the record's byte sum to 0 modulo 256: a sum of 0x33 gives CD. The
        // outer mask turns 0x100 into 00 when the low byte is already 0.
        std::snprintf(tail, sizeof tail, "%02X\n", (0x100 - (sum & 0xFF)) & 0xFF);
        hex += tail;
    }
    return hex + ":00000001FF\n";
}

} // namespace zandrel
