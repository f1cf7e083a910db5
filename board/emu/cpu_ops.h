#pragma once

#include "emu/emulator.h"

#include <cstdint>

namespace zandrel {

/// The instruction handlers, grouped by family in arith_ops.h, logic_ops.h, move_ops.h,
/// branch_ops.h and bit_ops.h, all inline so that the dispatch by opcode inlines them.
/// Internal to the emulator: the handler table points at them. W: the copy that reports each
/// memory access to the watches, which the emulator runs while watches are set.
template <bool W> struct CpuOps {
    using u8 = std::uint8_t;
    using Cpu = CEmulator;

    [[gnu::always_inline]] static std::uint16_t RelTarget(const Cpu& c, u8 r) {
        return static_cast<std::uint16_t>(c.m_pc + static_cast<std::int8_t>(r));
    }
    /// ADD and ADDC: result in A, CY, AC and OV from the one helper.
    static void AddFlags(Cpu& c, u8 operand, bool carryIn);
    /// SUBB: A - operand - CY, with borrow into CY and AC, OV for signed overflow.
    static void SubbFlags(Cpu& c, u8 operand);
    [[gnu::always_inline]] static bool Bit(Cpu& c, u8 b) { return c.ReadBit<W>(b); }
    [[gnu::always_inline]] static bool BitLatch(Cpu& c, u8 b) { return c.ReadBitLatch<W>(b); }
    /// An SFR bit as seen one machine cycle into the instruction (timers counted that far).
    [[gnu::always_inline]] static bool BitAfterOneCycle(Cpu& c, u8 b, bool latch) {
        ++c.m_cycles;
        const bool v = latch ? c.ReadBitLatch<W>(b) : c.ReadBit<W>(b);
        --c.m_cycles;
        return v;
    }
    [[gnu::always_inline]] static u8 RiAddr(Cpu& c, u8 op) { return c.RegRead<W>(op & 1); }
    /// The bit jumps sample their bit in their second cycle: a timer flag rising in the first
    /// cycle is already seen.
    [[gnu::always_inline]] static bool ReadBitLate(Cpu& c, u8 b, bool latch) {
        if (b < 0x80 || Cpu::PlainSfr(Cpu::BitByte(b))) {
            return latch ? BitLatch(c, b) : Bit(c, b);
        }
        return BitAfterOneCycle(c, b, latch);
    }
    [[gnu::always_inline]] static void JumpIf(Cpu& c, bool cond, u8 r) {
        if (cond) {
            c.SetPc(RelTarget(c, r));
        }
    }

    // arith
    static void AddImm(Cpu&, u8, u8, u8);
    static void AddDir(Cpu&, u8, u8, u8);
    static void AddInd(Cpu&, u8, u8, u8);
    static void AddReg(Cpu&, u8, u8, u8);
    static void AddcImm(Cpu&, u8, u8, u8);
    static void AddcDir(Cpu&, u8, u8, u8);
    static void AddcInd(Cpu&, u8, u8, u8);
    static void AddcReg(Cpu&, u8, u8, u8);
    static void SubbImm(Cpu&, u8, u8, u8);
    static void SubbDir(Cpu&, u8, u8, u8);
    static void SubbInd(Cpu&, u8, u8, u8);
    static void SubbReg(Cpu&, u8, u8, u8);
    static void IncA(Cpu&, u8, u8, u8);
    static void IncDir(Cpu&, u8, u8, u8);
    static void IncInd(Cpu&, u8, u8, u8);
    static void IncReg(Cpu&, u8, u8, u8);
    static void IncDptr(Cpu&, u8, u8, u8);
    static void DecA(Cpu&, u8, u8, u8);
    static void DecDir(Cpu&, u8, u8, u8);
    static void DecInd(Cpu&, u8, u8, u8);
    static void DecReg(Cpu&, u8, u8, u8);
    static void MulAb(Cpu&, u8, u8, u8);
    static void DivAb(Cpu&, u8, u8, u8);
    static void DaA(Cpu&, u8, u8, u8);

    // logic
    static void AnlDirA(Cpu&, u8, u8, u8);
    static void AnlDirImm(Cpu&, u8, u8, u8);
    static void AnlImm(Cpu&, u8, u8, u8);
    static void AnlDir(Cpu&, u8, u8, u8);
    static void AnlInd(Cpu&, u8, u8, u8);
    static void AnlReg(Cpu&, u8, u8, u8);
    static void OrlDirA(Cpu&, u8, u8, u8);
    static void OrlDirImm(Cpu&, u8, u8, u8);
    static void OrlImm(Cpu&, u8, u8, u8);
    static void OrlDir(Cpu&, u8, u8, u8);
    static void OrlInd(Cpu&, u8, u8, u8);
    static void OrlReg(Cpu&, u8, u8, u8);
    static void XrlDirA(Cpu&, u8, u8, u8);
    static void XrlDirImm(Cpu&, u8, u8, u8);
    static void XrlImm(Cpu&, u8, u8, u8);
    static void XrlDir(Cpu&, u8, u8, u8);
    static void XrlInd(Cpu&, u8, u8, u8);
    static void XrlReg(Cpu&, u8, u8, u8);
    static void ClrA(Cpu&, u8, u8, u8);
    static void CplA(Cpu&, u8, u8, u8);
    static void RlA(Cpu&, u8, u8, u8);
    static void RlcA(Cpu&, u8, u8, u8);
    static void RrA(Cpu&, u8, u8, u8);
    static void RrcA(Cpu&, u8, u8, u8);
    static void SwapA(Cpu&, u8, u8, u8);

    // move
    static void MovAImm(Cpu&, u8, u8, u8);
    static void MovADir(Cpu&, u8, u8, u8);
    static void MovAInd(Cpu&, u8, u8, u8);
    static void MovAReg(Cpu&, u8, u8, u8);
    static void MovDirA(Cpu&, u8, u8, u8);
    static void MovDirImm(Cpu&, u8, u8, u8);
    static void MovDirDir(Cpu&, u8, u8, u8);
    static void MovDirInd(Cpu&, u8, u8, u8);
    static void MovDirReg(Cpu&, u8, u8, u8);
    static void MovIndA(Cpu&, u8, u8, u8);
    static void MovIndImm(Cpu&, u8, u8, u8);
    static void MovIndDir(Cpu&, u8, u8, u8);
    static void MovRegA(Cpu&, u8, u8, u8);
    static void MovRegImm(Cpu&, u8, u8, u8);
    static void MovRegDir(Cpu&, u8, u8, u8);
    static void MovDptr(Cpu&, u8, u8, u8);
    static void MovcPc(Cpu&, u8, u8, u8);
    static void MovcDptr(Cpu&, u8, u8, u8);
    static void MovxADptr(Cpu&, u8, u8, u8);
    static void MovxAInd(Cpu&, u8, u8, u8);
    static void MovxDptrA(Cpu&, u8, u8, u8);
    static void MovxIndA(Cpu&, u8, u8, u8);
    static void Push(Cpu&, u8, u8, u8);
    static void Pop(Cpu&, u8, u8, u8);
    static void XchDir(Cpu&, u8, u8, u8);
    static void XchInd(Cpu&, u8, u8, u8);
    static void XchReg(Cpu&, u8, u8, u8);
    static void Xchd(Cpu&, u8, u8, u8);

    // branch
    static void Nop(Cpu&, u8, u8, u8);
    static void Ajmp(Cpu&, u8, u8, u8);
    static void Acall(Cpu&, u8, u8, u8);
    static void Ljmp(Cpu&, u8, u8, u8);
    static void Lcall(Cpu&, u8, u8, u8);
    static void Ret(Cpu&, u8, u8, u8);
    static void Reti(Cpu&, u8, u8, u8);
    static void Sjmp(Cpu&, u8, u8, u8);
    static void JmpADptr(Cpu&, u8, u8, u8);
    static void Jc(Cpu&, u8, u8, u8);
    static void Jnc(Cpu&, u8, u8, u8);
    static void Jz(Cpu&, u8, u8, u8);
    static void Jnz(Cpu&, u8, u8, u8);
    static void CjneAImm(Cpu&, u8, u8, u8);
    static void CjneADir(Cpu&, u8, u8, u8);
    static void CjneIndImm(Cpu&, u8, u8, u8);
    static void CjneRegImm(Cpu&, u8, u8, u8);
    static void DjnzDir(Cpu&, u8, u8, u8);
    static void DjnzReg(Cpu&, u8, u8, u8);
    static void Reserved(Cpu&, u8, u8, u8);

    // bit
    static void Jbc(Cpu&, u8, u8, u8);
    static void Jb(Cpu&, u8, u8, u8);
    static void Jnb(Cpu&, u8, u8, u8);
    static void OrlCBit(Cpu&, u8, u8, u8);
    static void OrlCNotBit(Cpu&, u8, u8, u8);
    static void AnlCBit(Cpu&, u8, u8, u8);
    static void AnlCNotBit(Cpu&, u8, u8, u8);
    static void MovBitC(Cpu&, u8, u8, u8);
    static void MovCBit(Cpu&, u8, u8, u8);
    static void CplBit(Cpu&, u8, u8, u8);
    static void CplC(Cpu&, u8, u8, u8);
    static void ClrBit(Cpu&, u8, u8, u8);
    static void ClrC(Cpu&, u8, u8, u8);
    static void SetbBit(Cpu&, u8, u8, u8);
    static void SetbC(Cpu&, u8, u8, u8);
};

} // namespace zandrel
