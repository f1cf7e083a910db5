#pragma once

#include "emu/arith_ops.h"
#include "emu/bit_ops.h"
#include "emu/branch_ops.h"
#include "emu/cpu_ops.h"
#include "emu/logic_ops.h"
#include "emu/move_ops.h"
#include "mcs51/opcode_table.h"

#include <array>
#include <cstdint>

namespace zandrel {

class CEmulator;

/// Executes one instruction; the PC already points behind it, b1 and b2 are the bytes after
/// the opcode (whether the instruction uses them or not).
using OpHandler = void (*)(CEmulator& cpu, std::uint8_t op, std::uint8_t b1, std::uint8_t b2);

/// What the emulator needs per opcode to run it: the handler, and the length and cycles of the
/// shared instruction set description, copied beside it so a step reads one slot.
struct ExecSlot {
    OpHandler handler = nullptr;
    std::uint8_t length = 0;
    std::uint8_t cycles = 0;
};

/// The emulator's 256 execution slots, indexed by opcode. The reserved opcode A5h has a
/// handler too: it stops the CPU.
const std::array<ExecSlot, 256>& HandlerTable();

namespace handler_table_detail {

using H = std::array<OpHandler, 256>;

constexpr void Set(H& t, int op, OpHandler h) {
    t[static_cast<std::size_t>(op)] = h;
}
constexpr void SetRn(H& t, int base, OpHandler h) {
    for (int i = 0; i < 8; ++i) {
        Set(t, base + i, h);
    }
}
constexpr void SetRi(H& t, int base, OpHandler h) {
    Set(t, base, h);
    Set(t, base + 1, h);
}
// The arithmetic and logic families: #data at x4h, direct x5h, @Ri x6h, Rn x8h.
constexpr void SetAluRow(H& t, int base, OpHandler imm, OpHandler dir, OpHandler ind,
                         OpHandler reg) {
    Set(t, base + 4, imm);
    Set(t, base + 5, dir);
    SetRi(t, base + 6, ind);
    SetRn(t, base + 8, reg);
}

// The handlers in the layout of the instruction set description, row by row.
template <bool W> constexpr H Handlers() {
    H t{};
    using O = CpuOps<W>;
    for (int page = 0; page < 8; ++page) {
        Set(t, page * 0x20 + 0x01, O::Ajmp);
        Set(t, page * 0x20 + 0x11, O::Acall);
    }
    // 0xh
    Set(t, 0x00, O::Nop);
    Set(t, 0x02, O::Ljmp);
    Set(t, 0x03, O::RrA);
    Set(t, 0x04, O::IncA);
    Set(t, 0x05, O::IncDir);
    SetRi(t, 0x06, O::IncInd);
    SetRn(t, 0x08, O::IncReg);
    // 1xh
    Set(t, 0x10, O::Jbc);
    Set(t, 0x12, O::Lcall);
    Set(t, 0x13, O::RrcA);
    Set(t, 0x14, O::DecA);
    Set(t, 0x15, O::DecDir);
    SetRi(t, 0x16, O::DecInd);
    SetRn(t, 0x18, O::DecReg);
    // 2xh
    Set(t, 0x20, O::Jb);
    Set(t, 0x22, O::Ret);
    Set(t, 0x23, O::RlA);
    SetAluRow(t, 0x20, O::AddImm, O::AddDir, O::AddInd, O::AddReg);
    // 3xh
    Set(t, 0x30, O::Jnb);
    Set(t, 0x32, O::Reti);
    Set(t, 0x33, O::RlcA);
    SetAluRow(t, 0x30, O::AddcImm, O::AddcDir, O::AddcInd, O::AddcReg);
    // 4xh
    Set(t, 0x40, O::Jc);
    Set(t, 0x42, O::OrlDirA);
    Set(t, 0x43, O::OrlDirImm);
    SetAluRow(t, 0x40, O::OrlImm, O::OrlDir, O::OrlInd, O::OrlReg);
    // 5xh
    Set(t, 0x50, O::Jnc);
    Set(t, 0x52, O::AnlDirA);
    Set(t, 0x53, O::AnlDirImm);
    SetAluRow(t, 0x50, O::AnlImm, O::AnlDir, O::AnlInd, O::AnlReg);
    // 6xh
    Set(t, 0x60, O::Jz);
    Set(t, 0x62, O::XrlDirA);
    Set(t, 0x63, O::XrlDirImm);
    SetAluRow(t, 0x60, O::XrlImm, O::XrlDir, O::XrlInd, O::XrlReg);
    // 7xh
    Set(t, 0x70, O::Jnz);
    Set(t, 0x72, O::OrlCBit);
    Set(t, 0x73, O::JmpADptr);
    Set(t, 0x74, O::MovAImm);
    Set(t, 0x75, O::MovDirImm);
    SetRi(t, 0x76, O::MovIndImm);
    SetRn(t, 0x78, O::MovRegImm);
    // 8xh
    Set(t, 0x80, O::Sjmp);
    Set(t, 0x82, O::AnlCBit);
    Set(t, 0x83, O::MovcPc);
    Set(t, 0x84, O::DivAb);
    Set(t, 0x85, O::MovDirDir);
    SetRi(t, 0x86, O::MovDirInd);
    SetRn(t, 0x88, O::MovDirReg);
    // 9xh
    Set(t, 0x90, O::MovDptr);
    Set(t, 0x92, O::MovBitC);
    Set(t, 0x93, O::MovcDptr);
    SetAluRow(t, 0x90, O::SubbImm, O::SubbDir, O::SubbInd, O::SubbReg);
    // Axh
    Set(t, 0xA0, O::OrlCNotBit);
    Set(t, 0xA2, O::MovCBit);
    Set(t, 0xA3, O::IncDptr);
    Set(t, 0xA4, O::MulAb);
    Set(t, 0xA5, O::Reserved);
    SetRi(t, 0xA6, O::MovIndDir);
    SetRn(t, 0xA8, O::MovRegDir);
    // Bxh
    Set(t, 0xB0, O::AnlCNotBit);
    Set(t, 0xB2, O::CplBit);
    Set(t, 0xB3, O::CplC);
    Set(t, 0xB4, O::CjneAImm);
    Set(t, 0xB5, O::CjneADir);
    SetRi(t, 0xB6, O::CjneIndImm);
    SetRn(t, 0xB8, O::CjneRegImm);
    // Cxh
    Set(t, 0xC0, O::Push);
    Set(t, 0xC2, O::ClrBit);
    Set(t, 0xC3, O::ClrC);
    Set(t, 0xC4, O::SwapA);
    Set(t, 0xC5, O::XchDir);
    SetRi(t, 0xC6, O::XchInd);
    SetRn(t, 0xC8, O::XchReg);
    // Dxh
    Set(t, 0xD0, O::Pop);
    Set(t, 0xD2, O::SetbBit);
    Set(t, 0xD3, O::SetbC);
    Set(t, 0xD4, O::DaA);
    Set(t, 0xD5, O::DjnzDir);
    SetRi(t, 0xD6, O::Xchd);
    SetRn(t, 0xD8, O::DjnzReg);
    // Exh
    Set(t, 0xE0, O::MovxADptr);
    SetRi(t, 0xE2, O::MovxAInd);
    Set(t, 0xE4, O::ClrA);
    Set(t, 0xE5, O::MovADir);
    SetRi(t, 0xE6, O::MovAInd);
    SetRn(t, 0xE8, O::MovAReg);
    // Fxh
    Set(t, 0xF0, O::MovxDptrA);
    SetRi(t, 0xF2, O::MovxIndA);
    Set(t, 0xF4, O::CplA);
    Set(t, 0xF5, O::MovDirA);
    SetRi(t, 0xF6, O::MovIndA);
    SetRn(t, 0xF8, O::MovRegA);
    return t;
}
} // namespace handler_table_detail

/// The handlers by opcode as a constant, so that a dispatch by opcode calls them directly.
/// W: the copy that reports memory accesses to the watches.
template <bool W>
inline constexpr std::array<OpHandler, 256> kHandlers = handler_table_detail::Handlers<W>();

namespace handler_table_detail {

template <bool W> constexpr std::array<ExecSlot, 256> Slots() {
    std::array<ExecSlot, 256> slots{};
    for (std::size_t op = 0; op < slots.size(); ++op) {
        slots[op] = ExecSlot{kHandlers<W>[op], kOpcodeTable[op].length, kOpcodeTable[op].cycles};
    }
    return slots;
}

} // namespace handler_table_detail

template <bool W>
inline constexpr std::array<ExecSlot, 256> kExecSlots = handler_table_detail::Slots<W>();

} // namespace zandrel
