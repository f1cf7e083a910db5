#include "emu/uart.h"

#include "emu/emulator.h"

#include <algorithm>
#include <cmath>

namespace zandrel {

namespace {

using u8 = std::uint8_t;

constexpr u8 kRi = 0x01;
constexpr u8 kTi = 0x02;
constexpr u8 kRb8 = 0x04;
constexpr u8 kTb8 = 0x08;
constexpr u8 kRen = 0x10;
constexpr u8 kSm2 = 0x20;

int ModeOf(u8 scon) {
    return scon >> 6;
}

std::uint64_t CycleAt(double t) {
    return static_cast<std::uint64_t>(std::ceil(t));
}

} // namespace

void CUart::Reset(std::uint64_t now) {
    m_txWaiting = false;
    m_txLineFree = static_cast<double>(now);
    m_resetTime = static_cast<double>(now);
    m_tiCycle = kNever;
    m_rxFrom = std::max(m_rxFrom, static_cast<double>(now));
    m_rxCycle = kNever;
    m_rxMode0 = false;
    m_rxBuffer = 0;
    m_lastScon = 0;
}

double CUart::BitCycles(const CEmulator& cpu, bool receiver) const {
    const u8 scon = cpu.RawSfr(sfr::kScon);
    const bool smod = (cpu.RawSfr(sfr::kPcon) & 0x80) != 0;
    switch (ModeOf(scon)) {
    case 0:
        return 1; // shift register: one bit per machine cycle
    case 2:
        return (smod ? 32.0 : 64.0) / 12.0;
    default:
        break;
    }
    if (cpu.Features().m_timer2 == Timer2Kind::kBaudGenerator) {
        const u8 t2con = cpu.RawSfr(sfr::kT2con);
        if (t2con & (receiver ? 0x20 : 0x10)) {
            const double period = cpu.m_timers.Timer2BaudPeriod(cpu);
            return period > 0 ? 16 * period : 0;
        }
    }
    if (cpu.Features().m_80535Units && (cpu.RawSfr(sfr::kAdcon) & 0x80)) {
        // The internal generator: crystal / 2496, doubled by SMOD.
        return (smod ? 1248.0 : 2496.0) / 12.0;
    }
    const double period = cpu.m_timers.Timer1Period(cpu);
    return period > 0 ? period * (smod ? 16 : 32) : 0;
}

double CUart::NextBitClock(CEmulator& cpu, double now, double bc) const {
    // A frame starts at the next rollover of the divide-by-16 counter that makes the bit clock,
    // not at the write to SBUF. With a timer as baud source that counter counts its overflows
    // (one in two with SMOD = 0).
    const u8 scon = cpu.RawSfr(sfr::kScon);
    CTimers& timers = cpu.m_timers;
    timers.Sync(cpu, cpu.Cycles());
    if (ModeOf(scon) != 2 && !(cpu.Features().m_80535Units && (cpu.RawSfr(sfr::kAdcon) & 0x80))) {
        const bool t2 = cpu.Features().m_timer2 == Timer2Kind::kBaudGenerator &&
                        (cpu.RawSfr(sfr::kT2con) & 0x10);
        const std::uint64_t divide = t2 ? 16 : ((cpu.RawSfr(sfr::kPcon) & 0x80) ? 16 : 32);
        const std::uint64_t count = t2 ? timers.Timer2Overflows() : timers.Timer1Overflows();
        const double first = t2 ? timers.Timer2ToOverflow(cpu) : timers.Timer1ToOverflow(cpu);
        const double period = bc / static_cast<double>(divide);
        if (first > 0) {
            const std::uint64_t left = divide - count % divide;
            return now + first + static_cast<double>(left - 1) * period;
        }
    }
    // Fixed dividers of the crystal run from reset.
    const double steps = std::ceil((now - m_resetTime) / bc);
    return m_resetTime + steps * bc;
}

double CUart::TxBitCycles(const CEmulator& cpu) const {
    return BitCycles(cpu, false);
}

double CUart::RxBitCycles(const CEmulator& cpu) const {
    return BitCycles(cpu, true);
}

void CUart::SbufWritten(CEmulator& cpu, std::uint8_t value) {
    m_txData = value;
    m_txNinth = (cpu.RawSfr(sfr::kScon) & kTb8) ? 1 : 0;
    StartTx(cpu, static_cast<double>(cpu.Cycles()));
}

void CUart::StartTx(CEmulator& cpu, double now) {
    const int mode = ModeOf(cpu.RawSfr(sfr::kScon));
    const double bc = TxBitCycles(cpu);
    if (!(bc > 0)) {
        // No baud clock: the frame waits in the shift register until one runs.
        m_txWaiting = true;
        m_tiCycle = kNever;
        return;
    }
    m_txWaiting = false;
    const double start = std::max(mode == 0 ? now : NextBitClock(cpu, now, bc), m_txLineFree);
    const int bits = mode == 0 ? 8 : (mode == 1 ? 10 : 11);
    // TI rises when the stop bit begins (after the 8th bit in mode 0).
    const double ti = start + (mode == 0 ? 8 : bits - 1) * bc;
    const double end = start + bits * bc;
    m_txLineFree = end;
    m_tiCycle = CycleAt(ti);
    UartTxByte out;
    out.endCycle = CycleAt(end);
    out.bitCycles = bc;
    out.data = m_txData;
    out.ninthBit = mode == 0 ? 0 : (mode == 1 ? 1 : m_txNinth);
    out.mode = static_cast<std::uint8_t>(mode);
    if (m_queueCount == kQueueSize) {
        m_queueHead = (m_queueHead + 1) % kQueueSize;
        --m_queueCount;
        ++m_lost;
    }
    m_queue[static_cast<std::size_t>((m_queueHead + m_queueCount) % kQueueSize)] = out;
    ++m_queueCount;
}

bool CUart::TakeTransmitted(UartTxByte& out, std::uint64_t now) {
    if (m_queueCount == 0) {
        return false;
    }
    const UartTxByte& first = m_queue[static_cast<std::size_t>(m_queueHead)];
    if (first.endCycle > now) {
        return false;
    }
    out = first;
    m_queueHead = (m_queueHead + 1) % kQueueSize;
    --m_queueCount;
    return true;
}

void CUart::SconWritten(CEmulator& cpu) {
    const u8 scon = cpu.RawSfr(sfr::kScon);
    const double now = static_cast<double>(cpu.Cycles());
    const bool renRose = (scon & kRen) && !(m_lastScon & kRen);
    const bool modeChanged = ModeOf(scon) != ModeOf(m_lastScon);
    m_lastScon = scon;
    if (!(scon & kRen) || modeChanged) {
        m_rxCycle = kNever;
        m_rxMode0 = false;
    }
    if (renRose || modeChanged) {
        // The receiver only sees edges from the moment it is enabled.
        m_rxFrom = std::max(m_rxFrom, now);
    }
    if (m_txWaiting) {
        StartTx(cpu, now);
    }
    if (m_rxCycle == kNever) {
        ScheduleRx(cpu);
    }
}

void CUart::RateChanged(CEmulator& cpu) {
    const double now = static_cast<double>(cpu.Cycles());
    if (m_txWaiting) {
        StartTx(cpu, now);
    }
    // A frame whose start edge is still to come is timed at the new rate.
    if (!m_rxMode0 && (m_rxCycle == kNever || m_rxFrame.startEdge > now)) {
        ScheduleRx(cpu);
    }
}

void CUart::ScheduleRx(CEmulator& cpu) {
    const u8 scon = cpu.RawSfr(sfr::kScon);
    m_rxCycle = kNever;
    if (!(scon & kRen)) {
        return;
    }
    const int mode = ModeOf(scon);
    if (mode == 0) {
        // Mode 0 receives when REN = 1 and RI = 0: eight bits, one per machine cycle.
        if (scon & kRi) {
            return;
        }
        const double now = static_cast<double>(cpu.Cycles());
        unsigned value = 0;
        for (int k = 0; k < 8; ++k) {
            value |= static_cast<unsigned>(m_line.Level(now + k + 0.5)) << k;
        }
        m_rxFrame = CSerialLine::Received{};
        m_rxFrame.data = static_cast<u8>(value);
        m_rxFrame.doneTime = now + 8;
        m_rxMode0 = true;
        m_rxCycle = CycleAt(m_rxFrame.doneTime);
        return;
    }
    const double bc = RxBitCycles(cpu);
    const int dataBits = mode == 1 ? 8 : 9;
    const bool known = m_rxScan.valid && m_rxScan.from <= m_rxFrom && m_rxScan.bitCycles == bc &&
                       m_rxScan.dataBits == dataBits;
    const double from = known ? std::max(m_rxFrom, m_rxScan.resume) : m_rxFrom;
    CSerialLine::Received frame;
    double resume = 0;
    if (m_line.Receive(from, bc, dataBits, frame, &resume)) {
        m_rxFrame = frame;
        m_rxCycle = CycleAt(frame.doneTime);
        m_rxScan.valid = false;
        return;
    }
    // The false starts that lie in the past are over: the receiver waits from there on, and the
    // line may forget them.
    m_rxFrom = std::max(m_rxFrom, std::min(resume, static_cast<double>(cpu.Cycles())));
    m_rxScan = RxScan{true, m_rxFrom, bc, dataBits, resume};
}

void CUart::Service(CEmulator& cpu, std::uint64_t now) {
    u8& scon = cpu.RawSfr(sfr::kScon);
    if (m_tiCycle <= now) {
        m_tiCycle = kNever;
        scon |= kTi;
    }
    if (m_rxCycle > now) {
        return;
    }
    m_rxCycle = kNever;
    if (m_rxMode0) {
        m_rxMode0 = false;
        m_rxBuffer = m_rxFrame.data;
        scon |= kRi;
        m_lastScon = scon;
        // The shift register has read the line up to here; what passed before is gone.
        m_rxFrom = std::max(m_rxFrom, m_rxFrame.doneTime);
        m_line.DiscardBefore(m_rxFrom);
        return;
    }
    const CSerialLine::Received& f = m_rxFrame;
    const int mode = ModeOf(scon);
    // Mode 1 checks the stop bit under SM2, modes 2 and 3 the ninth bit; RB8 gets what came.
    const u8 bit = mode == 1 ? f.stopBit : f.ninthBit;
    if (!(scon & kRi) && (!(scon & kSm2) || bit)) {
        m_rxBuffer = f.data;
        scon = static_cast<u8>((scon & ~kRb8) | (bit ? kRb8 : 0) | kRi);
    }
    m_lastScon = scon;
    m_rxFrom = f.doneTime;
    m_line.DiscardBefore(m_rxFrom);
    ScheduleRx(cpu);
}

int CUart::Inject(CEmulator& cpu, std::uint8_t byte, double bitCycles) {
    const double now = static_cast<double>(cpu.Cycles());
    const u8 scon = cpu.RawSfr(sfr::kScon);
    if (!(scon & kRen) || ModeOf(scon) == 0) {
        // A deaf receiver, or the shift register, which samples the line only as it runs: what
        // passed the line before now is gone.
        m_rxFrom = std::max(m_rxFrom, now);
    } else if (m_rxCycle == kNever) {
        // Still waiting for a start bit: let it pass the false starts that are over.
        ScheduleRx(cpu);
    }
    m_line.DiscardBefore(std::min(m_rxFrom, now));
    const double start = m_line.Send(byte, bitCycles, now);
    if (start < 0) {
        return -1;
    }
    // The new frame may change what a pending reception samples after the old line end.
    if (!m_rxMode0 && (m_rxCycle == kNever || m_rxFrame.doneTime > start)) {
        ScheduleRx(cpu);
    }
    return 0;
}

} // namespace zandrel
