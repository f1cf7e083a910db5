#pragma once

#include "files/session_store.h"
#include "files/settings_store.h"
#include "files/sfr_entry.h"
#include "frame/command_rules.h"
#include "link/link_busy_observer.h"
#include "link/link_result.h"
#include "link/memory_space.h"
#include "link/target_registers.h"
#include "mcs51/chip_type.h"
#include "ui/wnd_rect.h"

#include <QKeySequence>
#include <QMainWindow>
#include <QPointer>

#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

class QAction;
class QCloseEvent;
class QLabel;
class QMdiArea;
class QMenu;
class QShortcut;
class QStatusBar;
class QToolBar;

namespace zandrel {

class BusyEventGate;
struct MemoryWatch;
struct MemoryRows;
class CDebugEngine;
class CDisasmWnd;
struct StopEvent;
class CMemoryDlg;
class CMemoryViews;
class CHelpWnd;
class CWindowMenu;
class CommNotifier;
class RxNotifyObserver;
class CSfrWnd;
class CSimTarget;
class CSimulatorViews;
class CSourceViews;
class CStatusWnd;
class CTargetConnection;
class CTargetLink;
class CMonitorTarget;
class DebugTarget;
class SerialChannel;
class TickClock;

/// The main window: menu, accelerators, toolbar, status bar and the MDI client that holds the
/// register, SFR and download windows. It owns the one link to the board and the debugging
/// state; every command and every request of a child window ends in one of its handlers.
class CMainFrame : public QMainWindow, public LinkBusyObserver {
    Q_OBJECT

public:
    using Handler = void (CMainFrame::*)();

    /// One row of the command table: a menu title, a separator or a command.
    struct CommandRow {
        enum Kind { kMenu, kSeparator, kCommand };
        Kind m_kind;
        int m_id;              // the command id; 0 for menu titles and separators
        const char* m_text;    // menu item text as shown, shortcut hint included (UTF-8)
        const char* m_prompt;  // status bar prompt (UTF-8)
        QKeyCombination m_key; // accelerator; QKeyCombination() when it has none
        Handler m_handler;     // null: the command is greyed
    };

    /// The menu bar, item by item in menu order, with the accelerators.
    static std::span<const CommandRow> CommandTable();

    /// The toolbar slots left to right; 0 is a separator.
    static std::span<const int> ToolbarSlots();

    /// For the program: the serial ports of this host, looked up in linkDir (the program
    /// directory), then in configDir, and the steady clock. configDir: where the configuration
    /// lives when not in the program directory (see ProgramDirs), else empty.
    explicit CMainFrame(const std::string& linkDir, const std::string& configDir = {});

    /// For tests: the link works on channel and clock, which must outlive the frame.
    CMainFrame(SerialChannel& channel, TickClock& clock, const std::string& configDir = {});

    /// Closes the child windows, then writes the configuration into the program directory
    /// (or into m_configDir when that is set).
    ~CMainFrame() override;

    CMainFrame(const CMainFrame&) = delete;
    CMainFrame& operator=(const CMainFrame&) = delete;

    /// Start-up step after the window is shown: the program directory with its trailing '/'.
    void SetProgramDir(const std::string& dir) { m_programDir = dir; }

    /// Before the first show: the place the main window had when it was last closed, unless
    /// none is kept or no screen shows it any more. Returns true when it was taken.
    bool RestorePlace();

    /// Delivers one of the private requests (WM_SFR_CHANGED .. WM_MEMORY_WRITE) synchronously.
    /// Returns 0.
    long SendMessage(unsigned message);

    /// After a command that reached the monitor: a board reset after a start without
    /// debugging gives the state of a freshly connected board, and the status line says so.
    void TakeBoardReset();
    /// The status bar's warning while an interrupt routine's level is left in progress.
    void ShowInterruptLevelWarning();

    /// Recomputes the enabled and checked state of every command; run after each command,
    /// each state change and before a menu opens.
    void UpdateCommands();

    /// Runs command id as the menu would: nothing when it is greyed. Returns true if it ran.
    bool RunCommand(int id);

    /// Returns the action of command id, or nullptr.
    QAction* Action(int id) const;

    /// Returns the status bar's idle text pane ("OK").
    QLabel* IdlePane() const { return m_idlePane; }
    QMdiArea* MdiArea() const { return m_mdiArea; }
    CTargetLink& Link() { return *m_link; }
    CDebugEngine& Engine() { return *m_engine; }
    /// The disassembly window while it is open, else nullptr.
    CDisasmWnd* DisasmWnd() const;
    /// The simulator while the session runs on it, else nullptr.
    CSimTarget* Simulator() const;
    /// The console and cycles windows of a session on the simulator.
    CSimulatorViews& SimulatorViews();

    // Read access for the views and for tests.
    ChipType ControllerType() const { return m_chip; }
    std::int16_t Port() const { return m_port; }
    std::int16_t BaudIndex() const { return m_baudIndex; }
    const std::string& Extension() const { return m_extension; }
    const std::string& ProgramDirectory() const { return m_programDir; }
    const std::string& ConfigPath() const { return m_configPath; }
    /// The settings beside zandrel.cfg, read and written with it.
    CSettingsStore& Settings() { return m_settings; }
    // The window's state as its owner and the tests read it.
    std::int16_t StatusWndOpen() const { return m_statusWndOpen; }
    std::int16_t SfrWndOpen() const { return m_sfrWndOpen; }
    CStatusWnd* StatusWnd() const { return m_statusWnd; }
    CSfrWnd* SfrWnd() const { return m_sfrWnd; }
    const WndRect& SfrWndRect() const { return m_sfrWndRect; }
    CMemoryViews* MemoryViews() const { return m_memoryViews; }
    QStatusBar* StatusBar() const { return m_statusBar; }
    QToolBar* ToolBar() const { return m_toolBar; }
    const std::string& ObjectPath() const { return m_objectPath; }
    const SfrTable& SfrEntries() const { return m_sfrTable; }
    const TargetRegisters& Registers() const { return m_registers; }
    std::int16_t FileOpened() const { return m_fileOpened; }
    std::int16_t Downloaded() const { return m_downloaded; }
    /// Whether the board holds the opened program, as a download leaves it.
    void SetDownloaded(bool downloaded) { m_downloaded = downloaded ? 1 : 0; }
    /// The PC the next command goes on at, as the register window shows it.
    std::uint16_t Pc() const { return m_pc; }
    void SetPc(std::uint16_t pc) { m_pc = pc; }
    /// The first address of the memory dialog's rows.
    std::uint16_t MemoryAddress() const { return m_memoryAddress; }
    void SetMemoryAddress(std::uint16_t address) { m_memoryAddress = address; }
    /// The file extension of the settings (code page 1252 bytes), kept as the record has room.
    void SetExtension(const std::string& extension) { m_extension = extension; }
    std::uint8_t LastSentByte() const { return m_lastSentByte; }
    /// The engine's run state: 1 while the program runs (also after a start without
    /// debugging), 1 for FreeRunning only after such a start until the monitor answers again.
    std::int16_t Running() const;
    std::int16_t FreeRunning() const;

    // LinkBusyObserver: the wait cursor while the link waits a second or more, repainting
    // meanwhile, and Escape to end a download.
    void OnBusyBegin() override;
    void OnBusyEnd() override;
    void OnBusyWait() override;
    bool CancelRequested() override;

protected:
    void closeEvent(QCloseEvent* event) override;
    /// No context menu for hiding the bars: the "&Ansicht" menu does that.
    QMenu* createPopupMenu() override;
    /// Toolbar buttons show their prompt while held down, not while merely hovered.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Construct();
    void LoadConfig();
    void SaveConfig();
    void OnCreate();
    void CreateActions();
    void CreateMenus();
    void CreateToolBars();
    void CreateStatusBar();
    void CreateAccelerators();
    void OnAccelerator(int id);
    bool IsCommandEnabled(int id) const;
    bool IsCommandChecked(int id) const;
    /// What the enabling depends on now (command_rules.h has the one table).
    CommandState CurrentCommandState() const;
    void SetControllerType(ChipType chip);

    // Menu "&Datei" (main_frame.cpp: exit; main_frame_program.cpp: open, download).
    void OnAppExit();
    void OnFileOpen();
    void OnFileDownload();

    // Menu "&Programm" (main_frame_program.cpp).
    void OnProgramRun();
    void OnProgramRestart();
    void OnProgramStop();
    void OnProgramContinue();
    void OnProgramStep();
    void OnProgramBreakpoints();

    // The debugger's own commands (main_frame_debug.cpp).
    void OnProgramStepOver();
    void OnProgramStepOut();
    void OnProgramRunToCursor();
    /// Runs the stopped program to target (run to cursor, the source window's menu).
    void RunToAddress(std::uint16_t target);
    void OnWatchDisassembly();
    /// A stop the engine reported: status line, PC, views, state.
    void TakeStop(const StopEvent& stop);
    /// Re-reads the disassembly window around top (or around the PC when it is not shown).
    void RefreshDisassembly();
    void ShowDisassemblyAt(std::uint16_t top);
    void ScrollDisassembly(int lines);
    void OnDisasmBreakpointToggle(std::uint16_t address);
    /// "Gehe zu Adresse..." of the disassembly's context menu.
    void OnDisasmGoTo();
    /// The open file's names for the engine, and the controller's from its SFR file.
    void LoadSessionNames();

    // Menu "&Ansicht" (main_frame.cpp: the bars; main_frame_program.cpp: refresh).
    void OnViewToolbar();
    void OnViewStatusBar();
    void OnViewRefresh();

    // Menu "&Watch" (main_frame_watch.cpp).
    void OnSfrWindow();
    void OnWatchMemory();
    /// One more memory window (main_frame_watch.cpp).
    void OnWatchMemoryWindow();
    // Source-level debugging (main_frame_source.cpp).
    void OnWatchSource();
    void OnWatchVariables();
    void OnWatchCallStack();
    void OnWatchExpressions();
    void OnProgramLineStep();
    void OnProgramLineOver();
    void OnProgramLineOut();
    /// Starts a line step of kind (a CLineStepper::Kind) at the PC.
    void LineStep(int kind);
    /// The source window's breakpoint marks after a change elsewhere.
    void ShowSourceBreakpoints();

    // Menu "&Einstellungen" (main_frame_settings.cpp).
    void OnSettingsPort();
    void OnSettingsExtension();
    void OnType8031();
    void OnType8032();
    void OnType80535();

    // Menu "&Test" (main_frame_target_tests.cpp).
    void OnTestConnection();
    void OnTestRam();
    void OnTestRamSize();
    void OnTestSendByte();
    void OnTestReceiveByte();
    void OnTestLevelConverter();

    // The simulator (main_frame_simulator.cpp): choosing it, going back, its windows.
    /// Moves the session onto the simulator (anew, with the controller type) or back onto the
    /// link's port; the open program stays open, to be downloaded again.
    void UseSimulator(bool on);
    void OnProgramStepBack();
    void OnProgramLineBack();
    void OnProgramReverseContinue();
    /// The whole simulated machine to a file the user names, and back.
    void OnProgramSaveMachine();
    void OnProgramLoadMachine();
    /// The simulator's history budget; a new machine takes it.
    void OnSettingsSimulator();
    enum class BackKind { kInstruction, kLine, kBreakpoint };
    /// Back one instruction, to the start of the line before, or to the previous breakpoint hit.
    void GoBack(BackKind kind);
    void OnWatchConsole();
    void OnWatchCycles();

    // Menu "&Fenster" and the help (main_frame_windows.cpp).
    /// The list of open windows at the end of "&Fenster".
    void AttachWindowList();
    void OnWindowCascade();
    void OnWindowTile();
    void OnHelpIndex();

    // Remembered sessions (main_frame_session.cpp): per program, the places of its windows,
    // its breakpoints and watches, kept in zandrel.sessions beside zandrel.ini.
    ProgramSession CaptureSession() const;
    /// Sets a session's data breakpoints where the target has them; keeps them for the next
    /// save either way.
    void RestoreDataBreakpoints(const std::vector<SessionDataBreakpoint>& kept);
    /// Notes the open program's session (before another is opened, and at the end).
    void RememberSession();
    /// Notes the main window's place in the settings, as it is closed.
    void RememberPlace();
    /// What is remembered of the program just opened: breakpoints waiting for the download,
    /// watches, and the windows that show no board values opened at their places.
    void RestoreSession();
    /// After a download: the remembered windows that read the board, at their places.
    void ReopenWaitingWindows();
    /// Opens (or finds) the nth window of a remembered kind and puts it at its place.
    void PlaceWindow(const WindowPlace& place, int nth);
    /// After a step that landed in an interrupt routine: the board's timers ran on.
    void ShowTimerHint();
    /// The engine's breakpoint notes (logpoints, what a session could not plant).
    void ShowBreakpointNotes();
    /// "Bedingung..." of a context menu: the condition dialog for the breakpoint at address.
    void OnBreakpointCondition(std::uint16_t address, const std::string& where);
    /// The same for a breakpoint named by its address (the disassembly, the breakpoint dialog).
    void OnAddressCondition(std::uint16_t address);

    // Data breakpoints (main_frame_data_breakpoints.cpp), where the target watches data.
    void OnProgramDataBreakpoints();
    /// "Datenbreakpoint..." of the variables window: the dialog on the bytes of expression.
    void OnVariableDataBreakpoint(const std::string& expression, const std::string& name);
    /// "Datenbreakpoint..." of the memory dialog: the dialog on one byte.
    void OnMemoryDataBreakpoint(MemorySpace space, std::uint16_t address);
    /// The data breakpoint dialog's run on watch; on OK the watch joins the engine's list.
    void AddDataBreakpoint(const QString& what, const MemoryWatch& watch);
    /// The engine's data breakpoints become watches; a refusal is shown and keeps those before.
    void ReplaceDataBreakpoints(const std::vector<MemoryWatch>& watches);
    /// The accesses of a data breakpoint's stop, in the engine's words, in the status bar.
    void ShowDataHits(const StopEvent& stop);
    // Menu "&Hilfe" (main_frame.cpp).
    void OnAppAbout();

public:
    // The board's input and the views (main_frame_program.cpp).
    void OnCommNotify();
    /// While the engine goes on by single steps: their next slice from the event loop, so that
    /// the window stays responsive and Stop ends them.
    void KeepStepping();
    void RefreshViews();
    /// The watch on the board's input that run, restart and continue switch on.
    RxNotifyObserver* CommObserver();

private:
    // Helpers of the program commands (main_frame_program.cpp).
    void SetStatusLine(const char* utf8);
    /// Before a download: asks whether a file linked below 8000h should go on. True: go on.
    bool ConfirmLoadAddresses();
    void ShowPc();
    void TakePcFromStatusWnd();

public:
    /// The source, variables and call stack windows with the program's debug information
    /// (main_frame_source.cpp); made on first use.
    CSourceViews& SourceViews();
    // The SFR definitions and the SFR window (main_frame_watch.cpp).
    std::int16_t LoadSfrFile(std::string path, SfrTable& table, std::int16_t& lineNumber);
    /// The SFR half of RefreshViews, while the SFR window is open.
    void RefreshSfrView();
    /// On a controller-type change: the open SFR window is destroyed and made anew.
    void ReopenSfrWindow();

private:
    // The private requests (WM_SFR_CHANGED .. WM_MEMORY_WRITE).
    void OnSfrChanged();       // main_frame_watch.cpp
    void OnRegistersChanged(); // main_frame_program.cpp
    void OnPswChanged();       // main_frame_program.cpp
    void OnMemoryRead();       // main_frame_watch.cpp
    void OnMemoryWrite();      // main_frame_watch.cpp
    /// Marks the bytes that differ from the previous stop and notes them for the next one.
    void MarkChangedMemory(MemoryRows& rows);

private:
    // The main window's state, in the order of its design.
    std::int16_t m_statusWndOpen = 0;
    std::int16_t m_sfrWndOpen = 0;
    std::string m_programDir;
    std::string m_configPath;
    std::string m_objectPath;
    std::string m_extension; // code page 1252 bytes
    std::int16_t m_port = 1;
    std::int16_t m_baudIndex = 2;
    std::unique_ptr<CTargetLink> m_link;
    CSfrWnd* m_sfrWnd = nullptr;
    CStatusWnd* m_statusWnd = nullptr;
    CMemoryDlg* m_memoryDlg = nullptr;
    CMemoryViews* m_memoryViews = nullptr; // made with the first memory window
    CWindowMenu* m_windowMenu = nullptr;
    QPointer<CHelpWnd> m_helpWnd;
    WndRect m_statusWndRect;
    WndRect m_sfrWndRect;
    std::uint16_t m_pc = 0x8000;
    std::uint16_t m_memoryAddress = 0;
    ChipType m_chip = ChipType::k8051;
    std::int16_t m_fileOpened = 0;
    std::int16_t m_downloaded = 0;
    SfrTable m_sfrTable{};
    // Where the configuration lives when the program directory is not for it (an installed
    // or unwritable one); empty otherwise.
    std::string m_configDir;
    // What zandrel.cfg's record has no room for, in the settings file beside it.
    CSettingsStore m_settings;
    CSessionStore m_sessions;
    std::vector<SessionDataBreakpoint> m_keptDataBreakpoints;
    std::string m_sessionKey;  // the open program's absolute path
    std::string m_sessionNote; // why the session file was not read, for the status bar
    long m_historyMb = 0;      // the simulator's history budget, from zandrel.ini
    std::string m_historyNote; // why the stored budget was not taken, for the status bar
    bool m_sessionsChanged = false;
    std::vector<WindowPlace> m_waitingWindows;
    TargetRegisters m_registers{};
    QStatusBar* m_statusBar = nullptr;
    QToolBar* m_toolBar = nullptr;

    // The send-byte command's last byte, kept for the run.
    std::uint8_t m_lastSentByte = 0;

    // After m_link, so that they go first; the engine before the simulator it may work on.
    std::unique_ptr<CTargetConnection> m_simConnection;
    std::unique_ptr<CMonitorTarget> m_target;
    std::unique_ptr<CDebugEngine> m_engine;
    QPointer<CDisasmWnd> m_disasmWnd;
    QMdiArea* m_mdiArea = nullptr;
    CommNotifier* m_commNotifier = nullptr; // a child of the window
    bool m_sliceQueued = false;             // KeepStepping's next slice waits in the loop
    CSourceViews* m_sourceViews = nullptr;  // a child of the window
    CSimulatorViews* m_simViews = nullptr;  // a child of the window
    std::unique_ptr<BusyEventGate> m_busyGate;
    QLabel* m_idlePane = nullptr;
    std::map<int, QAction*> m_actions;
    std::map<int, Handler> m_handlers;
    std::map<int, QShortcut*> m_accelerators;
};

} // namespace zandrel
