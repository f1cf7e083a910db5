#pragma once

// Program branching: jumps, calls, returns, compares and loops; the reserved opcode.
#include "emu/cpu_ops.h"

namespace zandrel {

// 00h        NOP                    1 byte, 1 cycle    0000 0000
template <bool W> [[gnu::always_inline]] inline void CpuOps<W>::Nop(Cpu&, u8, u8, u8) {}
// x1h        AJMP addr11            2 bytes, 2 cycles  aaa0 0001   (page of the next instruction)
template <bool W> [[gnu::always_inline]] inline void CpuOps<W>::Ajmp(Cpu& c, u8 op, u8 b1, u8) {
    c.m_pc = static_cast<std::uint16_t>((c.m_pc & 0xF800) | ((op & 0xE0) << 3) | b1);
}
// x1h        ACALL addr11           2 bytes, 2 cycles  aaa1 0001
template <bool W> [[gnu::always_inline]] inline void CpuOps<W>::Acall(Cpu& c, u8 op, u8 b1, u8) {
    c.PushPc<W>();
    c.m_pc = static_cast<std::uint16_t>((c.m_pc & 0xF800) | ((op & 0xE0) << 3) | b1);
}
// 02h        LJMP addr16            3 bytes, 2 cycles  0000 0010
template <bool W> [[gnu::always_inline]] inline void CpuOps<W>::Ljmp(Cpu& c, u8, u8 b1, u8 b2) {
    c.m_pc = static_cast<std::uint16_t>((b1 << 8) | b2);
}
// 12h        LCALL addr16           3 bytes, 2 cycles  0001 0010
template <bool W> [[gnu::always_inline]] inline void CpuOps<W>::Lcall(Cpu& c, u8, u8 b1, u8 b2) {
    c.PushPc<W>();
    c.m_pc = static_cast<std::uint16_t>((b1 << 8) | b2);
}
// 22h        RET                    1 byte, 2 cycles   0010 0010
template <bool W> [[gnu::always_inline]] inline void CpuOps<W>::Ret(Cpu& c, u8, u8, u8) {
    const u8 hi = c.Pop<W>();
    const u8 lo = c.Pop<W>();
    c.m_pc = static_cast<std::uint16_t>((hi << 8) | lo);
}
// 32h        RETI                   1 byte, 2 cycles   0011 0010
template <bool W> [[gnu::always_inline]] inline void CpuOps<W>::Reti(Cpu& c, u8 op, u8 b1, u8 b2) {
    Ret(c, op, b1, b2);
    c.Reti();
}
// 80h        SJMP rel               2 bytes, 2 cycles  1000 0000
template <bool W> [[gnu::always_inline]] inline void CpuOps<W>::Sjmp(Cpu& c, u8, u8 b1, u8) {
    c.m_pc = RelTarget(c, b1);
}
// 73h        JMP @A+DPTR            1 byte, 2 cycles   0111 0011
template <bool W> [[gnu::always_inline]] inline void CpuOps<W>::JmpADptr(Cpu& c, u8, u8, u8) {
    c.m_pc = static_cast<std::uint16_t>(c.Dptr() + c.Acc());
}
// 40h        JC rel                 2 bytes, 2 cycles  0100 0000
template <bool W> [[gnu::always_inline]] inline void CpuOps<W>::Jc(Cpu& c, u8, u8 b1, u8) {
    JumpIf(c, c.Carry(), b1);
}
// 50h        JNC rel                2 bytes, 2 cycles  0101 0000
template <bool W> [[gnu::always_inline]] inline void CpuOps<W>::Jnc(Cpu& c, u8, u8 b1, u8) {
    JumpIf(c, !c.Carry(), b1);
}
// 60h        JZ rel                 2 bytes, 2 cycles  0110 0000
template <bool W> [[gnu::always_inline]] inline void CpuOps<W>::Jz(Cpu& c, u8, u8 b1, u8) {
    JumpIf(c, c.Acc() == 0, b1);
}
// 70h        JNZ rel                2 bytes, 2 cycles  0111 0000
template <bool W> [[gnu::always_inline]] inline void CpuOps<W>::Jnz(Cpu& c, u8, u8 b1, u8) {
    JumpIf(c, c.Acc() != 0, b1);
}

// B4h        CJNE A,#data,rel       3 bytes, 2 cycles  1011 0100   (CY = first < second)
template <bool W> [[gnu::always_inline]] inline void CpuOps<W>::CjneAImm(Cpu& c, u8, u8 b1, u8 b2) {
    const u8 a = c.Acc();
    c.SetCarry(a < b1);
    JumpIf(c, a != b1, b2);
}
// B5h        CJNE A,direct,rel      3 bytes, 2 cycles  1011 0101
template <bool W> [[gnu::always_inline]] inline void CpuOps<W>::CjneADir(Cpu& c, u8, u8 b1, u8 b2) {
    const u8 v = c.ReadDirect<W>(b1);
    const u8 a = c.Acc();
    c.SetCarry(a < v);
    JumpIf(c, a != v, b2);
}
// B6h-B7h    CJNE @Ri,#data,rel     3 bytes, 2 cycles  1011 011i
template <bool W>
[[gnu::always_inline]] inline void CpuOps<W>::CjneIndImm(Cpu& c, u8 op, u8 b1, u8 b2) {
    const u8 v = c.ReadIndirect<W>(RiAddr(c, op));
    c.SetCarry(v < b1);
    JumpIf(c, v != b1, b2);
}
// B8h-BFh    CJNE Rn,#data,rel      3 bytes, 2 cycles  1011 1rrr
template <bool W>
[[gnu::always_inline]] inline void CpuOps<W>::CjneRegImm(Cpu& c, u8 op, u8 b1, u8 b2) {
    const u8 v = c.RegRead<W>(op & 7);
    c.SetCarry(v < b1);
    JumpIf(c, v != b1, b2);
}
// D5h        DJNZ direct,rel        3 bytes, 2 cycles  1101 0101   (ports: latch)
template <bool W> [[gnu::always_inline]] inline void CpuOps<W>::DjnzDir(Cpu& c, u8, u8 b1, u8 b2) {
    const auto v = static_cast<u8>(c.ReadDirectLatch<W>(b1) - 1);
    c.WriteDirect<W>(b1, v);
    JumpIf(c, v != 0, b2);
}
// D8h-DFh    DJNZ Rn,rel            2 bytes, 2 cycles  1101 1rrr
template <bool W> [[gnu::always_inline]] inline void CpuOps<W>::DjnzReg(Cpu& c, u8 op, u8 b1, u8) {
    const auto v = static_cast<u8>(c.RegRead<W>(op & 7) - 1);
    c.RegWrite<W>(op & 7, v);
    JumpIf(c, v != 0, b1);
}
// A5h        reserved               1 byte: stops the emulator, the PC stays on it
template <bool W> [[gnu::always_inline]] inline void CpuOps<W>::Reserved(Cpu& c, u8, u8, u8) {
    --c.m_pc;
    c.m_stopped = true;
}

} // namespace zandrel
