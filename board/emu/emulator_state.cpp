// The machine state of the emulator and its parts, field by field: padding never enters a
// snapshot, so two equal machines give equal bytes.
#include "emu/ad_converter.h"
#include "emu/board_memory.h"
#include "emu/emulator.h"
#include "emu/interrupt_controller.h"
#include "emu/serial_line.h"
#include "emu/state_reader.h"
#include "emu/state_writer.h"
#include "emu/timers.h"
#include "emu/uart.h"
#include "emu/watchdog.h"

#include <cmath>

namespace zandrel {

namespace {

constexpr std::uint32_t kStateTag = 0x5A53494D; // marks the start of an emulator state

bool FiniteTime(double t) {
    return std::isfinite(t) && t >= 0;
}

} // namespace

void CBoardMemory::SaveRam(CStateWriter& out) const {
    out.PutBytes(m_code.data() + 0x8000, 0x8000);
    out.PutBytes(m_data.data(), m_data.size());
}

void CBoardMemory::LoadRam(CStateReader& in) {
    in.GetBytes(m_code.data() + 0x8000, 0x8000);
    in.GetBytes(m_data.data(), m_data.size());
}

void CTimers::Save(CStateWriter& out) const {
    out.Put(m_synced);
    out.Put(m_t1Overflows);
    out.Put(m_t2Overflows);
    out.Put(m_t2Phase);
}

bool CTimers::Load(CStateReader& in) {
    in.Get(m_synced);
    in.Get(m_t1Overflows);
    in.Get(m_t2Overflows);
    in.Get(m_t2Phase);
    return m_t2Phase < 2;
}

void CSerialLine::Save(CStateWriter& out) const {
    out.Put(m_count);
    for (int i = 0; i < m_count; ++i) {
        const Frame& f = FrameAt(i);
        out.Put(f.start);
        out.Put(f.bitCycles);
        out.Put(f.bits);
        out.Put(f.count);
    }
    out.Put(m_cursor);
    out.Put(m_lineEnd);
}

bool CSerialLine::Load(CStateReader& in) {
    Clear();
    int count = 0;
    in.Get(count);
    if (count < 0 || count > kCapacity) {
        return false;
    }
    for (int i = 0; i < count; ++i) {
        Frame& f = m_frames[static_cast<std::size_t>(i)];
        in.Get(f.start);
        in.Get(f.bitCycles);
        in.Get(f.bits);
        in.Get(f.count);
        if (!FiniteTime(f.start) || !(f.bitCycles > 0) || f.bitCycles > kMaxBitCycles ||
            (f.count != 10 && f.count != 11)) {
            return false;
        }
    }
    m_count = count;
    in.Get(m_cursor);
    in.Get(m_lineEnd);
    return m_cursor >= 0 && m_cursor <= m_count && FiniteTime(m_lineEnd);
}

void CUart::Save(CStateWriter& out, std::uint64_t now) const {
    out.Put(m_txWaiting);
    out.Put(m_txData);
    out.Put(m_txNinth);
    out.Put(m_txLineFree);
    out.Put(m_resetTime);
    out.Put(m_tiCycle);
    m_line.Save(out);
    out.Put(m_rxFrom);
    out.Put(m_rxCycle);
    out.Put(m_rxFrame.data);
    out.Put(m_rxFrame.ninthBit);
    out.Put(m_rxFrame.stopBit);
    out.Put(m_rxFrame.startEdge);
    out.Put(m_rxFrame.doneTime);
    out.Put(m_rxScan.valid);
    out.Put(m_rxScan.from);
    out.Put(m_rxScan.bitCycles);
    out.Put(m_rxScan.dataBits);
    out.Put(m_rxScan.resume);
    out.Put(m_rxMode0);
    out.Put(m_rxBuffer);
    out.Put(m_lastScon);
    int first = 0;
    while (first < m_queueCount &&
           m_queue[static_cast<std::size_t>((m_queueHead + first) % kQueueSize)].endCycle <= now) {
        ++first;
    }
    out.Put(m_queueCount - first);
    for (int i = first; i < m_queueCount; ++i) {
        const UartTxByte& b = m_queue[static_cast<std::size_t>((m_queueHead + i) % kQueueSize)];
        out.Put(b.endCycle);
        out.Put(b.bitCycles);
        out.Put(b.data);
        out.Put(b.ninthBit);
        out.Put(b.mode);
    }
}

bool CUart::Load(CStateReader& in) {
    in.Get(m_txWaiting);
    in.Get(m_txData);
    in.Get(m_txNinth);
    in.Get(m_txLineFree);
    in.Get(m_resetTime);
    in.Get(m_tiCycle);
    if (!m_line.Load(in)) {
        return false;
    }
    in.Get(m_rxFrom);
    in.Get(m_rxCycle);
    in.Get(m_rxFrame.data);
    in.Get(m_rxFrame.ninthBit);
    in.Get(m_rxFrame.stopBit);
    in.Get(m_rxFrame.startEdge);
    in.Get(m_rxFrame.doneTime);
    in.Get(m_rxScan.valid);
    in.Get(m_rxScan.from);
    in.Get(m_rxScan.bitCycles);
    in.Get(m_rxScan.dataBits);
    in.Get(m_rxScan.resume);
    in.Get(m_rxMode0);
    in.Get(m_rxBuffer);
    in.Get(m_lastScon);
    int count = 0;
    in.Get(count);
    if (count < 0 || count > kQueueSize) {
        return false;
    }
    m_queueHead = 0;
    m_queueCount = count;
    for (int i = 0; i < count; ++i) {
        UartTxByte& b = m_queue[static_cast<std::size_t>(i)];
        in.Get(b.endCycle);
        in.Get(b.bitCycles);
        in.Get(b.data);
        in.Get(b.ninthBit);
        in.Get(b.mode);
    }
    return FiniteTime(m_txLineFree) && FiniteTime(m_resetTime) && FiniteTime(m_rxFrom) &&
           m_rxScan.dataBits >= 0 && m_rxScan.dataBits <= 9 && std::isfinite(m_rxScan.from) &&
           std::isfinite(m_rxScan.bitCycles) && std::isfinite(m_rxScan.resume);
}

void CInterruptController::Save(CStateWriter& out) const {
    out.Put(m_pending);
    out.Put(m_hold);
    out.Put(m_inService);
    out.Put(m_source);
    out.Put(m_level);
    out.Put(m_eligible);
}

bool CInterruptController::Load(CStateReader& in) {
    in.Get(m_pending);
    in.Get(m_hold);
    in.Get(m_inService);
    in.Get(m_source);
    in.Get(m_level);
    in.Get(m_eligible);
    return m_source >= -1 && m_source < 16 && m_level < 4;
}

void CAdConverter::Save(CStateWriter& out) const {
    out.PutBytes(m_inputs.data(), m_inputs.size());
    out.Put(m_doneCycle);
}

bool CAdConverter::Load(CStateReader& in) {
    in.GetBytes(m_inputs.data(), m_inputs.size());
    in.Get(m_doneCycle);
    return true;
}

void CWatchdog::Save(CStateWriter& out) const {
    out.Put(m_running);
    out.Put(m_from);
    out.Put(m_wdtCycle);
}

bool CWatchdog::Load(CStateReader& in) {
    in.Get(m_running);
    in.Get(m_from);
    in.Get(m_wdtCycle);
    return true;
}

void CEmulator::SaveState(std::vector<std::uint8_t>& out) const {
    CStateWriter w(out);
    w.Put(kStateTag);
    w.Put(m_pc);
    w.Put(m_bank);
    w.Put(m_cycles);
    w.Put(m_nextEvent);
    w.Put(m_stopped);
    w.Put(m_power);
    w.Put(m_resetEnd);
    for (std::uint64_t at : m_compareAt) {
        w.Put(at);
    }
    w.Put(m_compareOverflowAt);
    w.Put(m_compareNext);
    w.Put(m_compareShadow);
    w.Put(m_lastWasInterrupt);
    w.Put(m_stepCycles);
    w.PutBytes(m_iram.data(), m_iram.size());
    w.PutBytes(m_sfr.data(), m_sfr.size());
    w.PutBytes(m_portInput.data(), m_portInput.size());
    m_mem.SaveRam(w);
    m_timers.Save(w);
    m_uart.Save(w, m_cycles);
    m_irq.Save(w);
    m_adc.Save(w);
    m_watchdog.Save(w);
}

bool CEmulator::LoadState(std::span<const std::uint8_t> bytes) {
    CStateReader r(bytes);
    std::uint32_t tag = 0;
    r.Get(tag);
    if (tag != kStateTag) {
        return false;
    }
    r.Get(m_pc);
    r.Get(m_bank);
    r.Get(m_cycles);
    r.Get(m_nextEvent);
    SetNextEvent(m_nextEvent);
    r.Get(m_stopped);
    r.Get(m_power);
    r.Get(m_resetEnd);
    for (std::uint64_t& at : m_compareAt) {
        r.Get(at);
    }
    r.Get(m_compareOverflowAt);
    r.Get(m_compareNext);
    r.Get(m_compareShadow);
    r.Get(m_lastWasInterrupt);
    r.Get(m_stepCycles);
    r.GetBytes(m_iram.data(), m_iram.size());
    r.GetBytes(m_sfr.data(), m_sfr.size());
    r.GetBytes(m_portInput.data(), m_portInput.size());
    m_mem.LoadRam(r);
    bool ok =
        m_timers.Load(r) && m_uart.Load(r) && m_irq.Load(r) && m_adc.Load(r) && m_watchdog.Load(r);
    ok = ok && r.Complete() && (m_bank & ~0x18) == 0 && m_bank == (RawPsw() & 0x18) &&
         static_cast<std::uint8_t>(m_power) <= static_cast<std::uint8_t>(PowerState::kInReset);
    if (!ok) {
        // Whatever half arrived, the machine is left as after a reset of an empty board.
        m_cycles = 0;
        FillMemories(0);
        Reset();
    }
    return ok;
}

} // namespace zandrel
