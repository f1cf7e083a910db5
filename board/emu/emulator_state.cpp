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

bool finiteTime(double t) {
    return std::isfinite(t) && t >= 0;
}

} // namespace

void CBoardMemory::saveRam(CStateWriter& out) const {
    out.putBytes(m_code.data() + 0x8000, 0x8000);
    out.putBytes(m_data.data(), m_data.size());
}

void CBoardMemory::loadRam(CStateReader& in) {
    in.getBytes(m_code.data() + 0x8000, 0x8000);
    in.getBytes(m_data.data(), m_data.size());
}

void CTimers::save(CStateWriter& out) const {
    out.put(m_synced);
    out.put(m_t1Overflows);
    out.put(m_t2Overflows);
    out.put(m_t2Phase);
}

bool CTimers::load(CStateReader& in) {
    in.get(m_synced);
    in.get(m_t1Overflows);
    in.get(m_t2Overflows);
    in.get(m_t2Phase);
    return m_t2Phase < 2;
}

void CSerialLine::save(CStateWriter& out) const {
    out.put(m_count);
    for (int i = 0; i < m_count; ++i) {
        const Frame& f = frameAt(i);
        out.put(f.start);
        out.put(f.bitCycles);
        out.put(f.bits);
        out.put(f.count);
    }
    out.put(m_cursor);
    out.put(m_lineEnd);
}

bool CSerialLine::load(CStateReader& in) {
    clear();
    int count = 0;
    in.get(count);
    if (count < 0 || count > kCapacity) {
        return false;
    }
    for (int i = 0; i < count; ++i) {
        Frame& f = m_frames[static_cast<std::size_t>(i)];
        in.get(f.start);
        in.get(f.bitCycles);
        in.get(f.bits);
        in.get(f.count);
        if (!finiteTime(f.start) || !(f.bitCycles > 0) || f.bitCycles > kMaxBitCycles ||
            (f.count != 10 && f.count != 11)) {
            return false;
        }
    }
    m_count = count;
    in.get(m_cursor);
    in.get(m_lineEnd);
    return m_cursor >= 0 && m_cursor <= m_count && finiteTime(m_lineEnd);
}

void CUart::save(CStateWriter& out, std::uint64_t now) const {
    out.put(m_txWaiting);
    out.put(m_txData);
    out.put(m_txNinth);
    out.put(m_txLineFree);
    out.put(m_resetTime);
    out.put(m_tiCycle);
    m_line.save(out);
    out.put(m_rxFrom);
    out.put(m_rxCycle);
    out.put(m_rxFrame.data);
    out.put(m_rxFrame.ninthBit);
    out.put(m_rxFrame.stopBit);
    out.put(m_rxFrame.startEdge);
    out.put(m_rxFrame.doneTime);
    out.put(m_rxScan.valid);
    out.put(m_rxScan.from);
    out.put(m_rxScan.bitCycles);
    out.put(m_rxScan.dataBits);
    out.put(m_rxScan.resume);
    out.put(m_rxMode0);
    out.put(m_rxBuffer);
    out.put(m_lastScon);
    int first = 0;
    while (first < m_queueCount &&
           m_queue[static_cast<std::size_t>((m_queueHead + first) % kQueueSize)].endCycle <= now) {
        ++first;
    }
    out.put(m_queueCount - first);
    for (int i = first; i < m_queueCount; ++i) {
        const UartTxByte& b = m_queue[static_cast<std::size_t>((m_queueHead + i) % kQueueSize)];
        out.put(b.endCycle);
        out.put(b.bitCycles);
        out.put(b.data);
        out.put(b.ninthBit);
        out.put(b.mode);
    }
}

bool CUart::load(CStateReader& in) {
    in.get(m_txWaiting);
    in.get(m_txData);
    in.get(m_txNinth);
    in.get(m_txLineFree);
    in.get(m_resetTime);
    in.get(m_tiCycle);
    if (!m_line.load(in)) {
        return false;
    }
    in.get(m_rxFrom);
    in.get(m_rxCycle);
    in.get(m_rxFrame.data);
    in.get(m_rxFrame.ninthBit);
    in.get(m_rxFrame.stopBit);
    in.get(m_rxFrame.startEdge);
    in.get(m_rxFrame.doneTime);
    in.get(m_rxScan.valid);
    in.get(m_rxScan.from);
    in.get(m_rxScan.bitCycles);
    in.get(m_rxScan.dataBits);
    in.get(m_rxScan.resume);
    in.get(m_rxMode0);
    in.get(m_rxBuffer);
    in.get(m_lastScon);
    int count = 0;
    in.get(count);
    if (count < 0 || count > kQueueSize) {
        return false;
    }
    m_queueHead = 0;
    m_queueCount = count;
    for (int i = 0; i < count; ++i) {
        UartTxByte& b = m_queue[static_cast<std::size_t>(i)];
        in.get(b.endCycle);
        in.get(b.bitCycles);
        in.get(b.data);
        in.get(b.ninthBit);
        in.get(b.mode);
    }
    return finiteTime(m_txLineFree) && finiteTime(m_resetTime) && finiteTime(m_rxFrom) &&
           m_rxScan.dataBits >= 0 && m_rxScan.dataBits <= 9 && std::isfinite(m_rxScan.from) &&
           std::isfinite(m_rxScan.bitCycles) && std::isfinite(m_rxScan.resume);
}

void CInterruptController::save(CStateWriter& out) const {
    out.put(m_pending);
    out.put(m_hold);
    out.put(m_inService);
    out.put(m_source);
    out.put(m_level);
    out.put(m_eligible);
}

bool CInterruptController::load(CStateReader& in) {
    in.get(m_pending);
    in.get(m_hold);
    in.get(m_inService);
    in.get(m_source);
    in.get(m_level);
    in.get(m_eligible);
    return m_source >= -1 && m_source < 16 && m_level < 4;
}

void CAdConverter::save(CStateWriter& out) const {
    out.putBytes(m_inputs.data(), m_inputs.size());
    out.put(m_doneCycle);
}

bool CAdConverter::load(CStateReader& in) {
    in.getBytes(m_inputs.data(), m_inputs.size());
    in.get(m_doneCycle);
    return true;
}

void CWatchdog::save(CStateWriter& out) const {
    out.put(m_running);
    out.put(m_from);
    out.put(m_wdtCycle);
}

bool CWatchdog::load(CStateReader& in) {
    in.get(m_running);
    in.get(m_from);
    in.get(m_wdtCycle);
    return true;
}

void CEmulator::saveState(std::vector<std::uint8_t>& out) const {
    CStateWriter w(out);
    w.put(kStateTag);
    w.put(m_pc);
    w.put(m_bank);
    w.put(m_cycles);
    w.put(m_nextEvent);
    w.put(m_stopped);
    w.put(m_power);
    w.put(m_resetEnd);
    for (std::uint64_t at : m_compareAt) {
        w.put(at);
    }
    w.put(m_compareOverflowAt);
    w.put(m_compareNext);
    w.put(m_compareShadow);
    w.put(m_lastWasInterrupt);
    w.put(m_stepCycles);
    w.putBytes(m_iram.data(), m_iram.size());
    w.putBytes(m_sfr.data(), m_sfr.size());
    w.putBytes(m_portInput.data(), m_portInput.size());
    m_mem.saveRam(w);
    m_timers.save(w);
    m_uart.save(w, m_cycles);
    m_irq.save(w);
    m_adc.save(w);
    m_watchdog.save(w);
}

bool CEmulator::loadState(std::span<const std::uint8_t> bytes) {
    CStateReader r(bytes);
    std::uint32_t tag = 0;
    r.get(tag);
    if (tag != kStateTag) {
        return false;
    }
    r.get(m_pc);
    r.get(m_bank);
    r.get(m_cycles);
    r.get(m_nextEvent);
    r.get(m_stopped);
    r.get(m_power);
    r.get(m_resetEnd);
    for (std::uint64_t& at : m_compareAt) {
        r.get(at);
    }
    r.get(m_compareOverflowAt);
    r.get(m_compareNext);
    r.get(m_compareShadow);
    r.get(m_lastWasInterrupt);
    r.get(m_stepCycles);
    r.getBytes(m_iram.data(), m_iram.size());
    r.getBytes(m_sfr.data(), m_sfr.size());
    r.getBytes(m_portInput.data(), m_portInput.size());
    m_mem.loadRam(r);
    bool ok =
        m_timers.load(r) && m_uart.load(r) && m_irq.load(r) && m_adc.load(r) && m_watchdog.load(r);
    ok = ok && r.complete() && (m_bank & ~0x18) == 0 && m_bank == (rawPsw() & 0x18) &&
         static_cast<std::uint8_t>(m_power) <= static_cast<std::uint8_t>(PowerState::kInReset);
    if (!ok) {
        // Whatever half arrived, the machine is left as after a reset of an empty board.
        m_cycles = 0;
        fillMemories(0);
        reset();
    }
    return ok;
}

} // namespace zandrel
