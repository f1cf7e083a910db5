#pragma once

#include "debug/stack_frame.h"
#include "debug/stop_state.h"
#include "debug/watch_list.h"

#include <QObject>
#include <QPointer>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class QMdiArea;
class QWidget;

namespace zandrel {

class CCallStackWnd;
class CDebugEngine;
class CSourceSession;
class CSourceWnd;
class CValueAccess;
class CVariableReader;
class CVariablesWnd;
class CWatchWnd;

/// The main window's part in source-level debugging: the debug information of the opened
/// program, the source, variables and call stack windows, and their requests (a breakpoint on
/// a line, a structure opened, a value edited, a frame chosen). It reads the stopped program
/// through the debug engine, which reads each byte once per stop.
class CSourceViews : public QObject {
    Q_OBJECT

public:
    /// Reads and writes the stopped program, plants line breakpoints and learns the run state
    /// through engine, whose source session it shows, and marks what changed since the
    /// engine's previous stop. pc is the main window's PC; owner is the parent of the message
    /// boxes.
    CSourceViews(CDebugEngine& engine, const std::uint16_t& pc, QMdiArea* area, QWidget* owner);
    ~CSourceViews() override;

    /// A program was opened (the engine has read its debug file): the windows start anew.
    void ProgramOpened();
    /// A stop (or a change of values): the open windows show it.
    void Refresh();

    /// Open the windows (an open one stays); while the program runs they show what they can
    /// without the board, which answers nothing else then.
    void OpenSource(bool running);
    void OpenVariables(bool running);
    void OpenCallStack(bool running);
    void OpenWatch(bool running);
    /// Adds an expression to the watch list (and opens its window).
    void AddWatch(const std::string& expression, bool running);
    CWatchList& Watches() { return m_watches; }
    const CWatchList& Watches() const { return m_watches; }
    /// Opens the source window at the line of address, if it has one.
    void ShowAddress(std::uint16_t address);
    /// The breakpoint marks anew from the planted breakpoints (nothing is read).
    void ShowBreakpoints();

    CSourceWnd* SourceWnd() const;
    CVariablesWnd* VariablesWnd() const;
    CCallStackWnd* CallStackWnd() const;
    CWatchWnd* WatchWnd() const;
    const CSourceSession& Session() const;

signals:
    /// Something was written to the board: the other windows should read again.
    void ValuesChanged();
    /// A breakpoint was planted or lifted from the source window.
    void BreakpointsChanged();
    /// The source window's context menu: run to the first address of a line, show it in the
    /// disassembly.
    void RunToAddressRequested(std::uint16_t address);
    void DisassemblyRequested(std::uint16_t address);
    /// The condition of the breakpoint of a line (where: "file:line").
    void ConditionRequested(std::uint16_t address, const std::string& where);
    /// "Datenbreakpoint..." on a line of the variables window.
    void DataBreakpointRequested(const std::string& expression, const std::string& name);

private:
    void ShowLine(std::uint16_t pc);
    void ShowSourceFile(const std::string& file);
    void OnBreakpointToggle(int line);
    /// The first address of line in the shown file; false (message shown) when it has none.
    bool AddressOfLine(int line, std::uint16_t& address);
    void OnChildren(const std::string& expression);
    void OnEdited(const std::string& expression, const std::string& text);
    void OnFrame(int index);
    void RefreshWatch();
    void Error(const std::string& text);
    /// What the debug file's reading said, for windows that have nothing else to show.
    std::string NoteText() const;
    void Place(QWidget* window);

    CDebugEngine& m_engine;
    const std::uint16_t& m_pc;
    QMdiArea* m_area;
    QWidget* m_owner;
    CWatchList m_watches;
    QPointer<CWatchWnd> m_watchWnd;
    std::unique_ptr<CValueAccess> m_access;
    std::unique_ptr<CVariableReader> m_reader;
    QPointer<CSourceWnd> m_sourceWnd;
    QPointer<CVariablesWnd> m_variablesWnd;
    QPointer<CCallStackWnd> m_callStackWnd;
    std::vector<StackFrame> m_frames;
    std::string m_shownFile;
    std::string m_note;
    bool m_running = false; // the program ran when a window opened: nothing read
};

} // namespace zandrel
