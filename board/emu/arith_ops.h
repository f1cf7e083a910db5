#pragma once

// Arithmetic instructions: ADD, ADDC, SUBB, INC, DEC, MUL, DIV, DA.
#include "emu/cpu_ops.h"

namespace zandrel {

template <bool W>
[[gnu::always_inline]] inline void CpuOps<W>::AddFlags(Cpu& c, u8 operand, bool carryIn) {
    const unsigned a = c.Acc();
    const unsigned ci = carryIn ? 1 : 0;
    const unsigned sum = a + operand + ci;
    const bool cy = sum > 0xFF;
    const bool ac = ((a & 0x0F) + (operand & 0x0F) + ci) > 0x0F;
    // Signed overflow: carry into bit 7 differs from carry out of it.
    const bool c6 = ((a & 0x7F) + (operand & 0x7F) + ci) > 0x7F;
    u8& psw = c.PswRef();
    psw = static_cast<u8>((psw & 0x3B) | (cy ? 0x80 : 0) | (ac ? 0x40 : 0) | (cy != c6 ? 0x04 : 0));
    c.AccRef() = static_cast<u8>(sum);
}

template <bool W> [[gnu::always_inline]] inline void CpuOps<W>::SubbFlags(Cpu& c, u8 operand) {
    const int a = c.Acc();
    const int ci = c.Carry() ? 1 : 0;
    const int diff = a - operand - ci;
    const bool cy = diff < 0;
    const bool ac = ((a & 0x0F) - (operand & 0x0F) - ci) < 0;
    // Borrow into bit 7 differs from the borrow out of it: signed overflow.
    const bool b6 = ((a & 0x7F) - (operand & 0x7F) - ci) < 0;
    u8& psw = c.PswRef();
    psw = static_cast<u8>((psw & 0x3B) | (cy ? 0x80 : 0) | (ac ? 0x40 : 0) | (cy != b6 ? 0x04 : 0));
    c.AccRef() = static_cast<u8>(diff);
}

// 24h        ADD A,#data      2 bytes, 1 cycle   0010 0100
template <bool W> [[gnu::always_inline]] inline void CpuOps<W>::AddImm(Cpu& c, u8, u8 b1, u8) {
    AddFlags(c, b1, false);
}
// 25h        ADD A,direct     2 bytes, 1 cycle   0010 0101
template <bool W> [[gnu::always_inline]] inline void CpuOps<W>::AddDir(Cpu& c, u8, u8 b1, u8) {
    AddFlags(c, c.ReadDirect<W>(b1), false);
}
// 26h-27h    ADD A,@Ri        1 byte, 1 cycle    0010 011i
template <bool W> [[gnu::always_inline]] inline void CpuOps<W>::AddInd(Cpu& c, u8 op, u8, u8) {
    AddFlags(c, c.ReadIndirect<W>(RiAddr(c, op)), false);
}
// 28h-2Fh    ADD A,Rn         1 byte, 1 cycle    0010 1rrr
template <bool W> [[gnu::always_inline]] inline void CpuOps<W>::AddReg(Cpu& c, u8 op, u8, u8) {
    AddFlags(c, c.RegRead<W>(op & 7), false);
}

// 34h        ADDC A,#data     2 bytes, 1 cycle   0011 0100
template <bool W> [[gnu::always_inline]] inline void CpuOps<W>::AddcImm(Cpu& c, u8, u8 b1, u8) {
    AddFlags(c, b1, c.Carry());
}
// 35h        ADDC A,direct    2 bytes, 1 cycle   0011 0101
template <bool W> [[gnu::always_inline]] inline void CpuOps<W>::AddcDir(Cpu& c, u8, u8 b1, u8) {
    AddFlags(c, c.ReadDirect<W>(b1), c.Carry());
}
// 36h-37h    ADDC A,@Ri       1 byte, 1 cycle    0011 011i
template <bool W> [[gnu::always_inline]] inline void CpuOps<W>::AddcInd(Cpu& c, u8 op, u8, u8) {
    AddFlags(c, c.ReadIndirect<W>(RiAddr(c, op)), c.Carry());
}
// 38h-3Fh    ADDC A,Rn        1 byte, 1 cycle    0011 1rrr
template <bool W> [[gnu::always_inline]] inline void CpuOps<W>::AddcReg(Cpu& c, u8 op, u8, u8) {
    AddFlags(c, c.RegRead<W>(op & 7), c.Carry());
}

// 94h        SUBB A,#data     2 bytes, 1 cycle   1001 0100
template <bool W> [[gnu::always_inline]] inline void CpuOps<W>::SubbImm(Cpu& c, u8, u8 b1, u8) {
    SubbFlags(c, b1);
}
// 95h        SUBB A,direct    2 bytes, 1 cycle   1001 0101
template <bool W> [[gnu::always_inline]] inline void CpuOps<W>::SubbDir(Cpu& c, u8, u8 b1, u8) {
    SubbFlags(c, c.ReadDirect<W>(b1));
}
// 96h-97h    SUBB A,@Ri       1 byte, 1 cycle    1001 011i
template <bool W> [[gnu::always_inline]] inline void CpuOps<W>::SubbInd(Cpu& c, u8 op, u8, u8) {
    SubbFlags(c, c.ReadIndirect<W>(RiAddr(c, op)));
}
// 98h-9Fh    SUBB A,Rn        1 byte, 1 cycle    1001 1rrr
template <bool W> [[gnu::always_inline]] inline void CpuOps<W>::SubbReg(Cpu& c, u8 op, u8, u8) {
    SubbFlags(c, c.RegRead<W>(op & 7));
}

// 04h        INC A            1 byte, 1 cycle    0000 0100
template <bool W> [[gnu::always_inline]] inline void CpuOps<W>::IncA(Cpu& c, u8, u8, u8) {
    ++c.AccRef();
}
// 05h        INC direct       2 bytes, 1 cycle   0000 0101   (ports: read-modify-write on the
// latch)
template <bool W> [[gnu::always_inline]] inline void CpuOps<W>::IncDir(Cpu& c, u8, u8 b1, u8) {
    c.WriteDirect<W>(b1, static_cast<u8>(c.ReadDirectLatch<W>(b1) + 1));
}
// 06h-07h    INC @Ri          1 byte, 1 cycle    0000 011i
template <bool W> [[gnu::always_inline]] inline void CpuOps<W>::IncInd(Cpu& c, u8 op, u8, u8) {
    const u8 a = RiAddr(c, op);
    c.WriteIndirect<W>(a, static_cast<u8>(c.ReadIndirect<W>(a) + 1));
}
// 08h-0Fh    INC Rn           1 byte, 1 cycle    0000 1rrr
template <bool W> [[gnu::always_inline]] inline void CpuOps<W>::IncReg(Cpu& c, u8 op, u8, u8) {
    c.RegWrite<W>(op & 7, static_cast<u8>(c.RegRead<W>(op & 7) + 1));
}
// A3h        INC DPTR         1 byte, 2 cycles   1010 0011
template <bool W> [[gnu::always_inline]] inline void CpuOps<W>::IncDptr(Cpu& c, u8, u8, u8) {
    u8& dpl = c.RawSfr(sfr::kDpl);
    if (++dpl == 0) {
        ++c.RawSfr(sfr::kDph);
    }
}

// 14h        DEC A            1 byte, 1 cycle    0001 0100
template <bool W> [[gnu::always_inline]] inline void CpuOps<W>::DecA(Cpu& c, u8, u8, u8) {
    --c.AccRef();
}
// 15h        DEC direct       2 bytes, 1 cycle   0001 0101   (ports: latch)
template <bool W> [[gnu::always_inline]] inline void CpuOps<W>::DecDir(Cpu& c, u8, u8 b1, u8) {
    c.WriteDirect<W>(b1, static_cast<u8>(c.ReadDirectLatch<W>(b1) - 1));
}
// 16h-17h    DEC @Ri          1 byte, 1 cycle    0001 011i
template <bool W> [[gnu::always_inline]] inline void CpuOps<W>::DecInd(Cpu& c, u8 op, u8, u8) {
    const u8 a = RiAddr(c, op);
    c.WriteIndirect<W>(a, static_cast<u8>(c.ReadIndirect<W>(a) - 1));
}
// 18h-1Fh    DEC Rn           1 byte, 1 cycle    0001 1rrr
template <bool W> [[gnu::always_inline]] inline void CpuOps<W>::DecReg(Cpu& c, u8 op, u8, u8) {
    c.RegWrite<W>(op & 7, static_cast<u8>(c.RegRead<W>(op & 7) - 1));
}

// A4h        MUL AB           1 byte, 4 cycles   1010 0100
template <bool W> [[gnu::always_inline]] inline void CpuOps<W>::MulAb(Cpu& c, u8, u8, u8) {
    const unsigned p = static_cast<unsigned>(c.Acc()) * c.B();
    c.AccRef() = static_cast<u8>(p);
    c.RawSfr(sfr::kB) = static_cast<u8>(p >> 8);
    u8& psw = c.PswRef();
    psw = static_cast<u8>((psw & 0x7B) | (p > 0xFF ? 0x04 : 0));
}
// 84h        DIV AB           1 byte, 4 cycles   1000 0100
template <bool W> [[gnu::always_inline]] inline void CpuOps<W>::DivAb(Cpu& c, u8, u8, u8) {
    u8& psw = c.PswRef();
    const u8 divisor = c.B();
    if (divisor == 0) {
        // The quotient is undefined: A and B are left as they were, OV reports it.
        psw = static_cast<u8>((psw & 0x7B) | 0x04);
        return;
    }
    const u8 a = c.Acc();
    c.AccRef() = static_cast<u8>(a / divisor);
    c.RawSfr(sfr::kB) = static_cast<u8>(a % divisor);
    psw = static_cast<u8>(psw & 0x7B);
}
// D4h        DA A             1 byte, 1 cycle    1101 0100
template <bool W> [[gnu::always_inline]] inline void CpuOps<W>::DaA(Cpu& c, u8, u8, u8) {
    unsigned a = c.Acc();
    u8& psw = c.PswRef();
    bool cy = (psw & 0x80) != 0;
    if ((a & 0x0F) > 9 || (psw & 0x40)) {
        a += 6;
        // The carry out of this first adjustment sets CY but never clears it.
        if (a > 0xFF) {
            cy = true;
        }
        a &= 0xFF;
    }
    if ((a & 0xF0) > 0x90 || cy) {
        a += 0x60;
        if (a > 0xFF) {
            cy = true;
        }
        a &= 0xFF;
    }
    c.AccRef() = static_cast<u8>(a);
    psw = static_cast<u8>((psw & 0x7F) | (cy ? 0x80 : 0));
}

} // namespace zandrel
