#pragma once

// Data transfer: MOV, MOVC, MOVX, PUSH, POP, XCH, XCHD.
#include "emu/cpu_ops.h"

namespace zandrel {

// 74h        MOV A,#data          2 bytes, 1 cycle   0111 0100
inline void CpuOps::movAImm(Cpu& c, u8, u8 b1, u8) {
    c.accRef() = b1;
}
// E5h        MOV A,direct         2 bytes, 1 cycle   1110 0101
inline void CpuOps::movADir(Cpu& c, u8, u8 b1, u8) {
    c.accRef() = c.readDirect(b1);
}
// E6h-E7h    MOV A,@Ri            1 byte, 1 cycle    1110 011i
inline void CpuOps::movAInd(Cpu& c, u8 op, u8, u8) {
    c.accRef() = c.readIndirect(riAddr(c, op));
}
// E8h-EFh    MOV A,Rn             1 byte, 1 cycle    1110 1rrr
inline void CpuOps::movAReg(Cpu& c, u8 op, u8, u8) {
    c.accRef() = c.regRef(op & 7);
}

// F5h        MOV direct,A         2 bytes, 1 cycle   1111 0101
inline void CpuOps::movDirA(Cpu& c, u8, u8 b1, u8) {
    c.writeDirect(b1, c.acc());
}
// 75h        MOV direct,#data     3 bytes, 2 cycles  0111 0101
inline void CpuOps::movDirImm(Cpu& c, u8, u8 b1, u8 b2) {
    c.writeDirect(b1, b2);
}
// 85h        MOV direct,direct    3 bytes, 2 cycles  1000 0101   (source byte comes first)
inline void CpuOps::movDirDir(Cpu& c, u8, u8 b1, u8 b2) {
    c.writeDirect(b2, c.readDirect(b1));
}
// 86h-87h    MOV direct,@Ri       2 bytes, 2 cycles  1000 011i
inline void CpuOps::movDirInd(Cpu& c, u8 op, u8 b1, u8) {
    c.writeDirect(b1, c.readIndirect(riAddr(c, op)));
}
// 88h-8Fh    MOV direct,Rn        2 bytes, 2 cycles  1000 1rrr
inline void CpuOps::movDirReg(Cpu& c, u8 op, u8 b1, u8) {
    c.writeDirect(b1, c.regRef(op & 7));
}

// F6h-F7h    MOV @Ri,A            1 byte, 1 cycle    1111 011i
inline void CpuOps::movIndA(Cpu& c, u8 op, u8, u8) {
    c.writeIndirect(riAddr(c, op), c.acc());
}
// 76h-77h    MOV @Ri,#data        2 bytes, 1 cycle   0111 011i
inline void CpuOps::movIndImm(Cpu& c, u8 op, u8 b1, u8) {
    c.writeIndirect(riAddr(c, op), b1);
}
// A6h-A7h    MOV @Ri,direct       2 bytes, 2 cycles  1010 011i
inline void CpuOps::movIndDir(Cpu& c, u8 op, u8 b1, u8) {
    c.writeIndirect(riAddr(c, op), c.readDirect(b1));
}

// F8h-FFh    MOV Rn,A             1 byte, 1 cycle    1111 1rrr
inline void CpuOps::movRegA(Cpu& c, u8 op, u8, u8) {
    c.regRef(op & 7) = c.acc();
}
// 78h-7Fh    MOV Rn,#data         2 bytes, 1 cycle   0111 1rrr
inline void CpuOps::movRegImm(Cpu& c, u8 op, u8 b1, u8) {
    c.regRef(op & 7) = b1;
}
// A8h-AFh    MOV Rn,direct        2 bytes, 2 cycles  1010 1rrr
inline void CpuOps::movRegDir(Cpu& c, u8 op, u8 b1, u8) {
    const u8 v = c.readDirect(b1);
    c.regRef(op & 7) = v;
}

// 90h        MOV DPTR,#data16     3 bytes, 2 cycles  1001 0000
inline void CpuOps::movDptr(Cpu& c, u8, u8 b1, u8 b2) {
    c.rawSfr(sfr::kDph) = b1;
    c.rawSfr(sfr::kDpl) = b2;
}

// 83h        MOVC A,@A+PC         1 byte, 2 cycles   1000 0011   (PC already past the opcode)
inline void CpuOps::movcPc(Cpu& c, u8, u8, u8) {
    c.accRef() = c.m_mem.code(static_cast<std::uint16_t>(c.m_pc + c.acc()));
}
// 93h        MOVC A,@A+DPTR       1 byte, 2 cycles   1001 0011
inline void CpuOps::movcDptr(Cpu& c, u8, u8, u8) {
    c.accRef() = c.m_mem.code(static_cast<std::uint16_t>(c.dptr() + c.acc()));
}

// E0h        MOVX A,@DPTR         1 byte, 2 cycles   1110 0000
inline void CpuOps::movxADptr(Cpu& c, u8, u8, u8) {
    c.accRef() = c.m_mem.readX(c.dptr());
}
// E2h-E3h    MOVX A,@Ri           1 byte, 2 cycles   1110 001i   (P2 drives the high address byte)
inline void CpuOps::movxAInd(Cpu& c, u8 op, u8, u8) {
    const auto a = static_cast<std::uint16_t>((c.rawSfr(sfr::kP2) << 8) | riAddr(c, op));
    c.accRef() = c.m_mem.readX(a);
}
// F0h        MOVX @DPTR,A         1 byte, 2 cycles   1111 0000
inline void CpuOps::movxDptrA(Cpu& c, u8, u8, u8) {
    c.writeXdata(c.dptr(), c.acc());
}
// F2h-F3h    MOVX @Ri,A           1 byte, 2 cycles   1111 001i
inline void CpuOps::movxIndA(Cpu& c, u8 op, u8, u8) {
    const auto a = static_cast<std::uint16_t>((c.rawSfr(sfr::kP2) << 8) | riAddr(c, op));
    c.writeXdata(a, c.acc());
}

// C0h        PUSH direct          2 bytes, 2 cycles  1100 0000   (SP moves first: PUSH SP
//                                                                 stores the incremented value)
inline void CpuOps::push(Cpu& c, u8, u8 b1, u8) {
    u8& sp = c.rawSfr(sfr::kSp);
    ++sp;
    c.writeIndirect(sp, c.readDirect(b1));
}
// D0h        POP direct           2 bytes, 2 cycles  1101 0000
inline void CpuOps::pop(Cpu& c, u8, u8 b1, u8) {
    const u8 v = c.pop();
    c.writeDirect(b1, v);
}

// C5h        XCH A,direct         2 bytes, 1 cycle   1100 0101
inline void CpuOps::xchDir(Cpu& c, u8, u8 b1, u8) {
    const u8 v = c.readDirect(b1);
    c.writeDirect(b1, c.acc());
    c.accRef() = v;
}
// C6h-C7h    XCH A,@Ri            1 byte, 1 cycle    1100 011i
inline void CpuOps::xchInd(Cpu& c, u8 op, u8, u8) {
    const u8 a = riAddr(c, op);
    const u8 v = c.readIndirect(a);
    c.writeIndirect(a, c.acc());
    c.accRef() = v;
}
// C8h-CFh    XCH A,Rn             1 byte, 1 cycle    1100 1rrr
inline void CpuOps::xchReg(Cpu& c, u8 op, u8, u8) {
    u8& r = c.regRef(op & 7);
    const u8 v = r;
    r = c.acc();
    c.accRef() = v;
}
// D6h-D7h    XCHD A,@Ri           1 byte, 1 cycle    1101 011i
inline void CpuOps::xchd(Cpu& c, u8 op, u8, u8) {
    const u8 a = riAddr(c, op);
    const u8 v = c.readIndirect(a);
    const u8 acc = c.acc();
    c.writeIndirect(a, static_cast<u8>((v & 0xF0) | (acc & 0x0F)));
    c.accRef() = static_cast<u8>((acc & 0xF0) | (v & 0x0F));
}

} // namespace zandrel
