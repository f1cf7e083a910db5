#pragma once

#include <array>
#include <cstdint>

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
