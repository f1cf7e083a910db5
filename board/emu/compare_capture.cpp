// The 80535's capture side of its compare/capture unit. CCEN gives each of the four registers
// (CRC, CC1 to CC3) two bits: 01 captures timer 2 on an edge at its P1 pin (CRC at P1.0 on the
// edge I3FR picks, CC1 to CC3 at P1.1 to P1.3 on a rising edge), 11 captures it when the program
// writes the register's low byte (the value written is dropped).

#include "emu/emulator.h"

namespace {

// Low-byte address of each register; the high byte follows it.
constexpr std::uint8_t kLowByte[4] = {sfr::kCrcl, sfr::kCcl1, sfr::kCcl1 + 2, sfr::kCcl1 + 4};
constexpr std::uint8_t kCaptureOnEdge = 1;
constexpr std::uint8_t kCaptureOnWrite = 3;

std::uint8_t ModeOf(std::uint8_t ccen, int channel) {
    return static_cast<std::uint8_t>((ccen >> (2 * channel)) & 3);
}

} // namespace

void CEmulator::captureTimer2(int channel) {
    m_timers.sync(*this, m_cycles);
    rawSfr(kLowByte[channel]) = rawSfr(sfr::kTl2);
    rawSfr(static_cast<std::uint8_t>(kLowByte[channel] + 1)) = rawSfr(sfr::kTh2);
}

void CEmulator::captureOnEdges(std::uint8_t rising, std::uint8_t falling) {
    const std::uint8_t ccen = rawSfr(sfr::kCcen);
    if (ccen == 0) {
        return;
    }
    const bool risingEdge0 = (rawSfr(sfr::kT2con) & 0x40) != 0; // I3FR
    if (ModeOf(ccen, 0) == kCaptureOnEdge && ((risingEdge0 ? rising : falling) & 0x01)) {
        captureTimer2(0);
    }
    for (int channel = 1; channel < 4; ++channel) {
        if (ModeOf(ccen, channel) == kCaptureOnEdge && (rising & (1u << channel))) {
            captureTimer2(channel);
        }
    }
}

bool CEmulator::captureOnWrite(std::uint8_t address) {
    for (int channel = 0; channel < 4; ++channel) {
        if (address == kLowByte[channel]) {
            if (ModeOf(rawSfr(sfr::kCcen), channel) != kCaptureOnWrite) {
                return false;
            }
            captureTimer2(channel);
            return true;
        }
    }
    return false;
}
