#pragma once

// The step of one instruction, shared by Step() (a switch by opcode) and Run() (threaded code):
// included only by the emulator's own sources.
#include "emu/emulator.h"
#include "emu/handler_table.h"

namespace zandrel {

template <int N, bool W> [[gnu::always_inline]] inline int CEmulator::ExecuteOpcode() {
    // The handler of the slot called directly, with the length and cycles folded in; the
    // operand bytes it does not use are not fetched.
    constexpr ExecSlot slot = kExecSlots<W>[N];
    const std::uint16_t pc = m_pc;
    m_pc = static_cast<std::uint16_t>(pc + slot.length);
    m_stepCycles = slot.cycles;
    slot.handler(*this, N, m_mem.Code(static_cast<std::uint16_t>(pc + 1)),
                 m_mem.Code(static_cast<std::uint16_t>(pc + 2)));
    m_stepCycles = 0;
    if constexpr (N == 0xA5) { // the reserved opcode stops the CPU: nothing ran
        m_stopped = false;
        return kStepReserved;
    }
    return slot.cycles;
}

template <bool W> [[gnu::always_inline]] inline bool CEmulator::EndInstruction(int cycles) {
    m_cycles += static_cast<std::uint64_t>(cycles);
    if (m_cycles >= m_nextEvent) {
        ServiceEvents();
    }
    // The call follows the instruction during which the request was polled.
    if (m_irq.Ready(m_cycles)) [[unlikely]] {
        WakeFromIdle(); // a request due as idle begins ends it at once
        CallInterrupt<W>();
        return true;
    }
    return false;
}

} // namespace zandrel
