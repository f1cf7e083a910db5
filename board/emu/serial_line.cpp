#include "emu/serial_line.h"

#include <algorithm>
#include <cmath>

namespace zandrel {

double CSerialLine::Send(std::uint8_t data, double bitCycles, double earliest, bool withNinth,
                         std::uint8_t ninthBit) {
    // A bit longer than a day even at 12 MHz is no serial line: refuse it rather than
    // compute times beyond what a cycle count can hold.
    if (m_count >= kCapacity || !(bitCycles > 0) || bitCycles > kMaxBitCycles ||
        !std::isfinite(earliest) || earliest < 0) {
        return -1;
    }
    Frame f;
    f.start = std::max(earliest, m_lineEnd);
    f.bitCycles = bitCycles;
    f.count = withNinth ? 11 : 10;
    // Bit 0 is the start bit (0); the stop bit (1) comes last.
    f.bits = static_cast<std::uint16_t>(data << 1);
    if (withNinth) {
        f.bits = static_cast<std::uint16_t>(f.bits | ((ninthBit & 1) << 9));
    }
    f.bits = static_cast<std::uint16_t>(f.bits | (1u << (f.count - 1)));
    m_frames[static_cast<std::size_t>((m_head + m_count) % kCapacity)] = f;
    ++m_count;
    m_lineEnd = FrameEnd(f);
    return f.start;
}

int CSerialLine::FrameAfter(double t) const {
    // Frames follow each other in time, so their ends rise with the index.
    int i = std::min(m_cursor, m_count);
    while (i > 0 && FrameEnd(FrameAt(i - 1)) > t) {
        --i;
    }
    while (i < m_count && FrameEnd(FrameAt(i)) <= t) {
        ++i;
    }
    m_cursor = i;
    return i;
}

int CSerialLine::Level(double t) const {
    const int i = FrameAfter(t);
    if (i == m_count) {
        return 1;
    }
    const Frame& f = FrameAt(i);
    if (t < f.start) {
        return 1;
    }
    const auto k = static_cast<int>(std::floor((t - f.start) / f.bitCycles));
    return (f.bits >> std::clamp(k, 0, f.count - 1)) & 1;
}

bool CSerialLine::NextFallingEdge(double from, double& edge) const {
    for (int i = FrameAfter(from); i < m_count; ++i) {
        const Frame& f = FrameAt(i);
        if (FrameEnd(f) <= from) {
            continue;
        }
        // The level before a frame is always 1: idle or the previous stop bit.
        int previous = 1;
        for (int k = 0; k < f.count; ++k) {
            const int bit = (f.bits >> k) & 1;
            const double t = f.start + k * f.bitCycles;
            if (previous == 1 && bit == 0 && t >= from) {
                edge = t;
                return true;
            }
            previous = bit;
        }
    }
    return false;
}

int CSerialLine::SampleBit(double bitStart, double bitCycles) const {
    // Three samples at the 7th, 8th and 9th of sixteen steps of the bit; two of them decide.
    const int votes = Level(bitStart + bitCycles * (7.0 / 16)) +
                      Level(bitStart + bitCycles * (8.0 / 16)) +
                      Level(bitStart + bitCycles * (9.0 / 16));
    return votes >= 2 ? 1 : 0;
}

bool CSerialLine::Receive(double from, double bitCycles, int dataBits, Received& out,
                          double* resume) const {
    if (resume != nullptr) {
        *resume = from;
    }
    if (!(bitCycles > 0)) {
        return false;
    }
    double t = from;
    double edge = 0;
    while (NextFallingEdge(t, edge)) {
        // A start bit must still be low in its middle; otherwise it was a glitch: look again.
        if (SampleBit(edge, bitCycles) != 0) {
            t = edge + bitCycles * (9.0 / 16);
            // Samples past the line's end may still meet a frame queued later.
            if (resume != nullptr && t < m_lineEnd) {
                *resume = t;
            }
            continue;
        }
        unsigned value = 0;
        for (int k = 0; k < dataBits; ++k) {
            value |= static_cast<unsigned>(SampleBit(edge + (k + 1) * bitCycles, bitCycles)) << k;
        }
        out.data = static_cast<std::uint8_t>(value);
        out.ninthBit = dataBits > 8 ? static_cast<std::uint8_t>((value >> 8) & 1) : 0;
        const double stopStart = edge + (dataBits + 1) * bitCycles;
        out.stopBit = static_cast<std::uint8_t>(SampleBit(stopStart, bitCycles));
        out.doneTime = stopStart + bitCycles * (9.0 / 16);
        out.startEdge = edge;
        return true;
    }
    if (resume != nullptr && t < m_lineEnd) {
        // No edge from t to the line's end; a new frame starts at the end at the earliest.
        *resume = m_lineEnd;
    }
    return false;
}

void CSerialLine::DiscardBefore(double t) {
    while (m_count > 0 && FrameEnd(FrameAt(0)) <= t) {
        m_head = (m_head + 1) % kCapacity;
        --m_count;
        m_cursor = std::max(m_cursor - 1, 0);
    }
}

void CSerialLine::Clear() {
    m_head = 0;
    m_count = 0;
    m_cursor = 0;
    m_lineEnd = 0;
}

} // namespace zandrel
