/*
 * Decides from a snapshot of the state whether a command may run. CommandEnabled looks up the id
 * in kRules and asks that entry's predicate. Nothing is remembered between calls, so the answer is
 * only as current as the state passed in.
 */
#include "frame/command_rules.h"

#include "ui/command_ids.h"

namespace zandrel {

namespace {

// Not running is not enough: that also holds before the first download.
bool Stopped(const CommandState& s) {
    return s.m_downloaded && !s.m_running;
}

struct Rule {
    int m_id;
    bool (*m_enabled)(const CommandState&);
};

// The first entry of an id decides, so a further condition belongs in the existing entry; a second
// one would not be reached. With a stopped program, C lines and no history, ID_PROGRAM_LINE_STEP
// is enabled and ID_PROGRAM_LINE_BACK is not.
constexpr Rule kRules[] = {
    {ID_FILE_DOWNLOAD, [](const CommandState& s) { return s.m_programOpened && !s.m_running; }},
    {ID_PROGRAM_RUN, &Stopped},
    {ID_PROGRAM_RESTART, &Stopped},
    {ID_PROGRAM_CONTINUE, &Stopped},
    {ID_PROGRAM_STEP, &Stopped},
    {ID_PROGRAM_BREAKPOINTS, &Stopped},
    {ID_PROGRAM_DATA_BREAKPOINTS,
     [](const CommandState& s) { return Stopped(s) && s.m_dataBreakpoints; }},
    // After a start without debugging the board is deaf; refresh is the way back.
    {ID_PROGRAM_STOP, [](const CommandState& s) { return s.m_running && !s.m_freeRunning; }},
    {ID_PROGRAM_STEP_OVER, &Stopped},
    {ID_PROGRAM_STEP_OUT, &Stopped},
    {ID_PROGRAM_RUN_TO_CURSOR, [](const CommandState& s) { return Stopped(s) && s.m_cursorSet; }},
    {ID_PROGRAM_LINE_STEP, [](const CommandState& s) { return Stopped(s) && s.m_sourceLines; }},
    {ID_PROGRAM_LINE_OVER, [](const CommandState& s) { return Stopped(s) && s.m_sourceLines; }},
    {ID_PROGRAM_LINE_OUT, [](const CommandState& s) { return Stopped(s) && s.m_sourceLines; }},
    {ID_PROGRAM_STEP_BACK, [](const CommandState& s) { return Stopped(s) && s.m_stepBack; }},
    {ID_PROGRAM_REVERSE_CONTINUE, [](const CommandState& s) { return Stopped(s) && s.m_stepBack; }},
    {ID_PROGRAM_LINE_BACK,
     [](const CommandState& s) { return Stopped(s) && s.m_stepBack && s.m_sourceLines; }},
    {ID_PROGRAM_SAVE_MACHINE, [](const CommandState& s) { return Stopped(s) && s.m_stepBack; }},
    // A saved machine holds its program: nothing need be downloaded before.
    {ID_PROGRAM_LOAD_MACHINE, [](const CommandState& s) { return !s.m_running && s.m_stepBack; }},
    {ID_WATCH_CONSOLE, [](const CommandState& s) { return s.m_simulator; }},
    {ID_WATCH_CYCLES, [](const CommandState& s) { return s.m_simulator && s.m_cycles; }},
};

} // namespace

bool CommandEnabled(int id, const CommandState& state) {
    for (const Rule& rule : kRules) {
        if (rule.m_id == id) {
            return rule.m_enabled(state);
        }
    }
    // A new command that needs a stopped program must get an entry, or it ends up here and is
    // enabled even while the program runs.
    return true;
}

} // namespace zandrel
