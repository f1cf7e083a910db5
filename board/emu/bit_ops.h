#pragma once

// Boolean instructions: the carry, bit moves, bit logic and bit jumps.
#include "emu/cpu_ops.h"

namespace zandrel {

// 10h        JBC bit,rel        3 bytes, 2 cycles  0001 0000   (clears the latch bit when set)
inline void CpuOps::jbc(Cpu& c, u8, u8 b1, u8 b2) {
    if (readBitLate(c, b1, true)) {
        c.writeBit(b1, false);
        c.m_pc = relTarget(c, b2);
    }
}
// 20h        JB bit,rel         3 bytes, 2 cycles  0010 0000
inline void CpuOps::jb(Cpu& c, u8, u8 b1, u8 b2) {
    if (readBitLate(c, b1, false)) {
        c.m_pc = relTarget(c, b2);
    }
}
// 30h        JNB bit,rel        3 bytes, 2 cycles  0011 0000
inline void CpuOps::jnb(Cpu& c, u8, u8 b1, u8 b2) {
    if (!readBitLate(c, b1, false)) {
        c.m_pc = relTarget(c, b2);
    }
}
// 72h        ORL C,bit          2 bytes, 2 cycles  0111 0010
inline void CpuOps::orlCBit(Cpu& c, u8, u8 b1, u8) {
    if (c.readBit(b1)) {
        c.setCarry(true);
    }
}
// A0h        ORL C,/bit         2 bytes, 2 cycles  1010 0000
inline void CpuOps::orlCNotBit(Cpu& c, u8, u8 b1, u8) {
    if (!c.readBit(b1)) {
        c.setCarry(true);
    }
}
// 82h        ANL C,bit          2 bytes, 2 cycles  1000 0010
inline void CpuOps::anlCBit(Cpu& c, u8, u8 b1, u8) {
    if (!c.readBit(b1)) {
        c.setCarry(false);
    }
}
// B0h        ANL C,/bit         2 bytes, 2 cycles  1011 0000
inline void CpuOps::anlCNotBit(Cpu& c, u8, u8 b1, u8) {
    if (c.readBit(b1)) {
        c.setCarry(false);
    }
}
// 92h        MOV bit,C          2 bytes, 2 cycles  1001 0010   (ports: latch)
inline void CpuOps::movBitC(Cpu& c, u8, u8 b1, u8) {
    c.writeBit(b1, c.carry());
}
// A2h        MOV C,bit          2 bytes, 1 cycle   1010 0010
inline void CpuOps::movCBit(Cpu& c, u8, u8 b1, u8) {
    c.setCarry(c.readBit(b1));
}
// B2h        CPL bit            2 bytes, 1 cycle   1011 0010
inline void CpuOps::cplBit(Cpu& c, u8, u8 b1, u8) {
    c.writeBit(b1, !c.readBitLatch(b1));
}
// B3h        CPL C              1 byte, 1 cycle    1011 0011
inline void CpuOps::cplC(Cpu& c, u8, u8, u8) {
    c.setCarry(!c.carry());
}
// C2h        CLR bit            2 bytes, 1 cycle   1100 0010
inline void CpuOps::clrBit(Cpu& c, u8, u8 b1, u8) {
    c.writeBit(b1, false);
}
// C3h        CLR C              1 byte, 1 cycle    1100 0011
inline void CpuOps::clrC(Cpu& c, u8, u8, u8) {
    c.setCarry(false);
}
// D2h        SETB bit           2 bytes, 1 cycle   1101 0010
inline void CpuOps::setbBit(Cpu& c, u8, u8 b1, u8) {
    c.writeBit(b1, true);
}
// D3h        SETB C             1 byte, 1 cycle    1101 0011
inline void CpuOps::setbC(Cpu& c, u8, u8, u8) {
    c.setCarry(true);
}

} // namespace zandrel
