#pragma once

#include "debug/line_stepper.h"
#include "debug/stack_frame.h"
#include "debug/stop_state.h"
#include "debug/watch_list.h"

#include <QObject>
#include <QPointer>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CCallStackWnd;
class CSourceSession;
class CSourceWnd;
class CTargetLink;
class TargetMemory;
class CValueAccess;
class CVariableReader;
class CVariablesWnd;
class CWatchWnd;
class QMdiArea;
class QWidget;

/// The main window's part in source-level debugging: the debug information of the opened
/// program, the source, variables and call stack windows, and their requests (a breakpoint on
/// a line, a structure opened, a value edited, a frame chosen). It reads the stopped program
/// through the debug engine, which reads each byte once per stop.
class CSourceViews : public QObject {
    Q_OBJECT

public:
    /// Reads and writes the stopped program through memory (the debug engine); plants line
    /// breakpoints through link. pc and running are the main window's PC and running flag;
    /// owner is the parent of the message boxes; previous is the stop before the current one,
    /// for the marks of changed values.
    CSourceViews(CTargetLink& link, TargetMemory& memory, const StopState& previous,
                 const std::uint16_t& pc, const std::int16_t& running, QMdiArea* area,
                 QWidget* owner);
    ~CSourceViews() override;

    /// A program was opened: its debug file is read. Returns the note for the status line
    /// (empty when all is well).
    std::string ProgramOpened(const std::string& objectPath);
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
    /// The breakpoint marks anew from the planted breakpoints (nothing is read).
    void ShowBreakpoints();

    /// Starts a line step at the PC through control. Stopped: pc holds the new PC; Running:
    /// hand the run's stop to ResumeLineStep; Failed: LineStepError says why.
    CLineStepper::Outcome BeginLineStep(CLineStepper::Kind kind, StepControl& control,
                                        std::uint16_t& pc);
    CLineStepper::Outcome ResumeLineStep(std::uint16_t& pc);
    bool LineStepActive() const { return m_stepper != nullptr && m_stepper->Active(); }
    void CancelLineStep();
    std::string LineStepError() const;
    const CLineStepper* LineStep() const { return m_stepper.get(); }

    CSourceWnd* SourceWnd() const;
    CVariablesWnd* VariablesWnd() const;
    CCallStackWnd* CallStackWnd() const;
    CWatchWnd* WatchWnd() const;
    const CSourceSession& Session() const { return *m_session; }

signals:
    /// Something was written to the board: the other windows should read again.
    void ValuesChanged();
    /// A breakpoint was planted or lifted from the source window.
    void BreakpointsChanged();

private:
    void ShowLine(std::uint16_t pc);
    void ShowSourceFile(const std::string& file);
    void OnBreakpointToggle(int line);
    void OnChildren(const std::string& expression);
    void OnEdited(const std::string& expression, const std::string& text);
    void OnFrame(int index);
    void RefreshWatch();
    void Error(const std::string& text);
    /// What the debug file's reading said, for windows that have nothing else to show.
    std::string NoteText() const;
    void Place(QWidget* window);

    CTargetLink& m_link;
    const std::uint16_t& m_pc;
    const std::int16_t& m_programRuns;
    QMdiArea* m_area;
    QWidget* m_owner;
    std::unique_ptr<CSourceSession> m_session;
    TargetMemory& m_memory;
    const StopState& m_previous;
    CWatchList m_watches;
    QPointer<CWatchWnd> m_watchWnd;
    std::unique_ptr<CValueAccess> m_access;
    std::unique_ptr<CVariableReader> m_reader;
    std::unique_ptr<CLineStepper> m_stepper;
    QPointer<CSourceWnd> m_sourceWnd;
    QPointer<CVariablesWnd> m_variablesWnd;
    QPointer<CCallStackWnd> m_callStackWnd;
    std::vector<StackFrame> m_frames;
    std::string m_shownFile;
    std::string m_note;
    bool m_running = false; // the program ran when a window opened: nothing read
};
