#pragma once

// Data transfer: MOV, MOVC, MOVX, PUSH, POP, XCH, XCHD.
#include "emu/cpu_ops.h"

namespace zandrel {

// 74h        MOV A,#data          2 bytes, 1 cycle   0111 0100
template <bool W> [[gnu::always_inline]] inline void CpuOps<W>::MovAImm(Cpu& c, u8, u8 b1, u8) {
    c.AccRef() = b1;
}
// E5h        MOV A,direct         2 bytes, 1 cycle   1110 0101
template <bool W> [[gnu::always_inline]] inline void CpuOps<W>::MovADir(Cpu& c, u8, u8 b1, u8) {
    c.AccRef() = c.ReadDirect<W>(b1);
}
// E6h-E7h    MOV A,@Ri            1 byte, 1 cycle    1110 011i
template <bool W> [[gnu::always_inline]] inline void CpuOps<W>::MovAInd(Cpu& c, u8 op, u8, u8) {
    c.AccRef() = c.ReadIndirect<W>(RiAddr(c, op));
}
// E8h-EFh    MOV A,Rn             1 byte, 1 cycle    1110 1rrr
template <bool W> [[gnu::always_inline]] inline void CpuOps<W>::MovAReg(Cpu& c, u8 op, u8, u8) {
    c.AccRef() = c.RegRead<W>(op & 7);
}

// F5h        MOV direct,A         2 bytes, 1 cycle   1111 0101
template <bool W> [[gnu::always_inline]] inline void CpuOps<W>::MovDirA(Cpu& c, u8, u8 b1, u8) {
    c.WriteDirect<W>(b1, c.Acc());
}
// 75h        MOV direct,#data     3 bytes, 2 cycles  0111 0101
template <bool W>
[[gnu::always_inline]] inline void CpuOps<W>::MovDirImm(Cpu& c, u8, u8 b1, u8 b2) {
    c.WriteDirect<W>(b1, b2);
}
// 85h        MOV direct,direct    3 bytes, 2 cycles  1000 0101   (source byte comes first)
template <bool W>
[[gnu::always_inline]] inline void CpuOps<W>::MovDirDir(Cpu& c, u8, u8 b1, u8 b2) {
    c.WriteDirect<W>(b2, c.ReadDirect<W>(b1));
}
// 86h-87h    MOV direct,@Ri       2 bytes, 2 cycles  1000 011i
template <bool W>
[[gnu::always_inline]] inline void CpuOps<W>::MovDirInd(Cpu& c, u8 op, u8 b1, u8) {
    c.WriteDirect<W>(b1, c.ReadIndirect<W>(RiAddr(c, op)));
}
// 88h-8Fh    MOV direct,Rn        2 bytes, 2 cycles  1000 1rrr
template <bool W>
[[gnu::always_inline]] inline void CpuOps<W>::MovDirReg(Cpu& c, u8 op, u8 b1, u8) {
    c.WriteDirect<W>(b1, c.RegRead<W>(op & 7));
}

// F6h-F7h    MOV @Ri,A            1 byte, 1 cycle    1111 011i
template <bool W> [[gnu::always_inline]] inline void CpuOps<W>::MovIndA(Cpu& c, u8 op, u8, u8) {
    c.WriteIndirect<W>(RiAddr(c, op), c.Acc());
}
// 76h-77h    MOV @Ri,#data        2 bytes, 1 cycle   0111 011i
template <bool W>
[[gnu::always_inline]] inline void CpuOps<W>::MovIndImm(Cpu& c, u8 op, u8 b1, u8) {
    c.WriteIndirect<W>(RiAddr(c, op), b1);
}
// A6h-A7h    MOV @Ri,direct       2 bytes, 2 cycles  1010 011i
template <bool W>
[[gnu::always_inline]] inline void CpuOps<W>::MovIndDir(Cpu& c, u8 op, u8 b1, u8) {
    c.WriteIndirect<W>(RiAddr(c, op), c.ReadDirect<W>(b1));
}

// F8h-FFh    MOV Rn,A             1 byte, 1 cycle    1111 1rrr
template <bool W> [[gnu::always_inline]] inline void CpuOps<W>::MovRegA(Cpu& c, u8 op, u8, u8) {
    c.RegWrite<W>(op & 7, c.Acc());
}
// 78h-7Fh    MOV Rn,#data         2 bytes, 1 cycle   0111 1rrr
template <bool W>
[[gnu::always_inline]] inline void CpuOps<W>::MovRegImm(Cpu& c, u8 op, u8 b1, u8) {
    c.RegWrite<W>(op & 7, b1);
}
// A8h-AFh    MOV Rn,direct        2 bytes, 2 cycles  1010 1rrr
template <bool W>
[[gnu::always_inline]] inline void CpuOps<W>::MovRegDir(Cpu& c, u8 op, u8 b1, u8) {
    const u8 v = c.ReadDirect<W>(b1);
    c.RegWrite<W>(op & 7, v);
}

// 90h        MOV DPTR,#data16     3 bytes, 2 cycles  1001 0000
template <bool W> [[gnu::always_inline]] inline void CpuOps<W>::MovDptr(Cpu& c, u8, u8 b1, u8 b2) {
    c.RawSfr(sfr::kDph) = b1;
    c.RawSfr(sfr::kDpl) = b2;
}

// 83h        MOVC A,@A+PC         1 byte, 2 cycles   1000 0011   (PC already past the opcode)
template <bool W> [[gnu::always_inline]] inline void CpuOps<W>::MovcPc(Cpu& c, u8, u8, u8) {
    c.AccRef() = c.ReadCode<W>(static_cast<std::uint16_t>(c.m_pc + c.Acc()));
}
// 93h        MOVC A,@A+DPTR       1 byte, 2 cycles   1001 0011
template <bool W> [[gnu::always_inline]] inline void CpuOps<W>::MovcDptr(Cpu& c, u8, u8, u8) {
    c.AccRef() = c.ReadCode<W>(static_cast<std::uint16_t>(c.Dptr() + c.Acc()));
}

// E0h        MOVX A,@DPTR         1 byte, 2 cycles   1110 0000
template <bool W> [[gnu::always_inline]] inline void CpuOps<W>::MovxADptr(Cpu& c, u8, u8, u8) {
    c.AccRef() = c.ReadXdata<W>(c.Dptr());
}
// E2h-E3h    MOVX A,@Ri           1 byte, 2 cycles   1110 001i   (P2 drives the high address byte)
template <bool W> [[gnu::always_inline]] inline void CpuOps<W>::MovxAInd(Cpu& c, u8 op, u8, u8) {
    const auto a = static_cast<std::uint16_t>((c.RawSfr(sfr::kP2) << 8) | RiAddr(c, op));
    c.AccRef() = c.ReadXdata<W>(a);
}
// F0h        MOVX @DPTR,A         1 byte, 2 cycles   1111 0000
template <bool W> [[gnu::always_inline]] inline void CpuOps<W>::MovxDptrA(Cpu& c, u8, u8, u8) {
    c.WriteXdata<W>(c.Dptr(), c.Acc());
}
// F2h-F3h    MOVX @Ri,A           1 byte, 2 cycles   1111 001i
template <bool W> [[gnu::always_inline]] inline void CpuOps<W>::MovxIndA(Cpu& c, u8 op, u8, u8) {
    const auto a = static_cast<std::uint16_t>((c.RawSfr(sfr::kP2) << 8) | RiAddr(c, op));
    c.WriteXdata<W>(a, c.Acc());
}

// C0h        PUSH direct          2 bytes, 2 cycles  1100 0000   (SP moves first: PUSH SP
//                                                                 stores the incremented value)
template <bool W> [[gnu::always_inline]] inline void CpuOps<W>::Push(Cpu& c, u8, u8 b1, u8) {
    u8& sp = c.RawSfr(sfr::kSp);
    ++sp;
    c.WriteIndirect<W>(sp, c.ReadDirect<W>(b1));
}
// D0h        POP direct           2 bytes, 2 cycles  1101 0000
template <bool W> [[gnu::always_inline]] inline void CpuOps<W>::Pop(Cpu& c, u8, u8 b1, u8) {
    const u8 v = c.Pop<W>();
    c.WriteDirect<W>(b1, v);
}

// C5h        XCH A,direct         2 bytes, 1 cycle   1100 0101
template <bool W> [[gnu::always_inline]] inline void CpuOps<W>::XchDir(Cpu& c, u8, u8 b1, u8) {
    const u8 v = c.ReadDirect<W>(b1);
    c.WriteDirect<W>(b1, c.Acc());
    c.AccRef() = v;
}
// C6h-C7h    XCH A,@Ri            1 byte, 1 cycle    1100 011i
template <bool W> [[gnu::always_inline]] inline void CpuOps<W>::XchInd(Cpu& c, u8 op, u8, u8) {
    const u8 a = RiAddr(c, op);
    const u8 v = c.ReadIndirect<W>(a);
    c.WriteIndirect<W>(a, c.Acc());
    c.AccRef() = v;
}
// C8h-CFh    XCH A,Rn             1 byte, 1 cycle    1100 1rrr
template <bool W> [[gnu::always_inline]] inline void CpuOps<W>::XchReg(Cpu& c, u8 op, u8, u8) {
    const u8 v = c.RegRead<W>(op & 7);
    c.RegWrite<W>(op & 7, c.Acc());
    c.AccRef() = v;
}
// D6h-D7h    XCHD A,@Ri           1 byte, 1 cycle    1101 011i
template <bool W> [[gnu::always_inline]] inline void CpuOps<W>::Xchd(Cpu& c, u8 op, u8, u8) {
    const u8 a = RiAddr(c, op);
    const u8 v = c.ReadIndirect<W>(a);
    const u8 acc = c.Acc();
    c.WriteIndirect<W>(a, static_cast<u8>((v & 0xF0) | (acc & 0x0F)));
    c.AccRef() = static_cast<u8>((acc & 0xF0) | (v & 0x0F));
}

} // namespace zandrel
