#pragma once

#include "mcs51/opcode_info.h"

#include <array>

namespace zandrel {

/// The single 256-entry description of the MCS-51 instruction set, indexed by opcode. A5h is the
/// reserved opcode: its slot is filled (mnemonic "DB", 1 byte).
const std::array<OpcodeInfo, 256>& OpcodeTable();

/// The reserved opcode.
inline constexpr std::uint8_t kReservedOpcode = 0xA5;

namespace opcode_table_detail {

using K = OperandKind;
using T = std::array<OpcodeInfo, 256>;

constexpr void set(T& t, int op, const char* mnem, int len, int cyc, K a = K::kNone, K b = K::kNone,
                   K c = K::kNone) {
    t[static_cast<std::size_t>(op)] =
        OpcodeInfo{mnem, static_cast<std::uint8_t>(len), static_cast<std::uint8_t>(cyc), {a, b, c}};
}

// The eight Rn forms and the two @Ri forms of a family share one row each.
constexpr void setRn(T& t, int base, const char* mnem, int len, int cyc, K a, K b = K::kNone,
                     K c = K::kNone) {
    for (int i = 0; i < 8; ++i) {
        set(t, base + i, mnem, len, cyc, a, b, c);
    }
}
constexpr void setRi(T& t, int base, const char* mnem, int len, int cyc, K a, K b = K::kNone,
                     K c = K::kNone) {
    set(t, base, mnem, len, cyc, a, b, c);
    set(t, base + 1, mnem, len, cyc, a, b, c);
}

// The arithmetic and logic families share one layout: #data at x4h, direct x5h, @Ri x6h, Rn x8h.
constexpr void setAluRow(T& t, int base, const char* mnem) {
    set(t, base + 4, mnem, 2, 1, K::kA, K::kImm);
    set(t, base + 5, mnem, 2, 1, K::kA, K::kDirect);
    setRi(t, base + 6, mnem, 1, 1, K::kA, K::kAtReg);
    setRn(t, base + 8, mnem, 1, 1, K::kA, K::kReg);
}

constexpr T Build() {
    T t{};
    for (int page = 0; page < 8; ++page) {
        set(t, page * 0x20 + 0x01, "AJMP", 2, 2, K::kAddr11);
        set(t, page * 0x20 + 0x11, "ACALL", 2, 2, K::kAddr11);
    }
    // 0xh
    set(t, 0x00, "NOP", 1, 1);
    set(t, 0x02, "LJMP", 3, 2, K::kAddr16);
    set(t, 0x03, "RR", 1, 1, K::kA);
    set(t, 0x04, "INC", 1, 1, K::kA);
    set(t, 0x05, "INC", 2, 1, K::kDirect);
    setRi(t, 0x06, "INC", 1, 1, K::kAtReg);
    setRn(t, 0x08, "INC", 1, 1, K::kReg);
    // 1xh
    set(t, 0x10, "JBC", 3, 2, K::kBit, K::kRel);
    set(t, 0x12, "LCALL", 3, 2, K::kAddr16);
    set(t, 0x13, "RRC", 1, 1, K::kA);
    set(t, 0x14, "DEC", 1, 1, K::kA);
    set(t, 0x15, "DEC", 2, 1, K::kDirect);
    setRi(t, 0x16, "DEC", 1, 1, K::kAtReg);
    setRn(t, 0x18, "DEC", 1, 1, K::kReg);
    // 2xh
    set(t, 0x20, "JB", 3, 2, K::kBit, K::kRel);
    set(t, 0x22, "RET", 1, 2);
    set(t, 0x23, "RL", 1, 1, K::kA);
    setAluRow(t, 0x20, "ADD");
    // 3xh
    set(t, 0x30, "JNB", 3, 2, K::kBit, K::kRel);
    set(t, 0x32, "RETI", 1, 2);
    set(t, 0x33, "RLC", 1, 1, K::kA);
    setAluRow(t, 0x30, "ADDC");
    // 4xh
    set(t, 0x40, "JC", 2, 2, K::kRel);
    set(t, 0x42, "ORL", 2, 1, K::kDirect, K::kA);
    set(t, 0x43, "ORL", 3, 2, K::kDirect, K::kImm);
    setAluRow(t, 0x40, "ORL");
    // 5xh
    set(t, 0x50, "JNC", 2, 2, K::kRel);
    set(t, 0x52, "ANL", 2, 1, K::kDirect, K::kA);
    set(t, 0x53, "ANL", 3, 2, K::kDirect, K::kImm);
    setAluRow(t, 0x50, "ANL");
    // 6xh
    set(t, 0x60, "JZ", 2, 2, K::kRel);
    set(t, 0x62, "XRL", 2, 1, K::kDirect, K::kA);
    set(t, 0x63, "XRL", 3, 2, K::kDirect, K::kImm);
    setAluRow(t, 0x60, "XRL");
    // 7xh
    set(t, 0x70, "JNZ", 2, 2, K::kRel);
    set(t, 0x72, "ORL", 2, 2, K::kC, K::kBit);
    set(t, 0x73, "JMP", 1, 2, K::kAtADptr);
    set(t, 0x74, "MOV", 2, 1, K::kA, K::kImm);
    set(t, 0x75, "MOV", 3, 2, K::kDirect, K::kImm);
    setRi(t, 0x76, "MOV", 2, 1, K::kAtReg, K::kImm);
    setRn(t, 0x78, "MOV", 2, 1, K::kReg, K::kImm);
    // 8xh
    set(t, 0x80, "SJMP", 2, 2, K::kRel);
    set(t, 0x82, "ANL", 2, 2, K::kC, K::kBit);
    set(t, 0x83, "MOVC", 1, 2, K::kA, K::kAtAPc);
    set(t, 0x84, "DIV", 1, 4, K::kAB);
    set(t, 0x85, "MOV", 3, 2, K::kDirectDst, K::kDirectSrc);
    setRi(t, 0x86, "MOV", 2, 2, K::kDirect, K::kAtReg);
    setRn(t, 0x88, "MOV", 2, 2, K::kDirect, K::kReg);
    // 9xh
    set(t, 0x90, "MOV", 3, 2, K::kDptr, K::kImm16);
    set(t, 0x92, "MOV", 2, 2, K::kBit, K::kC);
    set(t, 0x93, "MOVC", 1, 2, K::kA, K::kAtADptr);
    setAluRow(t, 0x90, "SUBB");
    // Axh
    set(t, 0xA0, "ORL", 2, 2, K::kC, K::kNotBit);
    set(t, 0xA2, "MOV", 2, 1, K::kC, K::kBit);
    set(t, 0xA3, "INC", 1, 2, K::kDptr);
    set(t, 0xA4, "MUL", 1, 4, K::kAB);
    set(t, 0xA5, "DB", 1, 1, K::kNone);
    setRi(t, 0xA6, "MOV", 2, 2, K::kAtReg, K::kDirect);
    setRn(t, 0xA8, "MOV", 2, 2, K::kReg, K::kDirect);
    // Bxh
    set(t, 0xB0, "ANL", 2, 2, K::kC, K::kNotBit);
    set(t, 0xB2, "CPL", 2, 1, K::kBit);
    set(t, 0xB3, "CPL", 1, 1, K::kC);
    set(t, 0xB4, "CJNE", 3, 2, K::kA, K::kImm, K::kRel);
    set(t, 0xB5, "CJNE", 3, 2, K::kA, K::kDirect, K::kRel);
    setRi(t, 0xB6, "CJNE", 3, 2, K::kAtReg, K::kImm, K::kRel);
    setRn(t, 0xB8, "CJNE", 3, 2, K::kReg, K::kImm, K::kRel);
    // Cxh
    set(t, 0xC0, "PUSH", 2, 2, K::kDirect);
    set(t, 0xC2, "CLR", 2, 1, K::kBit);
    set(t, 0xC3, "CLR", 1, 1, K::kC);
    set(t, 0xC4, "SWAP", 1, 1, K::kA);
    set(t, 0xC5, "XCH", 2, 1, K::kA, K::kDirect);
    setRi(t, 0xC6, "XCH", 1, 1, K::kA, K::kAtReg);
    setRn(t, 0xC8, "XCH", 1, 1, K::kA, K::kReg);
    // Dxh
    set(t, 0xD0, "POP", 2, 2, K::kDirect);
    set(t, 0xD2, "SETB", 2, 1, K::kBit);
    set(t, 0xD3, "SETB", 1, 1, K::kC);
    set(t, 0xD4, "DA", 1, 1, K::kA);
    set(t, 0xD5, "DJNZ", 3, 2, K::kDirect, K::kRel);
    setRi(t, 0xD6, "XCHD", 1, 1, K::kA, K::kAtReg);
    setRn(t, 0xD8, "DJNZ", 2, 2, K::kReg, K::kRel);
    // Exh
    set(t, 0xE0, "MOVX", 1, 2, K::kA, K::kAtDptr);
    setRi(t, 0xE2, "MOVX", 1, 2, K::kA, K::kAtReg);
    set(t, 0xE4, "CLR", 1, 1, K::kA);
    set(t, 0xE5, "MOV", 2, 1, K::kA, K::kDirect);
    setRi(t, 0xE6, "MOV", 1, 1, K::kA, K::kAtReg);
    setRn(t, 0xE8, "MOV", 1, 1, K::kA, K::kReg);
    // Fxh
    set(t, 0xF0, "MOVX", 1, 2, K::kAtDptr, K::kA);
    setRi(t, 0xF2, "MOVX", 1, 2, K::kAtReg, K::kA);
    set(t, 0xF4, "CPL", 1, 1, K::kA);
    set(t, 0xF5, "MOV", 2, 1, K::kDirect, K::kA);
    setRi(t, 0xF6, "MOV", 1, 1, K::kAtReg, K::kA);
    setRn(t, 0xF8, "MOV", 1, 1, K::kReg, K::kA);
    return t;
}

} // namespace opcode_table_detail

/// The same table as a constant, for code that wants an opcode's length or cycles folded in.
inline constexpr std::array<OpcodeInfo, 256> kOpcodeTable = opcode_table_detail::Build();

} // namespace zandrel
