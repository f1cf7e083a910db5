#pragma once

#include "emu/emulator.h"
#include "emu/stimulus_player.h"
#include "link/link_result.h"
#include "link/memory_space.h"
#include "link/target_link.h"
#include "link/target_registers.h"
#include "sim/sim_history.h"
#include "sim/sim_input.h"
#include "sim/sim_options.h"
#include "sim/sim_profile.h"
#include "sim/sim_result.h"
#include "sim/sim_stop.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace zandrel {

/// The simulator target: our emulator in this process, with no monitor in between. It answers
/// the monitor's commands (probe, registers, SFR block, memory, download, breakpoints, run,
/// stop, step) from the machine itself, with breakpoints at any code address and without a
/// limit, a UART that belongs to the program, and a history to go back in.
///
/// Driving it headless:
///     CSimulator sim({.m_chip = ChipType::k8052});
///     sim.Download("prog.ihx");            // 1, or the link's -2/-3/-9
///     sim.Restart();                       // reset, PC 8000h
///     sim.AddBreakpoint(0x8123);
///     SimStop s = sim.Run(10'000'000);      // until a breakpoint, the end or the cycles
///     std::string out = sim.TakeOutput();   // what the program sent through its UART
/// Interactively, Continue() runs on a worker thread; NotifyFd() becomes readable when the run
/// has stopped or the program has sent bytes; then TakeOutput() and TakeStop().
/// While a run is under way only Stop, SendInput, TakeOutput, TakeStop and the getters may be
/// called; the others answer sim_code::kRunning.
class CSimulator {
public:
    explicit CSimulator(const SimOptions& options = {});
    ~CSimulator();
    CSimulator(const CSimulator&) = delete;
    CSimulator& operator=(const CSimulator&) = delete;

    const SimOptions& Options() const { return m_options; }
    /// Read access to the machine (tests, coverage, the state of a stop); not while running.
    const CEmulator& Machine() const { return m_emu; }

    // The monitor's commands.

    /// Always 1: the simulator is there.
    LinkResult Probe() const { return 1; }
    /// RAM test and size: the code RAM from 8000h is all there (size 0 means 32768 bytes).
    LinkResult TestRam(std::uint16_t& faultAddress) const;
    LinkResult QueryRamSize(std::uint16_t& size) const;
    /// The level converter and the line tests need a board: sim_code::kNeedsBoard.
    LinkResult TestLevelConverter() const { return sim_code::kNeedsBoard; }
    /// Writes an Intel HEX file as the monitor's download does (code RAM from 8000h, data
    /// RAM below). Returns 1, -2 (cannot open), -3 (not Intel HEX, nothing stored) or -9 (a
    /// record's checksum; the records before it are stored). The history starts anew.
    LinkResult Download(const std::string& path);
    /// Reset, then the program at 8000h. Returns 1.
    LinkResult Restart();
    /// Runs from pc on the worker thread until a breakpoint (with breakpoints) or Stop, as a
    /// program on a board runs: its own end (a jump to itself, power-down, A5h) parks the
    /// machine until Stop. Returns 1, or kRunning.
    LinkResult Continue(std::uint16_t pc, bool breakpoints = true);
    /// Bounds the runs Continue starts from now on: each ends after maxCycles (0: never), and
    /// with stopAtEnd where the program has ended (a jump to itself with interrupts off,
    /// power-down), as a headless run wants; a debugging session runs on in both.
    void SetRunLimits(std::uint64_t maxCycles, bool stopAtEnd) {
        m_runCycles = maxCycles;
        m_runStopsAtEnd = stopAtEnd;
    }
    /// Ends a run. Returns 1 with the PC stored; a breakpoint met before is the stop then.
    LinkResult Stop(std::uint16_t& pc);
    /// One instruction at pc. Returns 1 with the next PC, kReservedOpcode at A5h, kRunning.
    LinkResult SingleStep(std::uint16_t& pc);
    LinkResult ReadRegisters(TargetRegisters& registers);
    LinkResult WriteRegisters(const TargetRegisters& registers);
    /// The 128 SFRs as MOV A,direct reads them, without the read's side effects.
    LinkResult ReadSfrBlock(SfrBlock& block);
    LinkResult WriteSfr(std::uint8_t address, std::uint8_t value);
    LinkResult ReadMemory(MemorySpace space, std::uint16_t address, std::uint8_t& value);
    /// Internal and external data; program memory is written with WriteCode.
    LinkResult WriteMemory(MemorySpace space, std::uint16_t address, std::uint8_t value);
    LinkResult WriteCode(std::uint16_t address, std::uint8_t value);

    // Breakpoints: any code address, any number, no patches.

    LinkResult AddBreakpoint(std::uint16_t address);
    LinkResult RemoveBreakpoint(std::uint16_t address);
    void ClearBreakpoints();
    bool HasBreakpoint(std::uint16_t address) const { return m_emu.IsBreakpoint(address); }
    std::vector<std::uint16_t> Breakpoints() const;

    // Data breakpoints: reads and writes of ranges of each memory (emu/memory_watch.h). A run
    // stops after the instruction that made a watched access; a way back stops there too.

    /// Returns 1, kRunning, or kBadWatch for a range outside its memory (nothing is added).
    LinkResult AddWatch(const MemoryWatch& watch);
    void ClearWatches() { m_emu.ClearWatches(); }
    const std::vector<MemoryWatch>& Watches() const { return m_emu.Watches(); }
    /// The watched accesses of the instruction that ended the last run or way back (its stop
    /// reason kWatch) or of the last single step, empty after any other stop.
    const std::vector<WatchHit>& WatchHits() const { return m_watchHits; }

    // Running.

    /// Runs here, synchronously, until a breakpoint (not the one at the PC), a stop of the
    /// program itself or maxCycles. For the headless runner and tests.
    SimStop Run(std::uint64_t maxCycles);
    bool IsRunning() const { return m_running.load(); }
    /// Readable (eventfd) when a run has stopped or output waits.
    int NotifyFd() const { return m_notifyFd; }
    /// The stop of the run on the worker thread once it has ended, else nothing.
    std::optional<SimStop> TakeStop();
    /// The stop that ended the last run, step or step back.
    const SimStop& LastStop() const { return m_lastStop; }

    // The free UART.

    /// Bytes the program sent since the last call.
    std::string TakeOutput();
    /// Bytes for the receive line, each sent at the baud rate the program has set.
    void SendInput(std::string_view bytes);

    // Port pins and the 80535's analog inputs from outside (logged for the replay).

    LinkResult SetPortInput(int port, std::uint8_t levels);
    LinkResult SetAnalogInput(int channel, std::uint8_t level);

    // Stimuli.

    /// Plays a stimulus file's events into the machine's inputs during the runs from now on,
    /// its cycle 0 being now. The history starts anew here; each snapshot keeps where the
    /// stimuli stood, so going back and forward again plays them as the first time.
    void SetStimuli(const std::vector<StimulusEvent>& events);
    /// The German lines of events that could not take effect as written, taken once (a replay
    /// of the past adds none again).
    std::vector<std::string> TakeStimulusWarnings() {
        return std::exchange(m_stimulusWarnings, {});
    }

    // Cycles.

    std::uint64_t Cycles() const { return m_emu.Cycles(); }
    std::uint64_t CyclesSinceReset() const { return m_emu.Cycles() - m_resetCycle; }
    /// What the last run or step took; 0 after a way back (nothing has run since that stop).
    std::uint64_t CyclesSinceStop() const { return Since(m_runStartCycle); }
    /// 0 where a way back has gone before the stopwatch was reset.
    std::uint64_t Stopwatch() const { return Since(m_stopwatchCycle); }
    void ResetStopwatch() { m_stopwatchCycle = m_emu.Cycles(); }

    // Coverage and profile: counted while on, for the instructions run for the first time
    // (a replay of the past counts nothing again). Runs are slower while it is on.

    void SetProfiling(bool on);
    bool Profiling() const { return m_profiling; }
    const CSimProfile& Profile() const { return m_profile; }
    void ClearProfile() { m_profile.Clear(); }

    // Going back (simulator_history.cpp).

    /// One instruction back. Returns 1, kHistoryStart at the oldest point, kRunning.
    LinkResult StepBack();
    /// Back to the last point before now where stopAt(pc, watched) holds, watched telling
    /// that the instruction which ended there made a watched access; at the oldest point when
    /// none. Returns 1 (found), kHistoryStart (at the oldest point), kRunning.
    LinkResult ReverseUntil(const std::function<bool(std::uint16_t pc, bool watched)>& stopAt);
    /// Back to the previous breakpoint hit or watched access (reason kBreakpoint or kWatch).
    LinkResult ReverseContinue();
    /// Back to where the line before the current one began; lineOf gives a code address's
    /// source line, or -1 where there is none (such code is skipped).
    LinkResult StepBackLine(const std::function<long(std::uint16_t pc)>& lineOf);
    /// True while the machine stands before the furthest point the session ran to.
    bool InPast() const { return m_emu.Cycles() < m_history.Head(); }
    const CSimHistory& History() const { return m_history; }
    void SetHistoryBudget(std::size_t bytes) { m_history.SetBudget(bytes); }

    // The whole machine to a file and back (simulator_file.cpp).

    /// Returns 1, or kCannotWrite.
    LinkResult SaveMachine(const std::string& path) const;
    /// Returns 1, -2 (cannot open), kNoStateFile (not one, or of another controller, crystal
    /// or build). The history starts anew from the state read.
    LinkResult LoadMachine(const std::string& path);

private:
    /// Logs (when recording) and applies an input at the present cycle; a change in the past
    /// forgets the future first.
    void Input(SimInput input);
    void Apply(const SimInput& input);
    /// Applies the logged inputs due at the present cycle.
    void ApplyLoggedInputs();
    /// Applies the stimuli due at the present cycle, after the logged inputs; keeps their
    /// warnings only the first time (live).
    void PlayStimuli(bool live);
    /// The heart of every run: until a breakpoint (the first instruction excepted), an end of
    /// the program, a stop request or maxCycles.
    SimStop Execute(std::uint64_t maxCycles, bool stopOnBreakpoint, bool stopAtEnd = true);
    /// The program's end while it runs on the worker: waits for Stop.
    SimStop Park();
    /// Puts typed bytes onto RXD as far as the line has room; true while some still wait.
    bool FeedUart();
    void DrainUart(bool keep);
    /// run() of the emulator, or its equivalent step by step that counts for the profile.
    RunResult RunSlice(std::uint64_t cycles, bool count);
    SimStop Ended(SimStopReason reason);
    void Notify();
    void JoinWorker();
    bool SelfLoop() const;
    /// Restores a snapshot and replays up to target, calling visit at every instruction
    /// boundary up to target (after its inputs), with whether the instruction that ended there
    /// made a watched access (never known for the snapshot's own point).
    void
    Replay(const SimSnapshot& from, std::uint64_t target,
           const std::function<void(std::uint64_t cycle, std::uint16_t pc, bool watched)>& visit);
    /// The machine, the input cursor and the stimuli as a snapshot holds them.
    void Restore(const SimSnapshot& from);
    void GoTo(std::uint64_t cycle);
    void RestartHistory();
    std::uint64_t Since(std::uint64_t mark) const {
        return m_emu.Cycles() > mark ? m_emu.Cycles() - mark : 0;
    }

    SimOptions m_options;
    CEmulator m_emu;
    CSimHistory m_history;
    std::uint64_t m_inputCursor = 0; ///< inputs applied so far (index into the log)
    std::uint64_t m_resetCycle = 0;
    std::uint64_t m_runStartCycle = 0;
    std::uint64_t m_stopwatchCycle = 0;
    SimStop m_lastStop;
    std::vector<WatchHit> m_watchHits;
    std::uint64_t m_runCycles = 0;
    bool m_runStopsAtEnd = false;
    bool m_profiling = false;
    CStimulusPlayer m_stimuli;
    std::vector<std::string> m_stimulusWarnings;
    CSimProfile m_profile;

    std::thread m_worker;
    std::atomic<bool> m_running{false};
    std::atomic<bool> m_stopRequest{false};
    int m_notifyFd = -1;
    std::optional<SimStop> m_workerStop;

    std::mutex m_ioMutex; // guards the two queues below
    std::string m_output;
    std::deque<std::uint8_t> m_input;
};

} // namespace zandrel
