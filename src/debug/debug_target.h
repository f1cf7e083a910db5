#pragma once

#include "debug/cycle_counts.h"
#include "debug/target_capabilities.h"
#include "emu/memory_watch.h"
#include "link/breakpoint_table.h"
#include "link/link_result.h"
#include "link/memory_space.h"
#include "link/sfr_block.h"
#include "link/target_registers.h"

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zandrel {

class DownloadProgressFactory;
class LinkBusyObserver;
class RxNotifyObserver;

/// A board the debug engine works on: every operation of the monitor's command table with the
/// link's results (1 or more on success, the negative codes of link_code on failure). The
/// engine is the only caller. A back end that lets the program run reports each stop through
/// ReportFd: the descriptor becomes readable, the front end's watch (the GUI's socket
/// notifier, the adapter's poll loop) hands over to the engine, and the engine calls
/// ReadBreakReport. Optional operations answer debug_code::kNotSupported unless Capabilities
/// says the target has them.
class DebugTarget {
public:
    virtual ~DebugTarget() = default;

    virtual TargetCapabilities Capabilities() const = 0;

    // The line to the board.

    /// Returns 1 if port 1..4 opened at baud index 1..5, else 0.
    virtual LinkResult OpenPort(int port, int baudIndex) = 0;
    virtual bool IsOpen() const = 0;
    /// Sends the low 8 bits. Returns 1, -1 if the line is not open, -2 if not taken.
    virtual LinkResult SendByte(int value) = 0;
    /// Returns the byte (0..255), -1 if the line is not open, -2 if none waits.
    virtual LinkResult ReceiveByte() = 0;
    /// The descriptor that becomes readable when a stop may be reported, -1 while closed.
    virtual int ReportFd() const = 0;
    /// Stops telling the observer of the last run, start or continue about reports.
    virtual void DisableRxNotify() = 0;
    /// True once the line failed while a report was awaited (the board went away under the
    /// program), until the next start, continue or open.
    virtual bool LineFailed() const = 0;
    /// Who hears of waits of a second or more (may be null).
    virtual void SetBusyObserver(LinkBusyObserver* observer) = 0;

    // Probe and tests.

    /// Returns 1 if the monitor answered, else -1.
    virtual LinkResult Probe() = 0;
    /// Returns 1 if the RAM is good, 0 with the first faulty address stored, -1 on no answer.
    virtual LinkResult TestRam(std::uint16_t& faultAddress) = 0;
    /// Returns 1 with the usable RAM size from 8000h stored, -1 on no answer.
    virtual LinkResult QueryRamSize(std::uint16_t& size) = 0;
    /// Returns 1 if the test byte came back (RXD joined to TXD), else 0.
    virtual LinkResult TestLevelConverter() = 0;

    // Execution. observer hears when reports may come (may be null).

    /// Starts the program without the debugging set-up. Returns 1, else -1.
    virtual LinkResult StartPlain(RxNotifyObserver* observer) = 0;
    /// Starts the program at 8000h. Returns 1, else -1.
    virtual LinkResult Restart(RxNotifyObserver* observer) = 0;
    /// Stops the program. Returns 1 with its PC stored, or -1 (PC unchanged).
    virtual LinkResult Stop(std::uint16_t& pc) = 0;
    /// True if the last Stop found the program at a breakpoint already.
    virtual bool StopMetBreakpoint() const = 0;
    /// Continues at pc, stepping out of a breakpoint there first. Returns 1, -1, or -10.
    virtual LinkResult Continue(RxNotifyObserver* observer, std::uint16_t pc) = 0;
    /// One instruction at pc. Returns 1 with the next PC stored, -1 (PC unchanged).
    virtual LinkResult SingleStep(std::uint16_t& pc) = 0;
    /// Returns 1 with the breakpoint's address in pc (the program has stopped), 0 if none.
    virtual LinkResult ReadBreakReport(std::uint16_t& pc) = 0;
    /// True from a start or continue until a stop, a report, a download or an open.
    virtual bool IsProgramRunning() const = 0;

    // Breakpoints: the target's table holds the program's bytes under each.

    /// Returns the new slot (0..19), -1 on no answer, -8 if 20 are planted.
    virtual LinkResult SetBreakpoint(std::uint16_t address) = 0;
    /// Returns 1 if slot index was lifted, -1 on no answer or a bad index.
    virtual LinkResult RemoveBreakpoint(int index) = 0;
    /// Lifts every breakpoint in table order. Returns 1 or the first failure.
    virtual LinkResult RemoveAllBreakpoints() = 0;
    /// Empties the table without telling the board.
    virtual void ForgetBreakpoints() = 0;
    virtual const CBreakpointTable& BreakpointTable() const = 0;

    // Registers, SFRs, memory.

    /// Returns 1 with all 14 register bytes stored, -1.
    virtual LinkResult ReadRegisters(TargetRegisters& registers) = 0;
    virtual LinkResult WriteRegisters(const TargetRegisters& registers) = 0;
    /// Returns 1 with the 128 SFR values stored, -1.
    virtual LinkResult ReadSfrBlock(SfrBlock& block) = 0;
    virtual LinkResult WriteSfr(std::uint8_t address, std::uint8_t value) = 0;
    /// Returns 1 with the byte stored (code as the board holds it, patches included), -1.
    virtual LinkResult ReadMemory(MemorySpace space, std::uint16_t address,
                                  std::uint8_t& value) = 0;
    /// Internal or external data. Returns 1, -1 (also for code, which is never written).
    virtual LinkResult WriteMemory(MemorySpace space, std::uint16_t address,
                                   std::uint8_t value) = 0;

    /// Loads an Intel HEX file with a progress window from the factory (may be null). Returns
    /// 1, -2, -3, -9 or kDownloadCancelled; the breakpoint table is empty afterwards.
    virtual LinkResult DownloadFile(const std::string& path, DownloadProgressFactory* progress) = 0;

    // The board's code as it is, for finding out what a command that failed left behind. A
    // target whose line loses nothing never needs them: by default they are the plain reads
    // and writes, and the table is left as it is.

    /// Returns 1 with the code byte at address as the board holds it, patches included, -1.
    virtual LinkResult ReadBoardCode(std::uint16_t address, std::uint8_t& value);
    /// Writes a byte of the code RAM past the breakpoint table. Returns 1, -1.
    virtual LinkResult WriteBoardCode(std::uint16_t address, std::uint8_t value);
    /// Drops slot index without telling the board. Returns false for a bad index.
    virtual bool DropBreakpoint(int index);
    /// Replaces the saved bytes of slot index.
    virtual void ReplaceSavedBytes(int index, const std::array<std::uint8_t, 3>& saved);

    // Optional operations (see Capabilities).

    /// Undoes the last instruction. Returns 1 with the PC stored, or kHistoryStart with the
    /// PC of the oldest point recorded (the program stands there).
    virtual LinkResult StepBack(std::uint16_t& pc);
    /// Back to the last breakpoint hit before now. Returns as StepBack.
    virtual LinkResult ReverseContinue(std::uint16_t& pc);
    /// Back to the start of the source line before, calls made from it run through; lineOf
    /// maps a code address to its line, or -1 where there is none. Returns as StepBack.
    virtual LinkResult StepBackLine(const std::function<long(std::uint16_t)>& lineOf,
                                    std::uint16_t& pc);
    /// The whole machine to a file. Returns 1, or kCannotWrite, kRunning.
    virtual LinkResult SaveMachine(const std::string& path);
    /// The whole machine from a file saved before; the history starts anew there. Returns 1
    /// with the PC stored, or -2 (cannot open), kNoStateFile, kRunning.
    virtual LinkResult LoadMachine(const std::string& path, std::uint16_t& pc);
    /// Returns 1 with the machine's cycle counts stored, or kRunning while the program runs.
    virtual LinkResult ReadCycleCounts(CycleCounts& counts);
    /// The stopwatch of the cycle counts starts at 0 from here. Returns 1, or kRunning.
    virtual LinkResult ResetStopwatch();
    /// Bytes for the program's own receive line, at the rate the program set. Returns 1.
    virtual LinkResult SendProgramInput(std::string_view bytes);
    /// Replaces the data breakpoints: a run stops after an instruction that made one of the
    /// accesses watched. Returns 1, or sim_code::kBadWatch for a range outside its memory
    /// (none is set then).
    virtual LinkResult SetDataWatches(std::span<const MemoryWatch> watches);
    /// The accesses that made the last stop a data breakpoint's; empty after any other stop.
    virtual std::vector<WatchHit> DataHits() const;
    /// Returns and forgets what the running program sent on the board's line (the bytes
    /// between the monitor's reports); empty where the target has no shared line.
    virtual std::string TakeProgramOutput();
    /// A Stop after a report of a place without breakpoint, which may have been the program's
    /// own bytes: what it sends until the answer is its output. The plain Stop by default.
    virtual LinkResult StopAfterReport(std::uint16_t& pc);
};

} // namespace zandrel
