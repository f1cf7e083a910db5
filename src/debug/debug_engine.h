#pragma once

#include "debug/breakpoint_condition.h"
#include "debug/breakpoint_repair.h"
#include "debug/breakpoint_rules.h"
#include "debug/cycle_counts.h"
#include "debug/debug_result.h"
#include "debug/debug_target.h"
#include "debug/interrupt_routines.h"
#include "debug/line_stepper.h"
#include "debug/patch_safety.h"
#include "debug/program_image.h"
#include "debug/source_session.h"
#include "debug/step_control.h"
#include "debug/stop_event.h"
#include "debug/stop_state.h"
#include "debug/symbol_table.h"
#include "debug/target_memory.h"
#include "files/program_session.h"
#include "link/link_result.h"
#include "link/memory_space.h"

#include <array>
#include <bitset>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zandrel {

class RxNotifyObserver;

/// A user breakpoint as the front ends list it.
struct UserBreakpoint {
    std::uint16_t m_address = 0;
    std::string m_name; ///< the code label there, empty if none
};

/// A breakpoint set on a source line: kept by file and line, so that a download of the program
/// built anew plants it at the line's new address, or keeps it unplanted with the reason.
struct SourceBreakpoint {
    std::string m_file;
    int m_line = 0;
    bool m_planted = true;
    std::string m_reason; ///< why it is not planted (German), empty while planted
};

/// The debugging session between a front end and the link: the program image, the symbols,
/// the user's breakpoints (the link's table) and the engine's temporary ones, and the last and
/// previous stop. Commands that let the program run start it and return at once; the stop is
/// reported when the front end hands over the link's break report (OnBreakReport), and the
/// engine itself decides whether a temporary breakpoint reached in a deeper frame means "run
/// on". Everything is synchronous; what takes many single steps goes on in slices that the
/// front end's loop asks for (IsStepping). No result code crosses as an exception. It is the
/// target memory and step control of the source-level code as well.
class CDebugEngine : public TargetMemory, public StepControl {
public:
    /// Works on target (which must outlive the engine); observer hears of the break reports
    /// (the GUI's comm notifier, the adapter's poll loop) and may be null.
    CDebugEngine(DebugTarget& target, RxNotifyObserver* observer);

    DebugTarget& Target() { return *m_target; }
    /// Moves the session onto target (which must outlive the engine) as a new connection
    /// would find it: no program, no breakpoints, nothing running, no stop. The old target
    /// hears no more of the engine; the observer and the busy observer carry over. The engine
    /// stays where it is, so that those who refer to it keep working.
    void ChangeTarget(DebugTarget& target);
    /// What the target can do beyond the monitor's commands.
    TargetCapabilities Capabilities() const { return m_target->Capabilities(); }

    // Program and symbols.

    /// Reads the HEX file's image and the symbols beside it (.cdb, else .map, else .sym).
    /// Returns true if the image was read; missing symbols are no error (SymbolNote says so).
    bool LoadProgram(const std::string& hexPath);
    /// Tells the engine that the board holds the image now (after a successful download):
    /// from then on code reads of the image's addresses cost no line time.
    void NoteDownloaded();
    /// Forgets image and program symbols (a file that failed its check).
    void ForgetProgram();
    const CProgramImage& Image() const { return m_image; }
    bool ImageOnBoard() const { return m_imageOnBoard; }
    CSymbolTable& Symbols() { return m_symbols; }
    const CSymbolTable& Symbols() const { return m_symbols; }
    /// The one-time note of the last LoadProgram about its symbols, empty when they were read
    /// ("Keine Symbole: ..." when the session has no names).
    const std::string& SymbolNote() const { return m_symbolNote; }
    /// The source lines of the program (from the debug file beside it), and the note of the
    /// last LoadProgram about them (empty when all is well).
    CSourceSession& Source() { return m_source; }
    const CSourceSession& Source() const { return m_source; }
    const std::string& SourceNote() const { return m_sourceNote; }
    /// Replaces the controller's SFR and bit names (kinds kSfr and kSfrBit), as the chosen
    /// controller type's definition file has them.
    void SetControllerNames(const std::vector<Symbol>& names);

    // Execution. pc is the address the program goes on at (the front end's PC).

    bool IsRunning() const { return m_running; }
    /// True while the program goes on by single steps (a line step's instructions, or a run to
    /// a place where no temporary may stand): IsRunning is true too, Pause ends the steps at
    /// once between two instructions, sending nothing, and each OnBreakReport makes the next
    /// kStepsPerSlice of them. A front end calls OnBreakReport again from its event loop,
    /// without waiting for the descriptor, for as long as this holds.
    bool IsStepping() const { return m_stepRun != StepRun::kNone; }
    /// True when breakpoints may be planted and lifted now: the program stands, stopped or
    /// between two of the single steps that go on (the next step runs with the change).
    bool MayChangeBreakpoints() const { return !m_running || IsStepping(); }
    /// Single steps one OnBreakReport makes at most while IsStepping.
    static constexpr int kStepsPerSlice = 16;
    /// True after a start without debugging until the monitor answers again: the board does
    /// not hear the line then.
    bool IsFreeRunning() const { return m_freeRunning; }
    /// True once after the engine found the board restarted under the session: the monitor
    /// answering after a start without debugging, or (with SetBoardChecks) a Stop answered by
    /// a freshly reset monitor, or a stopped monitor that no longer holds the stop. The session
    /// is that of a freshly connected board then: stopped at 8000h, nothing running; the
    /// breakpoints whose patches are still in the code stay, and the program counts as not
    /// downloaded when its bytes are gone (BoardResetNote says which).
    bool TakeBoardReset();
    /// What the last board reset left, in German: the program still there, or gone.
    std::string BoardResetNote() const;
    /// Lets the engine check at each stop that the board is still the session's (a few bytes
    /// on the line: where the monitor would go on, a few code bytes). Off by default, so the
    /// menu commands keep their exact traffic; only on a board with a serial line.
    void SetBoardChecks(bool on) { m_boardChecks = on; }
    /// Without the checks: after a Pause of the running program answered with 8000h, looks at
    /// what the front end read of this stop anyway, the registers and the SFRs, for the
    /// monitor's reset state; no byte goes on the line. Found, the board counts as reset
    /// (TakeBoardReset) with its code RAM kept, since nothing was read to tell a power cycle.
    /// Without both reads nothing can be told.
    void NoteReadsAtStop();
    /// Returns and forgets what the running program sent on the board's line. With
    /// SetBoardChecks, a report of a place where the session has no breakpoint is confirmed
    /// with the monitor first: where the program was running, its three bytes were output.
    std::string TakeProgramOutput();

    // The board's tests and the line (debug_engine_board.cpp): the target's, byte for byte.

    DebugResult OpenPort(int port, int baudIndex);
    bool IsOpen() const { return m_target->IsOpen(); }
    DebugResult SendByte(int value);
    DebugResult ReceiveByte();
    DebugResult Probe();
    DebugResult TestRam(std::uint16_t& faultAddress);
    DebugResult QueryRamSize(std::uint16_t& size);
    DebugResult TestLevelConverter();
    /// True once after OnBreakReport found that the board went away under a running program
    /// (the line failed and the target stopped listening): the session stands as after a
    /// failed command then, stopped, the temporaries forgotten.
    bool TakeLostBoard();
    /// The link's Continue. Returns its result; the program runs on success.
    DebugResult Continue(std::uint16_t pc);
    /// The link's Restart / StartPlain, with the same results.
    DebugResult Restart();
    DebugResult StartPlain();
    /// Stops the program and lifts the temporaries. Returns 1 with stop filled (reason pause),
    /// or the link's failure (the program counts as running then).
    DebugResult Pause(StopEvent& stop);
    /// One instruction. Returns 1 with stop filled (reason step), or the link's failure.
    DebugResult StepInstruction(std::uint16_t pc, StopEvent& stop);
    /// Step over: an LCALL or ACALL at pc runs until it has returned to the next instruction in
    /// this frame; any other instruction is one step. Returns 1 with stop filled when it has
    /// stopped already (a single step, or the call stepped through instruction by instruction
    /// because a temporary at the return address would cover code the program enters), 1 with
    /// stop empty when the program runs, or a failure (nothing planted is left behind).
    DebugResult StepOver(std::uint16_t pc, std::optional<StopEvent>& stop);
    /// Runs until the return address on the stack is reached in the caller's frame.
    /// Returns as StepOver: stop is filled when it got there by single steps.
    DebugResult StepOut(std::uint16_t pc, std::optional<StopEvent>& stop);
    /// Run to cursor: runs until target is reached (at any depth) or a user breakpoint.
    /// Returns as StepOver.
    DebugResult RunToAddress(std::uint16_t pc, std::uint16_t target,
                             std::optional<StopEvent>& stop);
    /// As RunToAddress, until the first of targets is reached, with reason as the stop's
    /// reason: single steps where any of them may take no temporary.
    DebugResult RunToPlaces(std::uint16_t pc, std::span<const std::uint16_t> targets,
                            StopReason reason, std::optional<StopEvent>& stop);
    /// Single steps at most that a run to a place makes where no temporary may stand.
    static constexpr int kMaxFallbackSteps = 2000;
    /// The primitive under the three: plants temporaries at targets (a user breakpoint already
    /// there counts as one) and runs from pc. A temporary reached with SP above maxSp is a
    /// deeper frame and the program runs on; without maxSp every arrival ends the run, with
    /// reason as the stop's reason. Returns 1 (running), -20 with no slot free, -21 when a
    /// target overlaps a breakpoint's 3 bytes, kUnsafeTarget where a target's patch would
    /// cover code the program enters (CPatchSafety), or the link's failure; on failure nothing
    /// planted is left behind.
    DebugResult RunUntil(std::uint16_t pc, std::span<const std::uint16_t> targets,
                         std::optional<std::uint8_t> maxSp, StopReason reason);
    /// Hands over the link's break report (the front end calls it whenever the line has
    /// bytes). Returns the stop, or nothing when no report waited or the program runs on.
    std::optional<StopEvent> OnBreakReport();
    /// Records a stop the front end learnt of on its own (its refresh command).
    void NoteStop(StopReason reason, std::uint16_t pc);
    /// True after a download, or a continue at another address, while the program stood in an
    /// interrupt routine: its level is still in progress on the controller, so that interrupt
    /// and those of lower priority stay blocked until a restart leaves every level.
    bool InterruptLevelPending() const { return m_interruptPending; }
    /// The interrupt routine the last stop lies in when the stop before stood outside it,
    /// else empty: the board's timers run on while the program is halted, so a step often
    /// lands in a timer's routine.
    std::string EnteredInterruptRoutine() const;
    /// The PC the next command goes on at, as the user set it (the status window).
    void SetPc(std::uint16_t pc) { m_current.m_pc = pc; }

    // Source level (debug_engine_source.cpp).

    /// A line step of kind from pc. Returns 1 with stop filled when it has ended, 1 with stop
    /// empty while the program runs through a call (OnBreakReport brings the end), or a
    /// failure: the link's code, or debug_code::kLineStepFailed with the reason.
    DebugResult LineStep(CLineStepper::Kind kind, std::uint16_t pc, std::optional<StopEvent>& stop);
    bool LineStepActive() const { return m_stepper != nullptr && m_stepper->Active(); }
    /// Plants or lifts the breakpoint of a source line (its first address), under the rules
    /// of AddBreakpoint. Returns as ToggleBreakpoint, or debug_code::kNoLineCode with the
    /// reason.
    DebugResult ToggleLineBreakpoint(const std::string& file, int line);
    /// The breakpoints set on source lines, planted or not (after a download that found no
    /// code on the line, or no room next to another breakpoint).
    const std::vector<SourceBreakpoint>& SourceBreakpoints() const { return m_sourceBreakpoints; }

    // Going back in the program's history (debug_engine_history.cpp), on a target that records
    // it (Capabilities().m_stepBack); elsewhere each answers debug_code::kNoHistory. Each
    // returns 1 with stop filled, also when the way back ended at the oldest point recorded
    // (stop.m_error is sim_code::kHistoryStart then, and its text tells the user why), or
    // kRunning, kNoHistory or the target's failure. A line step under way is dropped.

    /// One instruction back: reason step, kind instruction.
    LinkResult StepBack(StopEvent& stop);
    /// The mirror of a line step over: back to the start of the source line before, a call
    /// made from that line run through, so that a line step over from there comes back here.
    /// Reason step, kind line over. Where the PC has no source line, one instruction back.
    LinkResult StepBackLine(StopEvent& stop);
    /// Back to the last breakpoint hit before now: reason breakpoint; with none, the oldest
    /// point (reason step).
    LinkResult ReverseContinue(StopEvent& stop);

    // The whole machine to a file and back, on a target that keeps one (the simulator);
    // elsewhere debug_code::kNoMachineState, and kRunning while the program runs.

    /// Returns 1, or the target's failure (sim_code::kCannotWrite).
    LinkResult SaveMachine(const std::string& path);
    /// Returns 1 with stop filled (reason pause at the PC read; the history starts there), or
    /// the target's failure (-2, sim_code::kNoStateFile): the machine is as it was then.
    LinkResult LoadMachine(const std::string& path, StopEvent& stop);

    // Data breakpoints (debug_engine_watch.cpp), on a target that has them
    // (Capabilities().m_dataBreakpoints); elsewhere debug_code::kNoDataBreakpoints. A run, and
    // a reverse continue, stops after an instruction that made a watched access, with reason
    // breakpoint and the accesses in StopEvent::m_dataHits. A step keeps its reason and
    // reports the accesses its instructions made in m_dataHits all the same.

    /// Replaces the data breakpoints. Returns 1, kRunning, kNoDataBreakpoints or
    /// sim_code::kBadWatch for a range outside its memory (none is set then).
    LinkResult SetDataBreakpoints(std::span<const MemoryWatch> watches);
    const std::vector<MemoryWatch>& DataBreakpoints() const { return m_dataBreakpoints; }
    /// The watch of the bytes that expression names at this stop (a variable, an element, a
    /// member; a bit through its byte), access kReadWrite. Returns 1 with watch filled,
    /// kNoDataBreakpoints, kRunning, or kUnknownSymbol with the reason (the evaluator's, or that
    /// the bytes are not one range of one memory).
    DebugResult WatchOfExpression(const std::string& expression, MemoryWatch& watch);
    /// The German line that tells the user what an access did: the memory, the address, read
    /// or write, the value (and the one it replaced) and the instruction's address.
    static std::string DataHitText(const WatchHit& hit);

    // The program's own UART and the machine cycles (debug_engine_console.cpp), on a target
    // that has them (Capabilities().m_programUart, m_cycles); elsewhere kNotSupported. What the
    // program sent comes from TakeProgramOutput on every target.

    /// Bytes for the program's receive line. Returns 1 or kNotSupported.
    DebugResult SendProgramInput(std::string_view bytes);
    /// Returns 1 with the cycle counts stored, kRunning while the program runs, or
    /// kNotSupported.
    DebugResult ReadCycleCounts(CycleCounts& counts);
    /// The stopwatch starts at 0 from here. Returns 1, kRunning or kNotSupported.
    DebugResult ResetStopwatch();

    // Breakpoints: the link's table without the temporaries.

    std::vector<UserBreakpoint> Breakpoints() const;
    bool HasBreakpoint(std::uint16_t address) const;
    /// Returns the slot (0..19), -8 with 20 planted, -22 while running (between the single
    /// steps of a long step it plants), -25 within 2 bytes of another breakpoint, or the
    /// link's failure.
    DebugResult AddBreakpoint(std::uint16_t address);
    /// Returns 1, -24 if none is there, -22 while running as AddBreakpoint, or the link's
    /// failure.
    DebugResult RemoveBreakpoint(std::uint16_t address);
    /// Plants or lifts; returns as AddBreakpoint or RemoveBreakpoint.
    DebugResult ToggleBreakpoint(std::uint16_t address);
    /// Makes the planted set equal to addresses with as little traffic as possible: lifts
    /// what is not wanted, plants what is missing. Returns 1 or the first failure.
    DebugResult SetBreakpoints(std::span<const std::uint16_t> addresses);
    /// The breakpoint dialog's OK: lifts every breakpoint in table order, then plants
    /// addresses in their order. Returns 1, or the first failure (the rest is not planted).
    /// names are those the user typed for some of them: such a breakpoint goes with its
    /// routine, planted by name again at each download (one typed by address is not, as the
    /// monitor's table never kept one), and so do those planted by name before that stay.
    DebugResult ReplaceBreakpoints(std::span<const std::uint16_t> addresses,
                                   std::span<const std::string> names = {});
    /// The names of the breakpoints planted by name.
    const std::vector<std::string>& NamedBreakpoints() const { return m_namedBreakpoints; }
    /// Where breakpoints may stand in the program: where the target plants patches, only
    /// where the patch leaves what the program does unchanged; elsewhere anywhere.
    CPatchSafety PatchSafety() const;
    // Conditions and remembered sessions (debug_engine_session.cpp).

    /// Gives the breakpoint at address a condition, a hit condition and a log message (empty
    /// texts: none; all empty takes the condition away). The program runs on past an arrival
    /// they do not stop at (OnBreakReport returns nothing). Returns an empty text, or the
    /// German error where a text does not parse (nothing changes then).
    std::string SetBreakpointCondition(std::uint16_t address, const std::string& condition,
                                       const std::string& hitCondition,
                                       const std::string& logMessage);
    /// The condition of the breakpoint at address, null if it has none.
    const CBreakpointCondition* BreakpointConditionAt(std::uint16_t address) const;
    /// A front end that numbers its breakpoints (several may stand at one address: a line's
    /// and a routine's) gives each its address and texts; the engine decides each arrival for
    /// every breakpoint there. Returns as SetBreakpointCondition; the hits stay while the
    /// texts do.
    std::string SetNumberedBreakpoint(int id, std::uint16_t address, const std::string& condition,
                                      const std::string& hitCondition,
                                      const std::string& logMessage);
    /// Forgets the numbered breakpoints' texts but those of ids.
    void KeepNumberedBreakpoints(std::span<const int> ids) { m_rules.KeepNumbered(ids); }
    const CBreakpointCondition* NumberedBreakpoint(int id) const { return m_rules.Numbered(id); }
    /// Log messages and condition errors of the arrivals since the last call, and what a
    /// restored session could not plant (German), oldest first.
    std::vector<std::string> TakeBreakpointNotes();
    /// The same, each marked as a log message or an error.
    std::vector<BreakpointNote> TakeBreakpointNoteList();
    /// The breakpoints as a session remembers them: those of source lines by line, one at a
    /// routine's label by the routine's name, the others by address, each with its condition;
    /// those of a restored session still waiting for the download too.
    std::vector<SessionBreakpoint> SessionBreakpoints() const;
    /// A remembered session's breakpoints for the program just loaded: those of source lines
    /// show as not planted at once, and every one is planted, by the rules of AddBreakpoint,
    /// with the next download.
    void RestoreBreakpoints(std::vector<SessionBreakpoint> breakpoints);

    /// Returns the number of temporaries planted now (0 while stopped).
    int TemporaryCount() const { return static_cast<int>(m_temporaries.size()); }

    // The menus' own commands (debug_engine_commands.cpp): each sends the target's command
    // as it is, whatever the engine holds already, and the stop keeps what came.

    /// Downloads the file; on success the board holds the program (NoteDownloaded).
    DebugResult Download(const std::string& path, DownloadProgressFactory* progress);
    /// Forgets the planted breakpoints without telling the board (a file opened anew).
    void ForgetBreakpoints();
    /// True if the last Pause found the program at a breakpoint already.
    bool StopMetBreakpoint() const { return !m_pausedSteps && m_target->StopMetBreakpoint(); }
    DebugResult FetchRegisters(TargetRegisters& registers);
    DebugResult StoreRegisters(const TargetRegisters& registers);
    DebugResult FetchSfrBlock(SfrBlock& block);
    DebugResult StoreSfr(std::uint8_t address, std::uint8_t value);
    /// The memory dialog's read (the target gives the program's byte under a breakpoint's
    /// patch); the stop keeps it (see MemoryChanged).
    DebugResult FetchByte(MemorySpace space, std::uint16_t address, std::uint8_t& value);
    DebugResult StoreByte(MemorySpace space, std::uint16_t address, std::uint8_t value);
    /// Who hears of the target's long waits (may be null).
    void SetBusyObserver(LinkBusyObserver* observer) {
        m_busyObserver = observer;
        m_target->SetBusyObserver(observer);
    }

    // Memory and registers of the stopped program. Values read are kept for the stop.

    /// Code as the program has it: the downloaded image costs no line time, the rest is read
    /// from the board with the monitor's breakpoint patches replaced by the saved bytes.
    /// Returns 1 with out filled, or the link's failure (out filled up to the gap).
    DebugResult ReadCode(std::uint16_t address, std::span<std::uint8_t> out);
    /// Returns the number of bytes of [address, address + count) that ReadCode would have to
    /// fetch over the line.
    std::size_t CodeBytesToFetch(std::uint16_t address, std::size_t count) const;
    /// Internal or external data. Returns 1 with out filled, or the link's failure.
    DebugResult ReadData(MemorySpace space, std::uint16_t address, std::span<std::uint8_t> out);
    /// Writes internal or external data byte by byte. Returns 1 or the first failure.
    DebugResult WriteData(MemorySpace space, std::uint16_t address,
                          std::span<const std::uint8_t> bytes);
    /// The registers of the stop (read once per stop). Returns 1 or the link's failure.
    DebugResult ReadRegisters(TargetRegisters& registers);
    DebugResult WriteRegisters(const TargetRegisters& registers);
    /// The SFR block of the stop (read once per stop). Returns 1 or the link's failure.
    DebugResult ReadSfrs(SfrBlock& block);

    /// Values the front end read or wrote through the link itself, so that the stop knows them.
    void NoteRegisters(const TargetRegisters& registers);
    void NoteSfrs(const SfrBlock& block);
    void NoteMemory(MemorySpace space, std::uint16_t address, std::uint8_t value);
    /// An SFR written: the stop's SFR block, and the register block where it holds the SFR.
    void NoteSfrWritten(std::uint8_t address, std::uint8_t value);

    /// This stop and the one before it (for the marks of changed values).
    const StopState& Current() const { return m_current; }
    const StopState& Previous() const { return m_previous; }
    /// True when the byte differs between this stop and the previous one, both read: the
    /// program's bytes, so that planting or lifting a breakpoint marks nothing.
    bool MemoryChanged(MemorySpace space, std::uint16_t address) const;
    std::uint16_t Pc() const override { return m_current.m_pc; }

    // TargetMemory: ReadData / WriteData, and single SFRs from the stop's SFR block.

    LinkResult Read(MemorySpace space, std::uint16_t address,
                    std::span<std::uint8_t> out) override {
        return ReadData(space, address, out);
    }
    LinkResult Write(MemorySpace space, std::uint16_t address,
                     std::span<const std::uint8_t> bytes) override {
        return WriteData(space, address, bytes);
    }
    LinkResult ReadSfr(std::uint8_t address, std::uint8_t& value) override;
    LinkResult WriteSfr(std::uint8_t address, std::uint8_t value) override;

    // StepControl: StepInstruction, and RunUntil one target with the stop reason step.

    LinkResult Step(std::uint16_t pc, std::uint16_t& newPc) override;
    LinkResult RunTo(std::uint16_t pc, std::uint16_t target, std::uint8_t maxSp,
                     std::optional<std::uint16_t>& stoppedAt) override;

private:
    // The fresh session of ChangeTarget; nobody else moves an engine.
    CDebugEngine(CDebugEngine&&) = default;
    CDebugEngine& operator=(CDebugEngine&&) = default;

    struct Temporary {
        std::uint16_t m_address = 0;
        bool m_planted = false; ///< false: a user breakpoint stands there already
    };

    void BeginStop(std::uint16_t pc);
    /// What goes on by single steps (see IsStepping).
    enum class StepRun : std::uint8_t {
        kNone,
        kFallback, ///< to the places of m_fallback
        kLine,     ///< the line step's own instructions
    };
    /// A run to places where no temporary may stand, made by single steps.
    struct FallbackRun {
        std::vector<std::uint16_t> m_targets;
        std::optional<std::uint8_t> m_maxSp;
        StopReason m_reason = StopReason::kTarget;
        StepKind m_kind = StepKind::kOver;
        std::uint16_t m_pc = 0;
        int m_steps = 0;
    };

    /// RunUntil targets; where one may take no temporary, StepUntil instead. Returns 1 with
    /// the stop filled when it has ended already, else as RunUntil.
    DebugResult RunOrStep(std::uint16_t pc, std::span<const std::uint16_t> targets,
                          std::optional<std::uint8_t> maxSp, StopReason reason, StepKind kind,
                          std::optional<StopEvent>& stop);
    /// Single steps until a target is reached with SP not above maxSp, a user breakpoint's
    /// address is reached, or kMaxFallbackSteps have run: the first slice now, the rest from
    /// OnBreakReport. Returns 1 with stop filled when they have ended, 1 with stop empty while
    /// they go on, or the link's failure of the first step.
    DebugResult StepUntil(FallbackRun run, std::optional<StopEvent>& stop);
    /// The next slice of the fallback's single steps: its stop once they end. first holds the
    /// failure of a first step that failed.
    std::optional<StopEvent> FallbackSlice(LinkResult& first);
    /// The next slice of whatever goes on by single steps (OnBreakReport while IsStepping).
    std::optional<StopEvent> NextSlice();
    /// Ends whatever went on by single steps, without a stop.
    void DropSteps();
    void NoteLostBoard();
    /// The interrupt routine pc lies in: the debug file's function there, or without one a
    /// routine of the vector table; nothing outside them.
    std::optional<InterruptRoutine> InterruptRoutineAt(std::uint16_t pc) const;
    /// True when the stop's PC lies in an interrupt routine.
    bool StoppedInInterruptRoutine() const;
    /// A command found the monitor answering: see TakeBoardReset.
    void NoteMonitorAnswered();
    /// The stop after a way back that ended with result at pc.
    LinkResult BackStop(LinkResult result, std::uint16_t pc, StopReason reason, StepKind step,
                        StopEvent& stop);
    /// 1 when the program may go back now, else why not.
    LinkResult MayGoBack() const;
    /// The session of a freshly reset board (see TakeBoardReset).
    void NoteFreshBoard();
    /// True when a Stop at 8000h was answered by the monitor's own loop after a reset rather
    /// than by its serial interrupt (which runs only with EA and ES on).
    bool MonitorJustReset();
    /// True when registers and SFRs are those a reset leaves the monitor's copies.
    static bool IsResetState(const TargetRegisters& registers, const SfrBlock& block);
    /// True when at least half of a few bytes of the image and the first bytes of the planted
    /// patches are on the board as the session left them: the code RAM was not cleared.
    bool ProgramStillOnBoard();
    /// The code addresses ProgramStillOnBoard compares with the image.
    std::vector<std::uint16_t> ImageSamples() const;
    /// Before a run or a step from a stop: 1 when the monitor still holds the stop, else the
    /// board's reset is taken (kBoardReset, kProgramGone) or the line's failure returned.
    LinkResult CheckBoardAtStop();
    /// The target's data accesses for a stop it reported: the stop then is a data breakpoint's.
    void TakeDataHits(StopEvent& stop);
    /// The watched accesses of the single step just made (empty without data breakpoints).
    std::vector<WatchHit> StepDataHits() const;
    /// Keeps the accesses of a line step's instruction for the line step's stop.
    void NoteStepHits(const std::vector<WatchHit>& hits);
    /// True when a report of pc was the running program's own output (see TakeProgramOutput);
    /// the program runs on then.
    bool IsProgramOutput(std::uint16_t& pc);
    /// The stop the target reported, before a line step under way sees it.
    std::optional<StopEvent> TakeBreakReport();
    /// A line step's run through a call ended at stop: the step goes on or ends.
    std::optional<StopEvent> ResumeLineStep(const StopEvent& stop);
    /// The stop a line step's outcome at pc makes, none while it runs or steps on.
    std::optional<StopEvent> LineStepOutcome(CLineStepper::Outcome outcome, std::uint16_t pc);
    StopEvent LineStepStop(CLineStepper::Outcome outcome, std::uint16_t pc);
    /// After a download: each source breakpoint at its line's address in the program now.
    void ReplantSourceBreakpoints();
    /// Forgets the planted source breakpoints whose address is no longer planted, and the
    /// names of those planted by name.
    void PruneSourceBreakpoints();
    /// After a download: each breakpoint planted by name at its name's address now.
    void ReplantNamedBreakpoints();
    /// The address of a routine's or label's name in the loaded program, none if none.
    std::optional<std::uint16_t> AddressOfName(const std::string& name) const;
    /// What goes with a program loaded anew: the breakpoints by line and by name, with their
    /// texts.
    std::vector<SessionBreakpoint> CarriedBreakpoints() const;
    /// After a download: what a restored session keeps waiting is planted.
    void PlantRestoredBreakpoints();
    /// Conditions go with their breakpoints.
    void PruneConditions();
    /// The address a session's breakpoint stands at in the loaded program, none if none.
    std::optional<std::uint16_t> AddressOf(const SessionBreakpoint& breakpoint) const;
    /// A report of a breakpoint at pc (the stop begun) of a run that had maxSp: the stop, or
    /// nullopt where the breakpoints there let the program run on (see RunsOnPast).
    std::optional<StopEvent> ArriveAt(std::uint16_t pc, std::optional<std::uint8_t> maxSp);
    /// True when the conditions of the user breakpoints at pc let the program run on, and it
    /// runs on, what a step planted still in place and with its maxSp. Where running on fails,
    /// the program stops there with error.
    bool RunsOnPast(std::uint16_t pc, std::optional<std::uint8_t> maxSp, LinkResult& error);
    /// 1, or kTooClose when a planted breakpoint's patch shares a byte with one at address
    /// (only where breakpoints are patches).
    LinkResult CheckClearance(std::uint16_t address) const;
    void ForgetStop();
    LinkResult LiftTemporaries();
    int SlotOf(std::uint16_t address) const;
    bool IsTemporary(std::uint16_t address) const;
    LinkResult ReadStopSp(std::uint8_t& sp);
    bool KnowsCode(std::uint16_t address) const;
    bool MayRun(LinkResult result) const;
    /// The program the board holds, for putting its code right; null before a download.
    const CProgramImage* ProgramOnBoard() const { return m_imageOnBoard ? &m_image : nullptr; }

    DebugTarget* m_target; // never null
    RxNotifyObserver* m_observer;
    LinkBusyObserver* m_busyObserver = nullptr;
    CBreakpointRepair m_repair{*m_target};
    CProgramImage m_image;
    bool m_imageOnBoard = false;
    CSymbolTable m_symbols;
    std::string m_symbolNote;

    CSourceSession m_source;
    std::string m_sourceNote;
    std::vector<InterruptRoutine> m_interruptRoutines; ///< from the vector table
    std::unique_ptr<CLineStepper> m_stepper;
    CLineStepper::Kind m_lineKind = CLineStepper::Kind::Into;
    std::vector<SourceBreakpoint> m_sourceBreakpoints;
    std::vector<std::string> m_namedBreakpoints;
    CBreakpointRules m_rules;
    std::vector<SessionBreakpoint> m_restored; ///< waiting for the download
    std::vector<BreakpointNote> m_breakpointNotes;

    bool m_running = false;
    bool m_freeRunning = false;
    bool m_lostBoard = false;
    bool m_boardReset = false;
    bool m_pausedAtStart = false; ///< a Pause without the checks answered 8000h
    bool m_programGone = false;   ///< what the last board reset left
    bool m_boardChecks = false;
    bool m_boardChecked = false; ///< this stop's check is done
    /// Where the stopped monitor would go on, as far as the engine knows it.
    std::optional<std::uint16_t> m_monitorPc;
    std::string m_programOutput; ///< taken from the line before the target's newer bytes
    bool m_interruptPending = false;
    StepKind m_runStep = StepKind::kOver;
    std::vector<Temporary> m_temporaries;
    StepRun m_stepRun = StepRun::kNone;
    FallbackRun m_fallback;
    bool m_pausedSteps = false; ///< the last Pause ended single steps, sending nothing
    std::optional<std::uint8_t> m_maxSp;
    StopReason m_targetReason = StopReason::kTarget;

    std::vector<MemoryWatch> m_dataBreakpoints;
    /// The accesses of the line step under way, the first kMaxStepHits of them.
    std::vector<WatchHit> m_stepHits;

    StopState m_current;
    StopState m_previous;
    // The monitor's EPROM below 8000h, as far as it has been read.
    std::array<std::uint8_t, 0x8000> m_monitorBytes{};
    std::bitset<0x8000> m_monitorCode;
};

} // namespace zandrel
