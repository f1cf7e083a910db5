#pragma once

namespace zandrel {

/// What a back end can do beyond the board operations every target has. The engine passes
/// each through to the front ends, which offer the matching commands only where it is true.
struct TargetCapabilities {
    /// The Test menu's serial-line commands and the port settings mean something.
    bool m_serialLine = false;
    /// StepBack undoes the last instruction.
    bool m_stepBack = false;
    /// Breakpoints on data accesses.
    bool m_dataBreakpoints = false;
    /// ReadCycleCounts counts machine cycles, with a stopwatch.
    bool m_cycles = false;
    /// The program's UART is its own: what it sends comes as its output, SendProgramInput
    /// reaches its receive line (on a board the monitor's serial interrupt takes both).
    bool m_programUart = false;
    /// Breakpoints are no patches in the monitor's 20 slots: any number of them, at any
    /// distance from each other, and anywhere in the code without changing what runs.
    bool m_unlimitedBreakpoints = false;
};

} // namespace zandrel
