#pragma once

namespace zandrel {

/// How StepOverBreakpoint moves on from a breakpoint at the program counter.
enum class StepOverMode {
    OneStep,     // a single step
    LeaveWindow, // single steps until the PC is outside the breakpoint's 3 bytes
};

} // namespace zandrel
