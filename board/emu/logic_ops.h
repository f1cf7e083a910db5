#pragma once

// Logic instructions: ANL, ORL, XRL on bytes, CLR/CPL A, rotates, SWAP.
#include "emu/cpu_ops.h"

namespace zandrel {

// 52h        ANL direct,A       2 bytes, 1 cycle   0101 0010   (ports: latch)
template <bool W> [[gnu::always_inline]] inline void CpuOps<W>::AnlDirA(Cpu& c, u8, u8 b1, u8) {
    c.WriteDirect<W>(b1, static_cast<u8>(c.ReadDirectLatch<W>(b1) & c.Acc()));
}
// 53h        ANL direct,#data   3 bytes, 2 cycles  0101 0011
template <bool W>
[[gnu::always_inline]] inline void CpuOps<W>::AnlDirImm(Cpu& c, u8, u8 b1, u8 b2) {
    c.WriteDirect<W>(b1, static_cast<u8>(c.ReadDirectLatch<W>(b1) & b2));
}
// 54h        ANL A,#data        2 bytes, 1 cycle   0101 0100
template <bool W> [[gnu::always_inline]] inline void CpuOps<W>::AnlImm(Cpu& c, u8, u8 b1, u8) {
    c.AccRef() &= b1;
}
// 55h        ANL A,direct       2 bytes, 1 cycle   0101 0101
template <bool W> [[gnu::always_inline]] inline void CpuOps<W>::AnlDir(Cpu& c, u8, u8 b1, u8) {
    c.AccRef() &= c.ReadDirect<W>(b1);
}
// 56h-57h    ANL A,@Ri          1 byte, 1 cycle    0101 011i
template <bool W> [[gnu::always_inline]] inline void CpuOps<W>::AnlInd(Cpu& c, u8 op, u8, u8) {
    c.AccRef() &= c.ReadIndirect<W>(RiAddr(c, op));
}
// 58h-5Fh    ANL A,Rn           1 byte, 1 cycle    0101 1rrr
template <bool W> [[gnu::always_inline]] inline void CpuOps<W>::AnlReg(Cpu& c, u8 op, u8, u8) {
    c.AccRef() &= c.RegRead<W>(op & 7);
}

// 42h        ORL direct,A       2 bytes, 1 cycle   0100 0010   (ports: latch)
template <bool W> [[gnu::always_inline]] inline void CpuOps<W>::OrlDirA(Cpu& c, u8, u8 b1, u8) {
    c.WriteDirect<W>(b1, static_cast<u8>(c.ReadDirectLatch<W>(b1) | c.Acc()));
}
// 43h        ORL direct,#data   3 bytes, 2 cycles  0100 0011
template <bool W>
[[gnu::always_inline]] inline void CpuOps<W>::OrlDirImm(Cpu& c, u8, u8 b1, u8 b2) {
    c.WriteDirect<W>(b1, static_cast<u8>(c.ReadDirectLatch<W>(b1) | b2));
}
// 44h        ORL A,#data        2 bytes, 1 cycle   0100 0100
template <bool W> [[gnu::always_inline]] inline void CpuOps<W>::OrlImm(Cpu& c, u8, u8 b1, u8) {
    c.AccRef() |= b1;
}
// 45h        ORL A,direct       2 bytes, 1 cycle   0100 0101
template <bool W> [[gnu::always_inline]] inline void CpuOps<W>::OrlDir(Cpu& c, u8, u8 b1, u8) {
    c.AccRef() |= c.ReadDirect<W>(b1);
}
// 46h-47h    ORL A,@Ri          1 byte, 1 cycle    0100 011i
template <bool W> [[gnu::always_inline]] inline void CpuOps<W>::OrlInd(Cpu& c, u8 op, u8, u8) {
    c.AccRef() |= c.ReadIndirect<W>(RiAddr(c, op));
}
// 48h-4Fh    ORL A,Rn           1 byte, 1 cycle    0100 1rrr
template <bool W> [[gnu::always_inline]] inline void CpuOps<W>::OrlReg(Cpu& c, u8 op, u8, u8) {
    c.AccRef() |= c.RegRead<W>(op & 7);
}

// 62h        XRL direct,A       2 bytes, 1 cycle   0110 0010   (ports: latch)
template <bool W> [[gnu::always_inline]] inline void CpuOps<W>::XrlDirA(Cpu& c, u8, u8 b1, u8) {
    c.WriteDirect<W>(b1, static_cast<u8>(c.ReadDirectLatch<W>(b1) ^ c.Acc()));
}
// 63h        XRL direct,#data   3 bytes, 2 cycles  0110 0011
template <bool W>
[[gnu::always_inline]] inline void CpuOps<W>::XrlDirImm(Cpu& c, u8, u8 b1, u8 b2) {
    c.WriteDirect<W>(b1, static_cast<u8>(c.ReadDirectLatch<W>(b1) ^ b2));
}
// 64h        XRL A,#data        2 bytes, 1 cycle   0110 0100
template <bool W> [[gnu::always_inline]] inline void CpuOps<W>::XrlImm(Cpu& c, u8, u8 b1, u8) {
    c.AccRef() ^= b1;
}
// 65h        XRL A,direct       2 bytes, 1 cycle   0110 0101
template <bool W> [[gnu::always_inline]] inline void CpuOps<W>::XrlDir(Cpu& c, u8, u8 b1, u8) {
    c.AccRef() ^= c.ReadDirect<W>(b1);
}
// 66h-67h    XRL A,@Ri          1 byte, 1 cycle    0110 011i
template <bool W> [[gnu::always_inline]] inline void CpuOps<W>::XrlInd(Cpu& c, u8 op, u8, u8) {
    c.AccRef() ^= c.ReadIndirect<W>(RiAddr(c, op));
}
// 68h-6Fh    XRL A,Rn           1 byte, 1 cycle    0110 1rrr
template <bool W> [[gnu::always_inline]] inline void CpuOps<W>::XrlReg(Cpu& c, u8 op, u8, u8) {
    c.AccRef() ^= c.RegRead<W>(op & 7);
}

// E4h        CLR A              1 byte, 1 cycle    1110 0100
template <bool W> [[gnu::always_inline]] inline void CpuOps<W>::ClrA(Cpu& c, u8, u8, u8) {
    c.AccRef() = 0;
}
// F4h        CPL A              1 byte, 1 cycle    1111 0100
template <bool W> [[gnu::always_inline]] inline void CpuOps<W>::CplA(Cpu& c, u8, u8, u8) {
    c.AccRef() = static_cast<u8>(~c.Acc());
}
// 23h        RL A               1 byte, 1 cycle    0010 0011
template <bool W> [[gnu::always_inline]] inline void CpuOps<W>::RlA(Cpu& c, u8, u8, u8) {
    const u8 a = c.Acc();
    c.AccRef() = static_cast<u8>((a << 1) | (a >> 7));
}
// 33h        RLC A              1 byte, 1 cycle    0011 0011
template <bool W> [[gnu::always_inline]] inline void CpuOps<W>::RlcA(Cpu& c, u8, u8, u8) {
    const u8 a = c.Acc();
    c.AccRef() = static_cast<u8>((a << 1) | (c.Carry() ? 1 : 0));
    c.SetCarry((a & 0x80) != 0);
}
// 03h        RR A               1 byte, 1 cycle    0000 0011
template <bool W> [[gnu::always_inline]] inline void CpuOps<W>::RrA(Cpu& c, u8, u8, u8) {
    const u8 a = c.Acc();
    c.AccRef() = static_cast<u8>((a >> 1) | (a << 7));
}
// 13h        RRC A              1 byte, 1 cycle    0001 0011
template <bool W> [[gnu::always_inline]] inline void CpuOps<W>::RrcA(Cpu& c, u8, u8, u8) {
    const u8 a = c.Acc();
    c.AccRef() = static_cast<u8>((a >> 1) | (c.Carry() ? 0x80 : 0));
    c.SetCarry((a & 1) != 0);
}
// C4h        SWAP A             1 byte, 1 cycle    1100 0100
template <bool W> [[gnu::always_inline]] inline void CpuOps<W>::SwapA(Cpu& c, u8, u8, u8) {
    const u8 a = c.Acc();
    c.AccRef() = static_cast<u8>((a << 4) | (a >> 4));
}

} // namespace zandrel
