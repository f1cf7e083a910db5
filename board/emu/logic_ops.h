#pragma once

// Logic instructions: ANL, ORL, XRL on bytes, CLR/CPL A, rotates, SWAP.
#include "emu/cpu_ops.h"

namespace zandrel {

// 52h        ANL direct,A       2 bytes, 1 cycle   0101 0010   (ports: latch)
inline void CpuOps::anlDirA(Cpu& c, u8, u8 b1, u8) {
    c.writeDirect(b1, static_cast<u8>(c.readDirectLatch(b1) & c.acc()));
}
// 53h        ANL direct,#data   3 bytes, 2 cycles  0101 0011
inline void CpuOps::anlDirImm(Cpu& c, u8, u8 b1, u8 b2) {
    c.writeDirect(b1, static_cast<u8>(c.readDirectLatch(b1) & b2));
}
// 54h        ANL A,#data        2 bytes, 1 cycle   0101 0100
inline void CpuOps::anlImm(Cpu& c, u8, u8 b1, u8) {
    c.accRef() &= b1;
}
// 55h        ANL A,direct       2 bytes, 1 cycle   0101 0101
inline void CpuOps::anlDir(Cpu& c, u8, u8 b1, u8) {
    c.accRef() &= c.readDirect(b1);
}
// 56h-57h    ANL A,@Ri          1 byte, 1 cycle    0101 011i
inline void CpuOps::anlInd(Cpu& c, u8 op, u8, u8) {
    c.accRef() &= c.readIndirect(riAddr(c, op));
}
// 58h-5Fh    ANL A,Rn           1 byte, 1 cycle    0101 1rrr
inline void CpuOps::anlReg(Cpu& c, u8 op, u8, u8) {
    c.accRef() &= c.regRef(op & 7);
}

// 42h        ORL direct,A       2 bytes, 1 cycle   0100 0010   (ports: latch)
inline void CpuOps::orlDirA(Cpu& c, u8, u8 b1, u8) {
    c.writeDirect(b1, static_cast<u8>(c.readDirectLatch(b1) | c.acc()));
}
// 43h        ORL direct,#data   3 bytes, 2 cycles  0100 0011
inline void CpuOps::orlDirImm(Cpu& c, u8, u8 b1, u8 b2) {
    c.writeDirect(b1, static_cast<u8>(c.readDirectLatch(b1) | b2));
}
// 44h        ORL A,#data        2 bytes, 1 cycle   0100 0100
inline void CpuOps::orlImm(Cpu& c, u8, u8 b1, u8) {
    c.accRef() |= b1;
}
// 45h        ORL A,direct       2 bytes, 1 cycle   0100 0101
inline void CpuOps::orlDir(Cpu& c, u8, u8 b1, u8) {
    c.accRef() |= c.readDirect(b1);
}
// 46h-47h    ORL A,@Ri          1 byte, 1 cycle    0100 011i
inline void CpuOps::orlInd(Cpu& c, u8 op, u8, u8) {
    c.accRef() |= c.readIndirect(riAddr(c, op));
}
// 48h-4Fh    ORL A,Rn           1 byte, 1 cycle    0100 1rrr
inline void CpuOps::orlReg(Cpu& c, u8 op, u8, u8) {
    c.accRef() |= c.regRef(op & 7);
}

// 62h        XRL direct,A       2 bytes, 1 cycle   0110 0010   (ports: latch)
inline void CpuOps::xrlDirA(Cpu& c, u8, u8 b1, u8) {
    c.writeDirect(b1, static_cast<u8>(c.readDirectLatch(b1) ^ c.acc()));
}
// 63h        XRL direct,#data   3 bytes, 2 cycles  0110 0011
inline void CpuOps::xrlDirImm(Cpu& c, u8, u8 b1, u8 b2) {
    c.writeDirect(b1, static_cast<u8>(c.readDirectLatch(b1) ^ b2));
}
// 64h        XRL A,#data        2 bytes, 1 cycle   0110 0100
inline void CpuOps::xrlImm(Cpu& c, u8, u8 b1, u8) {
    c.accRef() ^= b1;
}
// 65h        XRL A,direct       2 bytes, 1 cycle   0110 0101
inline void CpuOps::xrlDir(Cpu& c, u8, u8 b1, u8) {
    c.accRef() ^= c.readDirect(b1);
}
// 66h-67h    XRL A,@Ri          1 byte, 1 cycle    0110 011i
inline void CpuOps::xrlInd(Cpu& c, u8 op, u8, u8) {
    c.accRef() ^= c.readIndirect(riAddr(c, op));
}
// 68h-6Fh    XRL A,Rn           1 byte, 1 cycle    0110 1rrr
inline void CpuOps::xrlReg(Cpu& c, u8 op, u8, u8) {
    c.accRef() ^= c.regRef(op & 7);
}

// E4h        CLR A              1 byte, 1 cycle    1110 0100
inline void CpuOps::clrA(Cpu& c, u8, u8, u8) {
    c.accRef() = 0;
}
// F4h        CPL A              1 byte, 1 cycle    1111 0100
inline void CpuOps::cplA(Cpu& c, u8, u8, u8) {
    c.accRef() = static_cast<u8>(~c.acc());
}
// 23h        RL A               1 byte, 1 cycle    0010 0011
inline void CpuOps::rlA(Cpu& c, u8, u8, u8) {
    const u8 a = c.acc();
    c.accRef() = static_cast<u8>((a << 1) | (a >> 7));
}
// 33h        RLC A              1 byte, 1 cycle    0011 0011
inline void CpuOps::rlcA(Cpu& c, u8, u8, u8) {
    const u8 a = c.acc();
    c.accRef() = static_cast<u8>((a << 1) | (c.carry() ? 1 : 0));
    c.setCarry((a & 0x80) != 0);
}
// 03h        RR A               1 byte, 1 cycle    0000 0011
inline void CpuOps::rrA(Cpu& c, u8, u8, u8) {
    const u8 a = c.acc();
    c.accRef() = static_cast<u8>((a >> 1) | (a << 7));
}
// 13h        RRC A              1 byte, 1 cycle    0001 0011
inline void CpuOps::rrcA(Cpu& c, u8, u8, u8) {
    const u8 a = c.acc();
    c.accRef() = static_cast<u8>((a >> 1) | (c.carry() ? 0x80 : 0));
    c.setCarry((a & 1) != 0);
}
// C4h        SWAP A             1 byte, 1 cycle    1100 0100
inline void CpuOps::swapA(Cpu& c, u8, u8, u8) {
    const u8 a = c.acc();
    c.accRef() = static_cast<u8>((a << 4) | (a >> 4));
}

} // namespace zandrel
