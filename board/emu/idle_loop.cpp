// Fast-forward through a loop that only waits: an instruction that jumps to itself while a flag
// it tests can change only at a peripheral event. Skipping its rounds in one go gives the same
// machine state at the same cycle as running them, and lets a waiting board cost nothing.

#include "emu/emulator.h"

#include <algorithm>

namespace zandrel {

namespace {

constexpr std::uint64_t kLoopCycles = 2; // SJMP, AJMP, LJMP, JB and JNB alike

} // namespace

bool CEmulator::WaitsInPlace() const {
    const std::uint16_t pc = m_pc;
    const std::uint8_t op = Code(pc);
    const auto at = [&](int offset) { return Code(static_cast<std::uint16_t>(pc + offset)); };
    switch (op) {
    case 0x80: // SJMP $
        return at(1) == 0xFE;
    case 0x02: // LJMP $
        return ((at(1) << 8) | at(2)) == pc;
    case 0x20:   // JB bit,$
    case 0x30: { // JNB bit,$
        if (at(2) != 0xFD) {
            return false;
        }
        const std::uint8_t bit = at(1);
        const std::uint8_t byte = BitByte(bit);
        // Flags that only events raise: RAM bits (changed by nothing while no interrupt can
        // come), TCON (timer overflows, edges on the INT pins) and SCON (TI, RI).
        std::uint8_t value;
        if (bit < 0x80) {
            value = m_iram[byte];
        } else if (byte == sfr::kTcon || byte == sfr::kScon) {
            value = RawSfr(byte);
        } else {
            return false;
        }
        const bool set = ((value >> (bit & 7)) & 1) != 0;
        return set == (op == 0x20);
    }
    default:
        if ((op & 0x1F) == 0x01) { // AJMP $
            const auto next = static_cast<std::uint16_t>(pc + 2);
            return ((next & 0xF800) | ((op & 0xE0) << 3) | at(1)) == pc;
        }
        return false;
    }
}

std::uint64_t CEmulator::SkipIdleLoop(std::uint64_t until) {
    if (m_power != PowerState::kRunning) {
        // Idle or power-down: nothing happens before the next peripheral event.
        if (m_power == PowerState::kIdle && m_irq.Pending()) {
            return 0;
        }
        std::uint64_t event =
            std::min({m_timers.NextEvent(*this), m_uart.NextEvent(), m_adc.NextEvent()});
        if (m_power == PowerState::kInReset) {
            event = m_resetEnd;
        }
        const std::uint64_t stop = std::min(until, event);
        if (m_cycles >= stop) {
            return 0;
        }
        const std::uint64_t skipped = stop - m_cycles;
        m_cycles = stop;
        SetNextEvent(m_cycles);
        return skipped;
    }
    const std::uint64_t end = std::min(until, m_nextEvent);
    if (m_cycles >= end || m_stopped || m_irq.Pending() || m_irq.Held() || m_breakpointCount != 0 ||
        !WaitsInPlace()) {
        return 0;
    }
    // Every round that would begin before the end runs; the next boundary is at or past it.
    const std::uint64_t rounds = (end - m_cycles + kLoopCycles - 1) / kLoopCycles;
    m_cycles += rounds * kLoopCycles;
    m_lastWasInterrupt = false;
    return rounds * kLoopCycles;
}

} // namespace zandrel
