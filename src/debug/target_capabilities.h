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
    /// ReadCycles counts machine cycles.
    bool m_cycles = false;
};

} // namespace zandrel
