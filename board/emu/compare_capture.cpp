// The 80535's capture side of its compare/capture unit. CCEN gives each of the four registers
// (CRC, CC1 to CC3) two bits: 01 captures timer 2 on an edge at its P1 pin (CRC at P1.0 on the
// edge I3FR picks, CC1 to CC3 at P1.1 to P1.3 on a rising edge), 11 captures it when the program
// writes the register's low byte (the value written is dropped).

#include "emu/emulator.h"

#include <algorithm>

namespace zandrel {

namespace {

// Low-byte address of each register; the high byte follows it.
constexpr std::uint8_t kLowByte[4] = {sfr::kCrcl, sfr::kCcl1, sfr::kCcl1 + 2, sfr::kCcl1 + 4};
constexpr std::uint8_t kCaptureOnEdge = 1;
constexpr std::uint8_t kCaptureOnWrite = 3;

std::uint8_t ModeOf(std::uint8_t ccen, int channel) {
    return static_cast<std::uint8_t>((ccen >> (2 * channel)) & 3);
}

} // namespace

void CEmulator::CaptureTimer2(int channel) {
    m_timers.Sync(*this, m_cycles);
    RawSfr(kLowByte[channel]) = RawSfr(sfr::kTl2);
    RawSfr(static_cast<std::uint8_t>(kLowByte[channel] + 1)) = RawSfr(sfr::kTh2);
}

void CEmulator::CaptureOnEdges(std::uint8_t rising, std::uint8_t falling) {
    const std::uint8_t ccen = RawSfr(sfr::kCcen);
    if (ccen == 0) {
        return;
    }
    const bool risingEdge0 = (RawSfr(sfr::kT2con) & 0x40) != 0; // I3FR
    if (ModeOf(ccen, 0) == kCaptureOnEdge && ((risingEdge0 ? rising : falling) & 0x01)) {
        CaptureTimer2(0);
    }
    for (int channel = 1; channel < 4; ++channel) {
        if (ModeOf(ccen, channel) == kCaptureOnEdge && (rising & (1u << channel))) {
            CaptureTimer2(channel);
        }
    }
}

bool CEmulator::CaptureOnWrite(std::uint8_t address) {
    for (int channel = 0; channel < 4; ++channel) {
        if (address == kLowByte[channel]) {
            if (ModeOf(RawSfr(sfr::kCcen), channel) != kCaptureOnWrite) {
                return false;
            }
            CaptureTimer2(channel);
            return true;
        }
    }
    return false;
}

// The compare side: CCEN mode 10 compares the register with timer 2, whichever way timer 2
// counts: machine cycles (T2I = 01), machine cycles while the gate T2 (P1.7) is high (T2I = 11),
// or falling edges at T2 (T2I = 10). In compare mode 0 (T2CM = 0) a match drives the register's
// P1 pin high and the overflow of timer 2 drives it low again, and the program's writes to the
// pin have no effect; in mode 1 (T2CM = 1) they go to a shadow latch, which a match copies onto
// the pin. Every match sets the register's flag IEX3 to IEX6 in IRCON.

namespace {

constexpr std::uint8_t kCompare = 2;
constexpr std::uint64_t kNoMatch = ~std::uint64_t{0};

std::uint8_t CompareMask(std::uint8_t ccen) {
    std::uint8_t mask = 0;
    for (int channel = 0; channel < 4; ++channel) {
        if (ModeOf(ccen, channel) == kCompare) {
            mask = static_cast<std::uint8_t>(mask | (1u << channel));
        }
    }
    return mask;
}

} // namespace

void CEmulator::UpdateCompare() {
    m_compareAt.fill(kNoMatch);
    m_compareOverflowAt = kNoMatch;
    m_compareNext = kNoMatch;
    if (Features().m_timer2 != Timer2Kind::kCompareUnit) {
        return;
    }
    const std::uint8_t ccen = RawSfr(sfr::kCcen);
    const std::uint8_t t2con = RawSfr(sfr::kT2con);
    // Matches are foreseen while timer 2 counts cycles; a closing gate (a change at P1.7) comes
    // here again, and edge counting finds its matches as each edge counts (compareCounted).
    const std::uint8_t input = t2con & 0x03;
    const bool counting = input == 0x01 || (input == 0x03 && (PortPins(1) & 0x80) != 0);
    if (CompareMask(ccen) == 0 || !counting) {
        return;
    }
    m_timers.Sync(*this, m_cycles);
    const unsigned count = (static_cast<unsigned>(RawSfr(sfr::kTh2)) << 8) | RawSfr(sfr::kTl2);
    // After an overflow timer 2 starts again from CRC in reload mode 0, else from 0000h.
    const unsigned start =
        (t2con & 0x18) == 0x10
            ? (static_cast<unsigned>(RawSfr(sfr::kCrch)) << 8) | RawSfr(sfr::kCrcl)
            : 0;
    const std::uint64_t phase = m_timers.Timer2Phase();
    const bool halved = (t2con & 0x80) != 0; // T2PS: a step every second machine cycle
    const auto cyclesFor = [&](std::uint64_t steps) {
        return m_cycles + (halved ? 2 * steps - phase : steps);
    };
    for (int channel = 0; channel < 4; ++channel) {
        if (ModeOf(ccen, channel) != kCompare) {
            continue;
        }
        const std::uint8_t low = kLowByte[channel];
        const unsigned value =
            (static_cast<unsigned>(RawSfr(static_cast<std::uint8_t>(low + 1))) << 8) | RawSfr(low);
        std::uint64_t steps;
        if (value > count) {
            steps = value - count;
        } else if (value >= start) { // through the overflow
            steps = (0x10000u - count) + (value - start);
        } else {
            continue; // the count never gets there
        }
        m_compareAt[static_cast<std::size_t>(channel)] = cyclesFor(steps);
        m_compareNext = std::min(m_compareNext, m_compareAt[static_cast<std::size_t>(channel)]);
    }
    if (!(t2con & 0x04)) { // mode 0 ends its pulses at the overflow
        m_compareOverflowAt = cyclesFor(0x10000u - count);
        m_compareNext = std::min(m_compareNext, m_compareOverflowAt);
    }
}

void CEmulator::ServiceCompare() {
    ServiceCompareUntil(m_cycles);
}

void CEmulator::ServiceCompareBeforeWrite() {
    // The instruction writes in its last cycle; what fell due before it follows the old setup,
    // which the write would otherwise recompute away.
    if (m_stepCycles == 0) {
        return;
    }
    const std::uint64_t due = m_compareNext;
    const std::uint64_t last = WriteCycle() - 1;
    if (due > last) {
        return;
    }
    ServiceCompareUntil(last);
    m_irq.Update(*this, due);
}

void CEmulator::ServiceCompareUntil(std::uint64_t now) {
    if (now < m_compareNext) {
        return;
    }
    // The overflow first: a match at the reload value comes with it.
    if (m_compareOverflowAt <= now) {
        CompareOverflow();
    }
    for (int channel = 0; channel < 4; ++channel) {
        if (m_compareAt[static_cast<std::size_t>(channel)] <= now) {
            CompareMatch(channel);
        }
    }
    UpdateCompare();
}

void CEmulator::CompareOverflow() {
    if (!(RawSfr(sfr::kT2con) & 0x04)) { // mode 0 ends its pulses
        RawSfr(sfr::kP1) &= static_cast<std::uint8_t>(~CompareMask(RawSfr(sfr::kCcen)));
    }
}

void CEmulator::CompareMatch(int channel) {
    std::uint8_t& latch = RawSfr(sfr::kP1);
    const auto bit = static_cast<std::uint8_t>(1u << channel);
    const bool high = (RawSfr(sfr::kT2con) & 0x04) ? (m_compareShadow & bit) != 0 : true;
    latch = static_cast<std::uint8_t>(high ? (latch | bit) : (latch & ~bit));
    RawSfr(sfr::kIrcon) |= static_cast<std::uint8_t>(0x04u << channel); // IEX3 to IEX6
}

void CEmulator::CompareCounted(bool overflowed) {
    const std::uint8_t ccen = RawSfr(sfr::kCcen);
    if (CompareMask(ccen) == 0) {
        return;
    }
    if (overflowed) {
        CompareOverflow();
    }
    const unsigned count = (static_cast<unsigned>(RawSfr(sfr::kTh2)) << 8) | RawSfr(sfr::kTl2);
    for (int channel = 0; channel < 4; ++channel) {
        const std::uint8_t low = kLowByte[channel];
        const unsigned value =
            (static_cast<unsigned>(RawSfr(static_cast<std::uint8_t>(low + 1))) << 8) | RawSfr(low);
        if (ModeOf(ccen, channel) == kCompare && value == count) {
            CompareMatch(channel);
        }
    }
}

std::uint8_t CEmulator::CompareLatchWrite(std::uint8_t value) {
    const std::uint8_t mask = CompareMask(RawSfr(sfr::kCcen));
    if (mask == 0) {
        return value;
    }
    if (RawSfr(sfr::kT2con) & 0x04) {
        m_compareShadow = static_cast<std::uint8_t>((m_compareShadow & ~mask) | (value & mask));
    }
    // The compare pins' latch bits belong to the compare unit alone.
    return static_cast<std::uint8_t>((value & ~mask) | (RawSfr(sfr::kP1) & mask));
}

} // namespace zandrel
