#pragma once

#include "emu/emulator.h"

#include <cstdint>

namespace zandrel {

/// The instruction handlers, grouped by family in arith_ops.h, logic_ops.h, move_ops.h,
/// branch_ops.h and bit_ops.h, all inline so that the dispatch by opcode inlines them.
/// Internal to the emulator: the handler table points at them.
struct CpuOps {
    using u8 = std::uint8_t;
    using Cpu = CEmulator;

    static std::uint16_t relTarget(const Cpu& c, u8 r) {
        return static_cast<std::uint16_t>(c.m_pc + static_cast<std::int8_t>(r));
    }
    /// ADD and ADDC: result in A, CY, AC and OV from the one helper.
    static void addFlags(Cpu& c, u8 operand, bool carryIn);
    /// SUBB: A - operand - CY, with borrow into CY and AC, OV for signed overflow.
    static void subbFlags(Cpu& c, u8 operand);
    static bool bit(Cpu& c, u8 b) { return c.readBit(b); }
    static bool bitLatch(Cpu& c, u8 b) { return c.readBitLatch(b); }
    /// An SFR bit as seen one machine cycle into the instruction (timers counted that far).
    static bool bitAfterOneCycle(Cpu& c, u8 b, bool latch) {
        ++c.m_cycles;
        const bool v = latch ? c.readBitLatch(b) : c.readBit(b);
        --c.m_cycles;
        return v;
    }
    static u8 riAddr(Cpu& c, u8 op) { return c.regRef(op & 1); }
    /// The bit jumps sample their bit in their second cycle: a timer flag rising in the first
    /// cycle is already seen.
    static bool readBitLate(Cpu& c, u8 b, bool latch) {
        if (b < 0x80 || Cpu::plainSfr(Cpu::bitByte(b))) {
            return latch ? bitLatch(c, b) : bit(c, b);
        }
        return bitAfterOneCycle(c, b, latch);
    }
    static void jumpIf(Cpu& c, bool cond, u8 r) {
        if (cond) {
            c.setPc(relTarget(c, r));
        }
    }

    // arith
    static void addImm(Cpu&, u8, u8, u8);
    static void addDir(Cpu&, u8, u8, u8);
    static void addInd(Cpu&, u8, u8, u8);
    static void addReg(Cpu&, u8, u8, u8);
    static void addcImm(Cpu&, u8, u8, u8);
    static void addcDir(Cpu&, u8, u8, u8);
    static void addcInd(Cpu&, u8, u8, u8);
    static void addcReg(Cpu&, u8, u8, u8);
    static void subbImm(Cpu&, u8, u8, u8);
    static void subbDir(Cpu&, u8, u8, u8);
    static void subbInd(Cpu&, u8, u8, u8);
    static void subbReg(Cpu&, u8, u8, u8);
    static void incA(Cpu&, u8, u8, u8);
    static void incDir(Cpu&, u8, u8, u8);
    static void incInd(Cpu&, u8, u8, u8);
    static void incReg(Cpu&, u8, u8, u8);
    static void incDptr(Cpu&, u8, u8, u8);
    static void decA(Cpu&, u8, u8, u8);
    static void decDir(Cpu&, u8, u8, u8);
    static void decInd(Cpu&, u8, u8, u8);
    static void decReg(Cpu&, u8, u8, u8);
    static void mulAb(Cpu&, u8, u8, u8);
    static void divAb(Cpu&, u8, u8, u8);
    static void daA(Cpu&, u8, u8, u8);

    // logic
    static void anlDirA(Cpu&, u8, u8, u8);
    static void anlDirImm(Cpu&, u8, u8, u8);
    static void anlImm(Cpu&, u8, u8, u8);
    static void anlDir(Cpu&, u8, u8, u8);
    static void anlInd(Cpu&, u8, u8, u8);
    static void anlReg(Cpu&, u8, u8, u8);
    static void orlDirA(Cpu&, u8, u8, u8);
    static void orlDirImm(Cpu&, u8, u8, u8);
    static void orlImm(Cpu&, u8, u8, u8);
    static void orlDir(Cpu&, u8, u8, u8);
    static void orlInd(Cpu&, u8, u8, u8);
    static void orlReg(Cpu&, u8, u8, u8);
    static void xrlDirA(Cpu&, u8, u8, u8);
    static void xrlDirImm(Cpu&, u8, u8, u8);
    static void xrlImm(Cpu&, u8, u8, u8);
    static void xrlDir(Cpu&, u8, u8, u8);
    static void xrlInd(Cpu&, u8, u8, u8);
    static void xrlReg(Cpu&, u8, u8, u8);
    static void clrA(Cpu&, u8, u8, u8);
    static void cplA(Cpu&, u8, u8, u8);
    static void rlA(Cpu&, u8, u8, u8);
    static void rlcA(Cpu&, u8, u8, u8);
    static void rrA(Cpu&, u8, u8, u8);
    static void rrcA(Cpu&, u8, u8, u8);
    static void swapA(Cpu&, u8, u8, u8);

    // move
    static void movAImm(Cpu&, u8, u8, u8);
    static void movADir(Cpu&, u8, u8, u8);
    static void movAInd(Cpu&, u8, u8, u8);
    static void movAReg(Cpu&, u8, u8, u8);
    static void movDirA(Cpu&, u8, u8, u8);
    static void movDirImm(Cpu&, u8, u8, u8);
    static void movDirDir(Cpu&, u8, u8, u8);
    static void movDirInd(Cpu&, u8, u8, u8);
    static void movDirReg(Cpu&, u8, u8, u8);
    static void movIndA(Cpu&, u8, u8, u8);
    static void movIndImm(Cpu&, u8, u8, u8);
    static void movIndDir(Cpu&, u8, u8, u8);
    static void movRegA(Cpu&, u8, u8, u8);
    static void movRegImm(Cpu&, u8, u8, u8);
    static void movRegDir(Cpu&, u8, u8, u8);
    static void movDptr(Cpu&, u8, u8, u8);
    static void movcPc(Cpu&, u8, u8, u8);
    static void movcDptr(Cpu&, u8, u8, u8);
    static void movxADptr(Cpu&, u8, u8, u8);
    static void movxAInd(Cpu&, u8, u8, u8);
    static void movxDptrA(Cpu&, u8, u8, u8);
    static void movxIndA(Cpu&, u8, u8, u8);
    static void push(Cpu&, u8, u8, u8);
    static void pop(Cpu&, u8, u8, u8);
    static void xchDir(Cpu&, u8, u8, u8);
    static void xchInd(Cpu&, u8, u8, u8);
    static void xchReg(Cpu&, u8, u8, u8);
    static void xchd(Cpu&, u8, u8, u8);

    // branch
    static void nop(Cpu&, u8, u8, u8);
    static void ajmp(Cpu&, u8, u8, u8);
    static void acall(Cpu&, u8, u8, u8);
    static void ljmp(Cpu&, u8, u8, u8);
    static void lcall(Cpu&, u8, u8, u8);
    static void ret(Cpu&, u8, u8, u8);
    static void reti(Cpu&, u8, u8, u8);
    static void sjmp(Cpu&, u8, u8, u8);
    static void jmpADptr(Cpu&, u8, u8, u8);
    static void jc(Cpu&, u8, u8, u8);
    static void jnc(Cpu&, u8, u8, u8);
    static void jz(Cpu&, u8, u8, u8);
    static void jnz(Cpu&, u8, u8, u8);
    static void cjneAImm(Cpu&, u8, u8, u8);
    static void cjneADir(Cpu&, u8, u8, u8);
    static void cjneIndImm(Cpu&, u8, u8, u8);
    static void cjneRegImm(Cpu&, u8, u8, u8);
    static void djnzDir(Cpu&, u8, u8, u8);
    static void djnzReg(Cpu&, u8, u8, u8);
    static void reserved(Cpu&, u8, u8, u8);

    // bit
    static void jbc(Cpu&, u8, u8, u8);
    static void jb(Cpu&, u8, u8, u8);
    static void jnb(Cpu&, u8, u8, u8);
    static void orlCBit(Cpu&, u8, u8, u8);
    static void orlCNotBit(Cpu&, u8, u8, u8);
    static void anlCBit(Cpu&, u8, u8, u8);
    static void anlCNotBit(Cpu&, u8, u8, u8);
    static void movBitC(Cpu&, u8, u8, u8);
    static void movCBit(Cpu&, u8, u8, u8);
    static void cplBit(Cpu&, u8, u8, u8);
    static void cplC(Cpu&, u8, u8, u8);
    static void clrBit(Cpu&, u8, u8, u8);
    static void clrC(Cpu&, u8, u8, u8);
    static void setbBit(Cpu&, u8, u8, u8);
    static void setbC(Cpu&, u8, u8, u8);
};

} // namespace zandrel
