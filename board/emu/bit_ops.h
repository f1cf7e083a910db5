#pragma once

// Boolean instructions: the carry, bit moves, bit logic and bit jumps.
#include "emu/cpu_ops.h"

namespace zandrel {

// 10h        JBC bit,rel        3 bytes, 2 cycles  0001 0000   (clears the latch bit when set)
template <bool W> [[gnu::always_inline]] inline void CpuOps<W>::Jbc(Cpu& c, u8, u8 b1, u8 b2) {
    if (ReadBitLate(c, b1, true)) {
        c.WriteBit<W>(b1, false);
        c.m_pc = RelTarget(c, b2);
    }
}
// 20h        JB bit,rel         3 bytes, 2 cycles  0010 0000
template <bool W> [[gnu::always_inline]] inline void CpuOps<W>::Jb(Cpu& c, u8, u8 b1, u8 b2) {
    if (ReadBitLate(c, b1, false)) {
        c.m_pc = RelTarget(c, b2);
    }
}
// 30h        JNB bit,rel        3 bytes, 2 cycles  0011 0000
template <bool W> [[gnu::always_inline]] inline void CpuOps<W>::Jnb(Cpu& c, u8, u8 b1, u8 b2) {
    if (!ReadBitLate(c, b1, false)) {
        c.m_pc = RelTarget(c, b2);
    }
}
// 72h        ORL C,bit          2 bytes, 2 cycles  0111 0010
template <bool W> [[gnu::always_inline]] inline void CpuOps<W>::OrlCBit(Cpu& c, u8, u8 b1, u8) {
    if (c.ReadBit<W>(b1)) {
        c.SetCarry(true);
    }
}
// A0h        ORL C,/bit         2 bytes, 2 cycles  1010 0000
template <bool W> [[gnu::always_inline]] inline void CpuOps<W>::OrlCNotBit(Cpu& c, u8, u8 b1, u8) {
    if (!c.ReadBit<W>(b1)) {
        c.SetCarry(true);
    }
}
// 82h        ANL C,bit          2 bytes, 2 cycles  1000 0010
template <bool W> [[gnu::always_inline]] inline void CpuOps<W>::AnlCBit(Cpu& c, u8, u8 b1, u8) {
    if (!c.ReadBit<W>(b1)) {
        c.SetCarry(false);
    }
}
// B0h        ANL C,/bit         2 bytes, 2 cycles  1011 0000
template <bool W> [[gnu::always_inline]] inline void CpuOps<W>::AnlCNotBit(Cpu& c, u8, u8 b1, u8) {
    if (c.ReadBit<W>(b1)) {
        c.SetCarry(false);
    }
}
// 92h        MOV bit,C          2 bytes, 2 cycles  1001 0010   (ports: latch)
template <bool W> [[gnu::always_inline]] inline void CpuOps<W>::MovBitC(Cpu& c, u8, u8 b1, u8) {
    c.WriteBit<W>(b1, c.Carry());
}
// A2h        MOV C,bit          2 bytes, 1 cycle   1010 0010
template <bool W> [[gnu::always_inline]] inline void CpuOps<W>::MovCBit(Cpu& c, u8, u8 b1, u8) {
    c.SetCarry(c.ReadBit<W>(b1));
}
// B2h        CPL bit            2 bytes, 1 cycle   1011 0010
template <bool W> [[gnu::always_inline]] inline void CpuOps<W>::CplBit(Cpu& c, u8, u8 b1, u8) {
    c.WriteBit<W>(b1, !c.ReadBitLatch<W>(b1));
}
// B3h        CPL C              1 byte, 1 cycle    1011 0011
template <bool W> [[gnu::always_inline]] inline void CpuOps<W>::CplC(Cpu& c, u8, u8, u8) {
    c.SetCarry(!c.Carry());
}
// C2h        CLR bit            2 bytes, 1 cycle   1100 0010
template <bool W> [[gnu::always_inline]] inline void CpuOps<W>::ClrBit(Cpu& c, u8, u8 b1, u8) {
    c.WriteBit<W>(b1, false);
}
// C3h        CLR C              1 byte, 1 cycle    1100 0011
template <bool W> [[gnu::always_inline]] inline void CpuOps<W>::ClrC(Cpu& c, u8, u8, u8) {
    c.SetCarry(false);
}
// D2h        SETB bit           2 bytes, 1 cycle   1101 0010
template <bool W> [[gnu::always_inline]] inline void CpuOps<W>::SetbBit(Cpu& c, u8, u8 b1, u8) {
    c.WriteBit<W>(b1, true);
}
// D3h        SETB C             1 byte, 1 cycle    1101 0011
template <bool W> [[gnu::always_inline]] inline void CpuOps<W>::SetbC(Cpu& c, u8, u8, u8) {
    c.SetCarry(true);
}

} // namespace zandrel
