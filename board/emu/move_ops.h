#pragma once

// Data transfer: MOV, MOVC, MOVX, PUSH, POP, XCH, XCHD.
#include "emu/cpu_ops.h"

namespace zandrel {

// 74h        MOV A,#data          2 bytes, 1 cycle   0111 0100
inline void CpuOps::MovAImm(Cpu& c, u8, u8 b1, u8) {
    c.AccRef() = b1;
}
// E5h        MOV A,direct         2 bytes, 1 cycle   1110 0101
inline void CpuOps::MovADir(Cpu& c, u8, u8 b1, u8) {
    c.AccRef() = c.ReadDirect(b1);
}
// E6h-E7h    MOV A,@Ri            1 byte, 1 cycle    1110 011i
inline void CpuOps::MovAInd(Cpu& c, u8 op, u8, u8) {
    c.AccRef() = c.ReadIndirect(RiAddr(c, op));
}
// E8h-EFh    MOV A,Rn             1 byte, 1 cycle    1110 1rrr
inline void CpuOps::MovAReg(Cpu& c, u8 op, u8, u8) {
    c.AccRef() = c.RegRead(op & 7);
}

// F5h        MOV direct,A         2 bytes, 1 cycle   1111 0101
inline void CpuOps::MovDirA(Cpu& c, u8, u8 b1, u8) {
    c.WriteDirect(b1, c.Acc());
}
// 75h        MOV direct,#data     3 bytes, 2 cycles  0111 0101
inline void CpuOps::MovDirImm(Cpu& c, u8, u8 b1, u8 b2) {
    c.WriteDirect(b1, b2);
}
// 85h        MOV direct,direct    3 bytes, 2 cycles  1000 0101   (source byte comes first)
inline void CpuOps::MovDirDir(Cpu& c, u8, u8 b1, u8 b2) {
    c.WriteDirect(b2, c.ReadDirect(b1));
}
// 86h-87h    MOV direct,@Ri       2 bytes, 2 cycles  1000 011i
inline void CpuOps::MovDirInd(Cpu& c, u8 op, u8 b1, u8) {
    c.WriteDirect(b1, c.ReadIndirect(RiAddr(c, op)));
}
// 88h-8Fh    MOV direct,Rn        2 bytes, 2 cycles  1000 1rrr
inline void CpuOps::MovDirReg(Cpu& c, u8 op, u8 b1, u8) {
    c.WriteDirect(b1, c.RegRead(op & 7));
}

// F6h-F7h    MOV @Ri,A            1 byte, 1 cycle    1111 011i
inline void CpuOps::MovIndA(Cpu& c, u8 op, u8, u8) {
    c.WriteIndirect(RiAddr(c, op), c.Acc());
}
// 76h-77h    MOV @Ri,#data        2 bytes, 1 cycle   0111 011i
inline void CpuOps::MovIndImm(Cpu& c, u8 op, u8 b1, u8) {
    c.WriteIndirect(RiAddr(c, op), b1);
}
// A6h-A7h    MOV @Ri,direct       2 bytes, 2 cycles  1010 011i
inline void CpuOps::MovIndDir(Cpu& c, u8 op, u8 b1, u8) {
    c.WriteIndirect(RiAddr(c, op), c.ReadDirect(b1));
}

// F8h-FFh    MOV Rn,A             1 byte, 1 cycle    1111 1rrr
inline void CpuOps::MovRegA(Cpu& c, u8 op, u8, u8) {
    c.RegWrite(op & 7, c.Acc());
}
// 78h-7Fh    MOV Rn,#data         2 bytes, 1 cycle   0111 1rrr
inline void CpuOps::MovRegImm(Cpu& c, u8 op, u8 b1, u8) {
    c.RegWrite(op & 7, b1);
}
// A8h-AFh    MOV Rn,direct        2 bytes, 2 cycles  1010 1rrr
inline void CpuOps::MovRegDir(Cpu& c, u8 op, u8 b1, u8) {
    const u8 v = c.ReadDirect(b1);
    c.RegWrite(op & 7, v);
}

// 90h        MOV DPTR,#data16     3 bytes, 2 cycles  1001 0000
inline void CpuOps::MovDptr(Cpu& c, u8, u8 b1, u8 b2) {
    c.RawSfr(sfr::kDph) = b1;
    c.RawSfr(sfr::kDpl) = b2;
}

// 83h        MOVC A,@A+PC         1 byte, 2 cycles   1000 0011   (PC already past the opcode)
inline void CpuOps::MovcPc(Cpu& c, u8, u8, u8) {
    c.AccRef() = c.ReadCode(static_cast<std::uint16_t>(c.m_pc + c.Acc()));
}
// 93h        MOVC A,@A+DPTR       1 byte, 2 cycles   1001 0011
inline void CpuOps::MovcDptr(Cpu& c, u8, u8, u8) {
    c.AccRef() = c.ReadCode(static_cast<std::uint16_t>(c.Dptr() + c.Acc()));
}

// E0h        MOVX A,@DPTR         1 byte, 2 cycles   1110 0000
inline void CpuOps::MovxADptr(Cpu& c, u8, u8, u8) {
    c.AccRef() = c.ReadXdata(c.Dptr());
}
// E2h-E3h    MOVX A,@Ri           1 byte, 2 cycles   1110 001i   (P2 drives the high address byte)
inline void CpuOps::MovxAInd(Cpu& c, u8 op, u8, u8) {
    const auto a = static_cast<std::uint16_t>((c.RawSfr(sfr::kP2) << 8) | RiAddr(c, op));
    c.AccRef() = c.ReadXdata(a);
}
// F0h        MOVX @DPTR,A         1 byte, 2 cycles   1111 0000
inline void CpuOps::MovxDptrA(Cpu& c, u8, u8, u8) {
    c.WriteXdata(c.Dptr(), c.Acc());
}
// F2h-F3h    MOVX @Ri,A           1 byte, 2 cycles   1111 001i
inline void CpuOps::MovxIndA(Cpu& c, u8 op, u8, u8) {
    const auto a = static_cast<std::uint16_t>((c.RawSfr(sfr::kP2) << 8) | RiAddr(c, op));
    c.WriteXdata(a, c.Acc());
}

// C0h        PUSH direct          2 bytes, 2 cycles  1100 0000   (SP moves first: PUSH SP
//                                                                 stores the incremented value)
inline void CpuOps::Push(Cpu& c, u8, u8 b1, u8) {
    u8& sp = c.RawSfr(sfr::kSp);
    ++sp;
    c.WriteIndirect(sp, c.ReadDirect(b1));
}
// D0h        POP direct           2 bytes, 2 cycles  1101 0000
inline void CpuOps::Pop(Cpu& c, u8, u8 b1, u8) {
    const u8 v = c.Pop();
    c.WriteDirect(b1, v);
}

// C5h        XCH A,direct         2 bytes, 1 cycle   1100 0101
inline void CpuOps::XchDir(Cpu& c, u8, u8 b1, u8) {
    const u8 v = c.ReadDirect(b1);
    c.WriteDirect(b1, c.Acc());
    c.AccRef() = v;
}
// C6h-C7h    XCH A,@Ri            1 byte, 1 cycle    1100 011i
inline void CpuOps::XchInd(Cpu& c, u8 op, u8, u8) {
    const u8 a = RiAddr(c, op);
    const u8 v = c.ReadIndirect(a);
    c.WriteIndirect(a, c.Acc());
    c.AccRef() = v;
}
// C8h-CFh    XCH A,Rn             1 byte, 1 cycle    1100 1rrr
inline void CpuOps::XchReg(Cpu& c, u8 op, u8, u8) {
    const u8 v = c.RegRead(op & 7);
    c.RegWrite(op & 7, c.Acc());
    c.AccRef() = v;
}
// D6h-D7h    XCHD A,@Ri           1 byte, 1 cycle    1101 011i
inline void CpuOps::Xchd(Cpu& c, u8 op, u8, u8) {
    const u8 a = RiAddr(c, op);
    const u8 v = c.ReadIndirect(a);
    const u8 acc = c.Acc();
    c.WriteIndirect(a, static_cast<u8>((v & 0xF0) | (acc & 0x0F)));
    c.AccRef() = static_cast<u8>((acc & 0xF0) | (v & 0x0F));
}

} // namespace zandrel
