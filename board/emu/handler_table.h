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

constexpr void set(H& t, int op, OpHandler h) {
    t[static_cast<std::size_t>(op)] = h;
}
constexpr void setRn(H& t, int base, OpHandler h) {
    for (int i = 0; i < 8; ++i) {
        set(t, base + i, h);
    }
}
constexpr void setRi(H& t, int base, OpHandler h) {
    set(t, base, h);
    set(t, base + 1, h);
}
// The arithmetic and logic families: #data at x4h, direct x5h, @Ri x6h, Rn x8h.
constexpr void setAluRow(H& t, int base, OpHandler imm, OpHandler dir, OpHandler ind,
                         OpHandler reg) {
    set(t, base + 4, imm);
    set(t, base + 5, dir);
    setRi(t, base + 6, ind);
    setRn(t, base + 8, reg);
}

// The handlers in the layout of the instruction set description, row by row.
constexpr H Handlers() {
    H t{};
    using O = CpuOps;
    for (int page = 0; page < 8; ++page) {
        set(t, page * 0x20 + 0x01, O::ajmp);
        set(t, page * 0x20 + 0x11, O::acall);
    }
    // 0xh
    set(t, 0x00, O::nop);
    set(t, 0x02, O::ljmp);
    set(t, 0x03, O::rrA);
    set(t, 0x04, O::incA);
    set(t, 0x05, O::incDir);
    setRi(t, 0x06, O::incInd);
    setRn(t, 0x08, O::incReg);
    // 1xh
    set(t, 0x10, O::jbc);
    set(t, 0x12, O::lcall);
    set(t, 0x13, O::rrcA);
    set(t, 0x14, O::decA);
    set(t, 0x15, O::decDir);
    setRi(t, 0x16, O::decInd);
    setRn(t, 0x18, O::decReg);
    // 2xh
    set(t, 0x20, O::jb);
    set(t, 0x22, O::ret);
    set(t, 0x23, O::rlA);
    setAluRow(t, 0x20, O::addImm, O::addDir, O::addInd, O::addReg);
    // 3xh
    set(t, 0x30, O::jnb);
    set(t, 0x32, O::reti);
    set(t, 0x33, O::rlcA);
    setAluRow(t, 0x30, O::addcImm, O::addcDir, O::addcInd, O::addcReg);
    // 4xh
    set(t, 0x40, O::jc);
    set(t, 0x42, O::orlDirA);
    set(t, 0x43, O::orlDirImm);
    setAluRow(t, 0x40, O::orlImm, O::orlDir, O::orlInd, O::orlReg);
    // 5xh
    set(t, 0x50, O::jnc);
    set(t, 0x52, O::anlDirA);
    set(t, 0x53, O::anlDirImm);
    setAluRow(t, 0x50, O::anlImm, O::anlDir, O::anlInd, O::anlReg);
    // 6xh
    set(t, 0x60, O::jz);
    set(t, 0x62, O::xrlDirA);
    set(t, 0x63, O::xrlDirImm);
    setAluRow(t, 0x60, O::xrlImm, O::xrlDir, O::xrlInd, O::xrlReg);
    // 7xh
    set(t, 0x70, O::jnz);
    set(t, 0x72, O::orlCBit);
    set(t, 0x73, O::jmpADptr);
    set(t, 0x74, O::movAImm);
    set(t, 0x75, O::movDirImm);
    setRi(t, 0x76, O::movIndImm);
    setRn(t, 0x78, O::movRegImm);
    // 8xh
    set(t, 0x80, O::sjmp);
    set(t, 0x82, O::anlCBit);
    set(t, 0x83, O::movcPc);
    set(t, 0x84, O::divAb);
    set(t, 0x85, O::movDirDir);
    setRi(t, 0x86, O::movDirInd);
    setRn(t, 0x88, O::movDirReg);
    // 9xh
    set(t, 0x90, O::movDptr);
    set(t, 0x92, O::movBitC);
    set(t, 0x93, O::movcDptr);
    setAluRow(t, 0x90, O::subbImm, O::subbDir, O::subbInd, O::subbReg);
    // Axh
    set(t, 0xA0, O::orlCNotBit);
    set(t, 0xA2, O::movCBit);
    set(t, 0xA3, O::incDptr);
    set(t, 0xA4, O::mulAb);
    set(t, 0xA5, O::reserved);
    setRi(t, 0xA6, O::movIndDir);
    setRn(t, 0xA8, O::movRegDir);
    // Bxh
    set(t, 0xB0, O::anlCNotBit);
    set(t, 0xB2, O::cplBit);
    set(t, 0xB3, O::cplC);
    set(t, 0xB4, O::cjneAImm);
    set(t, 0xB5, O::cjneADir);
    setRi(t, 0xB6, O::cjneIndImm);
    setRn(t, 0xB8, O::cjneRegImm);
    // Cxh
    set(t, 0xC0, O::push);
    set(t, 0xC2, O::clrBit);
    set(t, 0xC3, O::clrC);
    set(t, 0xC4, O::swapA);
    set(t, 0xC5, O::xchDir);
    setRi(t, 0xC6, O::xchInd);
    setRn(t, 0xC8, O::xchReg);
    // Dxh
    set(t, 0xD0, O::pop);
    set(t, 0xD2, O::setbBit);
    set(t, 0xD3, O::setbC);
    set(t, 0xD4, O::daA);
    set(t, 0xD5, O::djnzDir);
    setRi(t, 0xD6, O::xchd);
    setRn(t, 0xD8, O::djnzReg);
    // Exh
    set(t, 0xE0, O::movxADptr);
    setRi(t, 0xE2, O::movxAInd);
    set(t, 0xE4, O::clrA);
    set(t, 0xE5, O::movADir);
    setRi(t, 0xE6, O::movAInd);
    setRn(t, 0xE8, O::movAReg);
    // Fxh
    set(t, 0xF0, O::movxDptrA);
    setRi(t, 0xF2, O::movxIndA);
    set(t, 0xF4, O::cplA);
    set(t, 0xF5, O::movDirA);
    setRi(t, 0xF6, O::movIndA);
    setRn(t, 0xF8, O::movRegA);
    return t;
}
} // namespace handler_table_detail

/// The handlers by opcode as a constant, so that a dispatch by opcode calls them directly.
inline constexpr std::array<OpHandler, 256> kHandlers = handler_table_detail::Handlers();

namespace handler_table_detail {

constexpr std::array<ExecSlot, 256> Slots() {
    std::array<ExecSlot, 256> slots{};
    for (std::size_t op = 0; op < slots.size(); ++op) {
        slots[op] = ExecSlot{kHandlers[op], kOpcodeTable[op].length, kOpcodeTable[op].cycles};
    }
    return slots;
}

} // namespace handler_table_detail

inline constexpr std::array<ExecSlot, 256> kExecSlots = handler_table_detail::Slots();

} // namespace zandrel
