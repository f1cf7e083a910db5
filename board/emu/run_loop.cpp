// CEmulator::run: the instructions threaded one into the next. Each opcode has its own copy of
// the step (its handler inlined with the length and cycles of the shared description, and only
// the operand bytes it uses fetched) and ends with its own jump to the next opcode's copy, so
// the host predicts each jump from the opcode before it instead of through one shared switch.
// The PC and the cycle count live in locals, stored only where a handler or the general way
// reads them. After an instruction one comparison finds the budget's end, the next event and a
// pending or held-off request (m_stopAt); only then do the full checks run, and when an event
// or a request can be due, the step goes the general way (StepInline through Step()). Else the
// next instruction follows after the breakpoint check.

#include "emu/emulator.h"
#include "emu/opcode_step.h"

// Labels as values are a GCC and clang extension; this file is their one user.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpedantic"

namespace zandrel {

RunResult CEmulator::Run(std::uint64_t maxCycles) {
    const std::uint64_t start = m_cycles;
    const std::uint64_t end = start + maxCycles;
    if (m_cycles >= end) {
        return {StopReason::kCycleLimit, 0};
    }
    if (!m_watches.Empty()) {
        return RunWatched(maxCycles);
    }
    // The first instruction runs even on a breakpoint, so a stopped program can go on.
    if (Step() < 0) {
        return {StopReason::kReservedOpcode, m_cycles - start};
    }
    m_runEnd = end;
    SetNextEvent(m_nextEvent);
    std::uint16_t pc = m_pc;
    std::uint64_t cycles = m_cycles;
    static const void* const kNext[256] = {
#define ZANDREL_ROW(h)                                                                             \
    &&op_##h##0, &&op_##h##1, &&op_##h##2, &&op_##h##3, &&op_##h##4, &&op_##h##5, &&op_##h##6,     \
        &&op_##h##7, &&op_##h##8, &&op_##h##9, &&op_##h##A, &&op_##h##B, &&op_##h##C, &&op_##h##D, \
        &&op_##h##E, &&op_##h##F
        ZANDREL_ROW(0), ZANDREL_ROW(1), ZANDREL_ROW(2), ZANDREL_ROW(3),
        ZANDREL_ROW(4), ZANDREL_ROW(5), ZANDREL_ROW(6), ZANDREL_ROW(7),
        ZANDREL_ROW(8), ZANDREL_ROW(9), ZANDREL_ROW(A), ZANDREL_ROW(B),
        ZANDREL_ROW(C), ZANDREL_ROW(D), ZANDREL_ROW(E), ZANDREL_ROW(F),
#undef ZANDREL_ROW
    };

// Between two instructions, with m_pc and m_cycles up to date: the limit, a breakpoint, and the
// general step when an event or a request can be due; else the locals take them over.
#define ZANDREL_NEXT()                                                                             \
    do {                                                                                           \
        if (m_cycles >= end) [[unlikely]] {                                                        \
            goto limit;                                                                            \
        }                                                                                          \
        if (m_breakpoints[m_pc] != 0) [[unlikely]] {                                               \
            goto breakpoint;                                                                       \
        }                                                                                          \
        if (m_cycles >= m_nextEvent || m_irq.Pending()) [[unlikely]] {                             \
            goto general;                                                                          \
        }                                                                                          \
        m_irq.ReleaseHold();                                                                       \
        InterruptsChanged();                                                                       \
        pc = m_pc;                                                                                 \
        cycles = m_cycles;                                                                         \
        goto* kNext[m_mem.Code(pc)];                                                               \
    } while (false)

    ZANDREL_NEXT();

general:
    if (Step() < 0) {
        m_runEnd = ~std::uint64_t{0};
        SetNextEvent(m_nextEvent);
        return {StopReason::kReservedOpcode, m_cycles - start};
    }
    ZANDREL_NEXT();

// After an instruction that reached the budget's end or the next event, or with a request
// pending: what EndInstruction does beyond counting, then the checks before the next one.
ended:
    if (m_cycles >= m_nextEvent) {
        ServiceEvents();
    }
    if (m_irq.Ready(m_cycles)) [[unlikely]] {
        WakeFromIdle();
        CallInterrupt();
    }
    ZANDREL_NEXT();

// One opcode: its step and what falls due by its end, then on to the next.
#define ZANDREL_OP(h, l)                                                                           \
    op_##h##l : {                                                                                  \
        const int stepped = ExecuteOpcode<0x##h##l>(pc, cycles);                                   \
        if (stepped < 0) {                                                                         \
            m_lastWasInterrupt = false;                                                            \
            goto reserved;                                                                         \
        }                                                                                          \
        cycles += static_cast<std::uint64_t>(stepped);                                             \
        if (cycles >= m_stopAt || m_breakpoints[pc] != 0) [[unlikely]] {                           \
            m_pc = pc;                                                                             \
            m_cycles = cycles;                                                                     \
            if (cycles >= m_stopAt) {                                                              \
                goto ended;                                                                        \
            }                                                                                      \
            goto breakpoint;                                                                       \
        }                                                                                          \
        goto* kNext[m_mem.Code(pc)];                                                               \
    }
#define ZANDREL_OPROW(h)                                                                           \
    ZANDREL_OP(h, 0)                                                                               \
    ZANDREL_OP(h, 1)                                                                               \
    ZANDREL_OP(h, 2)                                                                               \
    ZANDREL_OP(h, 3)                                                                               \
    ZANDREL_OP(h, 4)                                                                               \
    ZANDREL_OP(h, 5)                                                                               \
    ZANDREL_OP(h, 6)                                                                               \
    ZANDREL_OP(h, 7)                                                                               \
    ZANDREL_OP(h, 8)                                                                               \
    ZANDREL_OP(h, 9) ZANDREL_OP(h, A) ZANDREL_OP(h, B) ZANDREL_OP(h, C) ZANDREL_OP(h, D)           \
        ZANDREL_OP(h, E) ZANDREL_OP(h, F)
    // clang-format off
    ZANDREL_OPROW(0) ZANDREL_OPROW(1) ZANDREL_OPROW(2) ZANDREL_OPROW(3)
    ZANDREL_OPROW(4) ZANDREL_OPROW(5) ZANDREL_OPROW(6) ZANDREL_OPROW(7)
    ZANDREL_OPROW(8) ZANDREL_OPROW(9) ZANDREL_OPROW(A) ZANDREL_OPROW(B)
    ZANDREL_OPROW(C) ZANDREL_OPROW(D) ZANDREL_OPROW(E) ZANDREL_OPROW(F)
    // clang-format on
#undef ZANDREL_OPROW
#undef ZANDREL_OP
#undef ZANDREL_NEXT

                limit : m_lastWasInterrupt = false;
    m_runEnd = ~std::uint64_t{0};
    SetNextEvent(m_nextEvent);
    return {StopReason::kCycleLimit, m_cycles - start};
breakpoint:
    m_lastWasInterrupt = false;
    m_runEnd = ~std::uint64_t{0};
    SetNextEvent(m_nextEvent);
    return {StopReason::kBreakpoint, m_cycles - start};
reserved:
    m_runEnd = ~std::uint64_t{0};
    SetNextEvent(m_nextEvent);
    return {StopReason::kReservedOpcode, m_cycles - start};
}

#pragma GCC diagnostic pop

} // namespace zandrel
