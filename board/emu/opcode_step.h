#pragma once

// The step of one instruction, shared by Step() (a switch by opcode) and Run() (threaded code):
// included only by the emulator's own sources.
#include "emu/emulator.h"
#include "emu/handler_table.h"

namespace zandrel {

namespace opcode_step_detail {

/// What of the CPU's state beyond registers and RAM an instruction's handler can reach, read off
/// its operands in the shared description: the PC (branches, calls, returns, MOVC A,@A+PC), and
/// the out-of-line SFR code (which reads the PC, the cycle count and the instruction's cycles)
/// through the operand bytes that hold a direct or a bit address.
struct OpReach {
    bool pc = false;
    bool always = false; ///< RETI and A5h: out-of-line code whatever the operands
    std::uint8_t direct =
        0;            ///< bit 0: the first operand byte is a direct address, bit 1: the second
    bool bit = false; ///< the first operand byte is a bit address
};

constexpr OpReach ReachOf(int op) {
    const OpcodeInfo& info = kOpcodeTable[static_cast<std::size_t>(op)];
    OpReach r;
    r.always = op == 0x32 || op == kReservedOpcode;
    r.pc = r.always || op == 0x22; // RET
    int at = 1;                    // the operand byte the next operand takes
    for (OperandKind k : info.operands) {
        switch (k) {
        case OperandKind::kDirect:
            r.direct = static_cast<std::uint8_t>(r.direct | (at == 1 ? 1 : 2));
            ++at;
            break;
        case OperandKind::kDirectSrc:
            r.direct = static_cast<std::uint8_t>(r.direct | 1);
            ++at;
            break;
        case OperandKind::kDirectDst:
            r.direct = static_cast<std::uint8_t>(r.direct | 2);
            ++at;
            break;
        case OperandKind::kBit:
        case OperandKind::kNotBit:
            r.bit = true;
            ++at;
            break;
        case OperandKind::kRel:
        case OperandKind::kAddr11:
            r.pc = true;
            ++at;
            break;
        case OperandKind::kAddr16:
            r.pc = true;
            at += 2;
            break;
        case OperandKind::kAtAPc:
        case OperandKind::kAtADptr:
            r.pc = true;
            break;
        case OperandKind::kImm:
            ++at;
            break;
        case OperandKind::kImm16:
            at += 2;
            break;
        default:
            break;
        }
    }
    return r;
}

} // namespace opcode_step_detail

template <int N, bool W>
[[gnu::always_inline]] inline int CEmulator::ExecuteOpcode(std::uint16_t& pc,
                                                           std::uint64_t cycles) {
    // The handler of the slot called directly, with the length and cycles folded in; the
    // operand bytes it does not use are not fetched. The PC and the cycle count live in the
    // caller's locals: they are stored only where the handler can read them.
    using namespace opcode_step_detail;
    constexpr ExecSlot slot = kExecSlots<W>[N];
    constexpr OpReach reach = ReachOf(N);
    const std::uint8_t b1 = m_mem.Code(static_cast<std::uint16_t>(pc + 1));
    const std::uint8_t b2 = m_mem.Code(static_cast<std::uint16_t>(pc + 2));
    // A direct address reaches the out-of-line SFR code unless it is RAM or a plain SFR.
    const auto CallsOut = [](std::uint8_t address) {
        return address >= 0x80 && !PlainSfr(address);
    };
    bool full = reach.always;
    if constexpr ((reach.direct & 1) != 0) {
        full = full || CallsOut(b1);
    }
    if constexpr ((reach.direct & 2) != 0) {
        full = full || CallsOut(b2);
    }
    if constexpr (reach.bit) {
        full = full || CallsOut(BitByte(b1));
    }
    const auto next = static_cast<std::uint16_t>(pc + slot.length);
    if constexpr (reach.always || reach.direct != 0 || reach.bit) {
        if (full) {
            m_pc = next;
            m_cycles = cycles;
            m_stepCycles = slot.cycles;
            slot.handler(*this, N, b1, b2);
            m_stepCycles = 0;
            pc = m_pc;
            if constexpr (N == kReservedOpcode) { // the reserved opcode stops the CPU: nothing ran
                m_stopped = false;
                return kStepReserved;
            }
            return slot.cycles;
        }
    }
    if constexpr (reach.pc) {
        m_pc = next;
        slot.handler(*this, N, b1, b2);
        pc = m_pc;
    } else {
        slot.handler(*this, N, b1, b2);
        pc = next;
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
