#pragma once

// Program branching: jumps, calls, returns, compares and loops; the reserved opcode.
#include "emu/cpu_ops.h"

namespace zandrel {

// 00h        NOP                    1 byte, 1 cycle    0000 0000
inline void CpuOps::nop(Cpu&, u8, u8, u8) {}
// x1h        AJMP addr11            2 bytes, 2 cycles  aaa0 0001   (page of the next instruction)
inline void CpuOps::ajmp(Cpu& c, u8 op, u8 b1, u8) {
    c.m_pc = static_cast<std::uint16_t>((c.m_pc & 0xF800) | ((op & 0xE0) << 3) | b1);
}
// x1h        ACALL addr11           2 bytes, 2 cycles  aaa1 0001
inline void CpuOps::acall(Cpu& c, u8 op, u8 b1, u8) {
    c.pushPc();
    c.m_pc = static_cast<std::uint16_t>((c.m_pc & 0xF800) | ((op & 0xE0) << 3) | b1);
}
// 02h        LJMP addr16            3 bytes, 2 cycles  0000 0010
inline void CpuOps::ljmp(Cpu& c, u8, u8 b1, u8 b2) {
    c.m_pc = static_cast<std::uint16_t>((b1 << 8) | b2);
}
// 12h        LCALL addr16           3 bytes, 2 cycles  0001 0010
inline void CpuOps::lcall(Cpu& c, u8, u8 b1, u8 b2) {
    c.pushPc();
    c.m_pc = static_cast<std::uint16_t>((b1 << 8) | b2);
}
// 22h        RET                    1 byte, 2 cycles   0010 0010
inline void CpuOps::ret(Cpu& c, u8, u8, u8) {
    const u8 hi = c.pop();
    const u8 lo = c.pop();
    c.m_pc = static_cast<std::uint16_t>((hi << 8) | lo);
}
// 32h        RETI                   1 byte, 2 cycles   0011 0010
inline void CpuOps::reti(Cpu& c, u8 op, u8 b1, u8 b2) {
    ret(c, op, b1, b2);
    c.reti();
}
// 80h        SJMP rel               2 bytes, 2 cycles  1000 0000
inline void CpuOps::sjmp(Cpu& c, u8, u8 b1, u8) {
    c.m_pc = relTarget(c, b1);
}
// 73h        JMP @A+DPTR            1 byte, 2 cycles   0111 0011
inline void CpuOps::jmpADptr(Cpu& c, u8, u8, u8) {
    c.m_pc = static_cast<std::uint16_t>(c.dptr() + c.acc());
}
// 40h        JC rel                 2 bytes, 2 cycles  0100 0000
inline void CpuOps::jc(Cpu& c, u8, u8 b1, u8) {
    jumpIf(c, c.carry(), b1);
}
// 50h        JNC rel                2 bytes, 2 cycles  0101 0000
inline void CpuOps::jnc(Cpu& c, u8, u8 b1, u8) {
    jumpIf(c, !c.carry(), b1);
}
// 60h        JZ rel                 2 bytes, 2 cycles  0110 0000
inline void CpuOps::jz(Cpu& c, u8, u8 b1, u8) {
    jumpIf(c, c.acc() == 0, b1);
}
// 70h        JNZ rel                2 bytes, 2 cycles  0111 0000
inline void CpuOps::jnz(Cpu& c, u8, u8 b1, u8) {
    jumpIf(c, c.acc() != 0, b1);
}

// B4h        CJNE A,#data,rel       3 bytes, 2 cycles  1011 0100   (CY = first < second)
inline void CpuOps::cjneAImm(Cpu& c, u8, u8 b1, u8 b2) {
    const u8 a = c.acc();
    c.setCarry(a < b1);
    jumpIf(c, a != b1, b2);
}
// B5h        CJNE A,direct,rel      3 bytes, 2 cycles  1011 0101
inline void CpuOps::cjneADir(Cpu& c, u8, u8 b1, u8 b2) {
    const u8 v = c.readDirect(b1);
    const u8 a = c.acc();
    c.setCarry(a < v);
    jumpIf(c, a != v, b2);
}
// B6h-B7h    CJNE @Ri,#data,rel     3 bytes, 2 cycles  1011 011i
inline void CpuOps::cjneIndImm(Cpu& c, u8 op, u8 b1, u8 b2) {
    const u8 v = c.readIndirect(riAddr(c, op));
    c.setCarry(v < b1);
    jumpIf(c, v != b1, b2);
}
// B8h-BFh    CJNE Rn,#data,rel      3 bytes, 2 cycles  1011 1rrr
inline void CpuOps::cjneRegImm(Cpu& c, u8 op, u8 b1, u8 b2) {
    const u8 v = c.regRef(op & 7);
    c.setCarry(v < b1);
    jumpIf(c, v != b1, b2);
}
// D5h        DJNZ direct,rel        3 bytes, 2 cycles  1101 0101   (ports: latch)
inline void CpuOps::djnzDir(Cpu& c, u8, u8 b1, u8 b2) {
    const auto v = static_cast<u8>(c.readDirectLatch(b1) - 1);
    c.writeDirect(b1, v);
    jumpIf(c, v != 0, b2);
}
// D8h-DFh    DJNZ Rn,rel            2 bytes, 2 cycles  1101 1rrr
inline void CpuOps::djnzReg(Cpu& c, u8 op, u8 b1, u8) {
    u8& r = c.regRef(op & 7);
    jumpIf(c, --r != 0, b1);
}
// A5h        reserved               1 byte: stops the emulator, the PC stays on it
inline void CpuOps::reserved(Cpu& c, u8, u8, u8) {
    --c.m_pc;
    c.m_stopped = true;
}

} // namespace zandrel
