#pragma once

namespace zandrel {

/// What the enabling of the main window's commands depends on, as the engine and the frame
/// know it at one moment.
struct CommandState {
    bool m_programOpened = false;   ///< an object file passed its check
    bool m_downloaded = false;      ///< and the board holds it
    bool m_running = false;         ///< the program runs (the engine's run state)
    bool m_freeRunning = false;     ///< started without debugging: the board is deaf
    bool m_sourceLines = false;     ///< the debug file gave C lines
    bool m_cursorSet = false;       ///< the disassembly has a line selected
    bool m_stepBack = false;        ///< the target records history
    bool m_cycles = false;          ///< the target counts machine cycles
    bool m_simulator = false;       ///< the session runs on the simulator
    bool m_dataBreakpoints = false; ///< the target watches data
};

/// The one table of the menu's, toolbar's and keys' enabling: true if command id may run in
/// state. Commands without a rule are always enabled.
bool CommandEnabled(int id, const CommandState& state);

} // namespace zandrel
