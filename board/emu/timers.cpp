#include "emu/timers.h"

#include "emu/emulator.h"

#include <algorithm>
#include <limits>

namespace zandrel {

namespace {

using u8 = std::uint8_t;
using u64 = std::uint64_t;
constexpr u64 kNever = std::numeric_limits<u64>::max();

constexpr u8 kTf0 = 0x20;
constexpr u8 kTr0 = 0x10;
constexpr u8 kTf1 = 0x80;
constexpr u8 kTr1 = 0x40;

/// Counts n steps in timer mode 0 (13 bits: TH and the low 5 bits of TL), 1 (16 bits) or
/// 2 (TL reloaded from TH); returns the number of overflows.
u64 Count(int mode, u8& tl, u8& th, u64 n) {
    switch (mode) {
    case 0: {
        const u64 total = ((static_cast<u64>(th) << 5) | (tl & 0x1F)) + n;
        const auto v = static_cast<unsigned>(total & 0x1FFF);
        th = static_cast<u8>(v >> 5);
        // The upper three bits of TL take no part in the 13-bit count.
        tl = static_cast<u8>((tl & 0xE0) | (v & 0x1F));
        return total >> 13;
    }
    case 1: {
        const u64 total = ((static_cast<u64>(th) << 8) | tl) + n;
        th = static_cast<u8>(total >> 8);
        tl = static_cast<u8>(total);
        return total >> 16;
    }
    default: {
        if (tl + n < 256) {
            tl = static_cast<u8>(tl + n);
            return 0;
        }
        const u64 rest = n - (256 - tl);
        const u64 period = 256u - th;
        tl = static_cast<u8>(th + rest % period);
        return 1 + rest / period;
    }
    }
}

u64 Count8(u8& reg, u64 n) {
    const u64 total = reg + n;
    reg = static_cast<u8>(total);
    return total >> 8;
}

/// Counts n steps of a 16-bit counter that reloads on overflow (or wraps to 0 when not).
u64 Count16(std::uint16_t& v, std::uint16_t reload, bool reloads, u64 n) {
    if (!reloads) {
        const u64 total = v + n;
        v = static_cast<std::uint16_t>(total);
        return total >> 16;
    }
    if (v + n < 0x10000) {
        v = static_cast<std::uint16_t>(v + n);
        return 0;
    }
    const u64 rest = n - (0x10000 - v);
    const u64 period = 0x10000u - reload;
    v = static_cast<std::uint16_t>(reload + rest % period);
    return 1 + rest / period;
}

u64 ToOverflow(int mode, u8 tl, u8 th) {
    switch (mode) {
    case 0:
        return 0x2000u - ((static_cast<unsigned>(th) << 5) | (tl & 0x1F));
    case 1:
        return 0x10000u - ((static_cast<unsigned>(th) << 8) | tl);
    default:
        return 0x100u - tl;
    }
}

} // namespace

bool CTimers::TimerRuns(const CEmulator& cpu, int timer) const {
    const u8 tmod = cpu.RawSfr(sfr::kTmod);
    const u8 tcon = cpu.RawSfr(sfr::kTcon);
    const u8 nib = timer == 0 ? (tmod & 0x0F) : (tmod >> 4);
    const u8 p3 = cpu.PortPins(3);
    bool run = false;
    if (timer == 0) {
        run = (tcon & kTr0) != 0;
    } else {
        if ((nib & 3) == 3) {
            return false;
        }
        // With timer 0 in mode 3, TH0 takes TR1 and TF1 over: timer 1 then runs without a run
        // bit of its own, and only switching it into mode 3 stops it.
        const bool timer0Split = (tmod & 0x03) == 0x03;
        run = timer0Split || (tcon & kTr1) != 0;
    }
    const bool gate = (nib & 0x08) != 0;
    const bool intHigh = (p3 & (timer == 0 ? 0x04 : 0x08)) != 0;
    return run && (!gate || intHigh);
}

bool CTimers::Timer2Runs(const CEmulator& cpu) const {
    const u8 t2con = cpu.RawSfr(sfr::kT2con);
    if (cpu.Features().m_timer2 == Timer2Kind::kBaudGenerator) {
        return (t2con & 0x06) == 0x04; // TR2, counting machine cycles
    }
    if (cpu.Features().m_timer2 == Timer2Kind::kCompareUnit) {
        const u8 input = t2con & 0x03;
        return input == 1 || (input == 3 && (cpu.PortPins(1) & 0x80) != 0);
    }
    return false;
}

void CTimers::Sync(CEmulator& cpu, std::uint64_t now) {
    if (now <= m_synced) {
        return;
    }
    const u64 n = now - m_synced;
    m_synced = now;
    Advance01(cpu, n);
    if (cpu.Features().m_timer2 != Timer2Kind::kNone) {
        Advance2(cpu, n);
    }
}

void CTimers::Advance01(CEmulator& cpu, std::uint64_t n) {
    const u8 tmod = cpu.RawSfr(sfr::kTmod);
    u8& tcon = cpu.RawSfr(sfr::kTcon);
    const int mode0 = tmod & 3;
    const int mode1 = (tmod >> 4) & 3;
    if (mode0 == 3) {
        if (TimerRuns(cpu, 0) && !(tmod & 0x04) && Count8(cpu.RawSfr(sfr::kTl0), n) != 0) {
            tcon |= kTf0;
        }
        if ((tcon & kTr1) && Count8(cpu.RawSfr(sfr::kTh0), n) != 0) {
            tcon |= kTf1;
        }
    } else if (TimerRuns(cpu, 0) && !(tmod & 0x04)) {
        if (Count(mode0, cpu.RawSfr(sfr::kTl0), cpu.RawSfr(sfr::kTh0), n) != 0) {
            tcon |= kTf0;
        }
    }
    if (TimerRuns(cpu, 1) && !(tmod & 0x40)) {
        const u64 ov = Count(mode1, cpu.RawSfr(sfr::kTl1), cpu.RawSfr(sfr::kTh1), n);
        m_t1Overflows += ov;
        // With timer 0 in mode 3, TF1 belongs to TH0.
        if (ov != 0 && mode0 != 3) {
            tcon |= kTf1;
        }
    }
}

void CTimers::Advance2(CEmulator& cpu, std::uint64_t n) {
    if (!Timer2Runs(cpu)) {
        return;
    }
    const u8 t2con = cpu.RawSfr(sfr::kT2con);
    if (cpu.Features().m_timer2 == Timer2Kind::kBaudGenerator) {
        const bool baud = (t2con & 0x30) != 0;
        // As a baud-rate generator timer 2 counts at half the crystal rate: 6 per machine cycle.
        const u64 ov = Count2(cpu, baud ? 6 * n : n);
        if (baud) {
            m_t2Overflows += ov;
        }
    } else {
        u64 steps = n;
        if (t2con & 0x80) {
            steps = (n + m_t2Phase) / 2;
            m_t2Phase = static_cast<u8>((n + m_t2Phase) & 1);
        }
        Count2(cpu, steps);
    }
}

std::uint64_t CTimers::Count2(CEmulator& cpu, std::uint64_t steps) {
    u8& t2con = cpu.RawSfr(sfr::kT2con);
    u8& tl = cpu.RawSfr(sfr::kTl2);
    u8& th = cpu.RawSfr(sfr::kTh2);
    auto v = static_cast<std::uint16_t>((th << 8) | tl);
    const auto reload =
        static_cast<std::uint16_t>((cpu.RawSfr(sfr::kRcap2h) << 8) | cpu.RawSfr(sfr::kRcap2l));
    u64 ov = 0;
    if (cpu.Features().m_timer2 == Timer2Kind::kBaudGenerator) {
        const bool baud = (t2con & 0x30) != 0;
        ov = Count16(v, reload, baud || !(t2con & 0x01), steps);
        if (ov != 0 && !baud) {
            t2con |= 0x80;
        }
    } else {
        ov = Count16(v, reload, (t2con & 0x18) == 0x10, steps);
        if (ov != 0) {
            cpu.RawSfr(sfr::kIrcon) |= 0x40;
        }
    }
    th = static_cast<u8>(v >> 8);
    tl = static_cast<u8>(v);
    return ov;
}

std::uint64_t CTimers::NextEvent(const CEmulator& cpu) const {
    const u8 tmod = cpu.RawSfr(sfr::kTmod);
    const u8 tcon = cpu.RawSfr(sfr::kTcon);
    const int mode0 = tmod & 3;
    const int mode1 = (tmod >> 4) & 3;
    u64 best = kNever;
    auto consider = [&best](u64 cycles) { best = std::min(best, cycles); };
    if (mode0 == 3) {
        if (!(tcon & kTf0) && TimerRuns(cpu, 0) && !(tmod & 0x04)) {
            consider(0x100u - cpu.RawSfr(sfr::kTl0));
        }
        if (!(tcon & kTf1) && (tcon & kTr1)) {
            consider(0x100u - cpu.RawSfr(sfr::kTh0));
        }
    } else if (!(tcon & kTf0) && TimerRuns(cpu, 0) && !(tmod & 0x04)) {
        consider(ToOverflow(mode0, cpu.RawSfr(sfr::kTl0), cpu.RawSfr(sfr::kTh0)));
    }
    if (mode0 != 3 && !(tcon & kTf1) && TimerRuns(cpu, 1) && !(tmod & 0x40)) {
        consider(ToOverflow(mode1, cpu.RawSfr(sfr::kTl1), cpu.RawSfr(sfr::kTh1)));
    }
    if (cpu.Features().m_timer2 != Timer2Kind::kNone && Timer2Runs(cpu)) {
        const u8 t2con = cpu.RawSfr(sfr::kT2con);
        const u64 left = 0x10000u - ((static_cast<unsigned>(cpu.RawSfr(sfr::kTh2)) << 8) |
                                     cpu.RawSfr(sfr::kTl2));
        if (cpu.Features().m_timer2 == Timer2Kind::kBaudGenerator) {
            if (!(t2con & 0x80) && !(t2con & 0x30)) {
                consider(left);
            }
        } else if (!(cpu.RawSfr(sfr::kIrcon) & 0x40)) {
            consider((t2con & 0x80) ? 2 * left - m_t2Phase : left);
        }
    }
    return best == kNever ? kNever : m_synced + best;
}

void CTimers::InputEdge(CEmulator& cpu, int input) {
    const u8 tmod = cpu.RawSfr(sfr::kTmod);
    u8& tcon = cpu.RawSfr(sfr::kTcon);
    switch (input) {
    case 0:
        if ((tmod & 0x04) && TimerRuns(cpu, 0)) {
            const u64 ov = (tmod & 3) == 3
                               ? Count8(cpu.RawSfr(sfr::kTl0), 1)
                               : Count(tmod & 3, cpu.RawSfr(sfr::kTl0), cpu.RawSfr(sfr::kTh0), 1);
            if (ov != 0) {
                tcon |= kTf0;
            }
        }
        return;
    case 1:
        if ((tmod & 0x40) && TimerRuns(cpu, 1)) {
            if (Count((tmod >> 4) & 3, cpu.RawSfr(sfr::kTl1), cpu.RawSfr(sfr::kTh1), 1) != 0 &&
                (tmod & 3) != 3) {
                tcon |= kTf1;
            }
        }
        return;
    default:
        break;
    }
    if (cpu.Features().m_timer2 == Timer2Kind::kNone) {
        return;
    }
    u8& t2con = cpu.RawSfr(sfr::kT2con);
    u8& tl = cpu.RawSfr(sfr::kTl2);
    u8& th = cpu.RawSfr(sfr::kTh2);
    u8& rl = cpu.RawSfr(sfr::kRcap2l);
    u8& rh = cpu.RawSfr(sfr::kRcap2h);
    if (cpu.Features().m_timer2 == Timer2Kind::kBaudGenerator) {
        if (input == 2) {
            if ((t2con & 0x06) == 0x06) {
                Count2(cpu, 1);
            }
        } else if (t2con & 0x08) { // T2EX with EXEN2
            t2con |= 0x40;
            if (t2con & 0x30) {
                return; // baud-rate mode: only EXF2
            }
            if (t2con & 0x01) {
                rl = tl;
                rh = th;
            } else {
                tl = rl;
                th = rh;
            }
        }
        return;
    }
    // 80535
    if (input == 2) {
        if ((t2con & 0x03) == 0x02) {
            cpu.CompareCounted(Count2(cpu, 1) != 0);
        }
    } else if ((t2con & 0x18) == 0x18) {
        tl = rl;
        th = rh;
        if (cpu.RawSfr(sfr::kIen1) & 0x80) {
            cpu.RawSfr(sfr::kIrcon) |= 0x80;
        }
    }
}

double CTimers::Timer1Period(const CEmulator& cpu) const {
    const u8 tmod = cpu.RawSfr(sfr::kTmod);
    if ((tmod & 0x40) || !TimerRuns(cpu, 1)) {
        return 0;
    }
    switch ((tmod >> 4) & 3) {
    case 0:
        return 0x2000;
    case 1:
        return 0x10000;
    default:
        return 0x100 - cpu.RawSfr(sfr::kTh1);
    }
}

double CTimers::Timer2BaudPeriod(const CEmulator& cpu) const {
    if (cpu.Features().m_timer2 != Timer2Kind::kBaudGenerator || !Timer2Runs(cpu)) {
        return 0;
    }
    const unsigned reload =
        (static_cast<unsigned>(cpu.RawSfr(sfr::kRcap2h)) << 8) | cpu.RawSfr(sfr::kRcap2l);
    return (0x10000u - reload) / 6.0;
}

double CTimers::Timer1ToOverflow(const CEmulator& cpu) const {
    const u8 tmod = cpu.RawSfr(sfr::kTmod);
    if ((tmod & 0x40) || !TimerRuns(cpu, 1)) {
        return 0;
    }
    return static_cast<double>(
        ToOverflow((tmod >> 4) & 3, cpu.RawSfr(sfr::kTl1), cpu.RawSfr(sfr::kTh1)));
}

double CTimers::Timer2ToOverflow(const CEmulator& cpu) const {
    if (cpu.Features().m_timer2 != Timer2Kind::kBaudGenerator || !Timer2Runs(cpu)) {
        return 0;
    }
    const unsigned v = (static_cast<unsigned>(cpu.RawSfr(sfr::kTh2)) << 8) | cpu.RawSfr(sfr::kTl2);
    return (0x10000u - v) / 6.0;
}

} // namespace zandrel
