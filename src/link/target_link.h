#pragma once

#include "link/breakpoint_table.h"
#include "link/download_progress_factory.h"
#include "link/link_result.h"
#include "link/memory_space.h"
#include "link/sfr_block.h"
#include "link/step_over_mode.h"
#include "link/target_registers.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace zandrel {

class LinkBusyObserver;
class RxNotifyObserver;
class SerialChannel;
class TickClock;

/// The PC end of the serial line to the board's monitor: one synchronous operation per monitor
/// command, the breakpoint table, and the HEX download. Every command first discards the
/// receive queue, writes its bytes one at a time and waits for each reply byte on its own.
class CTargetLink {
public:
    static constexpr std::uint32_t kReplyTimeoutMs = 100;
    static constexpr std::uint32_t kRecordTimeoutMs = 1000;
    static constexpr std::uint32_t kRamTestTimeoutMs = 3000;
    static constexpr std::uint16_t kProgramStart = 0x8000;
    /// How long the monitor waits for the next byte of a command before it drops the command.
    static constexpr std::uint32_t kMonitorDropMs = 100;
    /// The longest command but a download record (0x9F and its 14 bytes) in bytes.
    static constexpr std::size_t kLongestCommandBytes = 15;

    /// Returns how long to wait for a download record's "1": the record timeout plus the time
    /// the record's bytes need on the line at the baud in effect, so a long record at a low
    /// baud is not failed while its own bytes are still being sent.
    std::uint32_t RecordAckTimeoutMs(std::size_t bytesOnLine) const;

    /// Works on the given channel and clock, which must outlive the link.
    CTargetLink(SerialChannel& channel, TickClock& clock);

    /// For the program: a serial port of this host (COMn rule on programDir, then configDir)
    /// and the steady clock.
    explicit CTargetLink(const std::string& programDir, const std::string& configDir = {});

    ~CTargetLink();
    CTargetLink(const CTargetLink&) = delete;
    CTargetLink& operator=(const CTargetLink&) = delete;

    // Serial primitives.

    /// Closes an open port first. Returns 1 if port 1..4 opened at baud index 1..7
    /// (baud_table.h), else 0 (the link is then closed; port and baud keep their earlier
    /// values, and each later command first tries to open the port asked for again).
    LinkResult OpenPort(int port, int baudIndex);
    /// Sends the low 8 bits. Returns 1 if sent, -1 if the link is not open, -2 if not taken.
    LinkResult SendByte(int value);
    /// Returns the byte (0..255), -1 if the link is not open, -2 if none waits or on an error.
    LinkResult ReceiveByte();
    /// Returns the byte (0..255), -1 if the link is not open, -2 if nothing came within
    /// timeoutMs (measured from the call, modulo 2^32) or on a receive error.
    LinkResult ReceiveByteWait(std::uint32_t timeoutMs);
    /// Flushes both queues and tells the observer (may be null) to watch the channel; a
    /// previous observer is told to stop. Nothing is watched while the link is closed.
    void EnableRxNotify(RxNotifyObserver* observer);
    /// Tells the observer of EnableRxNotify to stop watching; the queues are kept.
    void DisableRxNotify();
    /// True once a receive error ended the watch for a report (the far end went away), until
    /// the next EnableRxNotify or OpenPort.
    bool ReportLineFailed() const { return m_reportLineFailed; }

    // Probe and tests.

    /// Returns 1 if the monitor answered "K", else -1.
    LinkResult Probe();
    /// Returns 1 if the RAM is good, 0 with the first faulty address stored, -1 on no answer.
    LinkResult TestRam(std::uint16_t& faultAddress);
    /// Returns 1 with the usable RAM size from 0x8000 in bytes stored, -1 on no answer.
    LinkResult QueryRamSize(std::uint16_t& size);
    /// Returns 1 if the test byte 0x55 came back (RXD joined to TXD), else 0.
    LinkResult TestLevelConverter();

    // Execution control.

    /// Starts the user program without the debugging set-up. Returns 1 on "U", else -1.
    LinkResult StartPlain(RxNotifyObserver* observer);
    /// Starts the user program. Returns 1 on "U", else -1.
    LinkResult Restart(RxNotifyObserver* observer);
    /// Stops the user program. Returns 1 with its PC stored, -1 (PC unchanged). A breakpoint
    /// report that raced the stop is taken from the answer (see StopMetBreakpoint); what the
    /// running program sent before it is kept as its output (TakeProgramOutput).
    LinkResult Stop(std::uint16_t& pc);
    /// A Stop after a report of a place where the PC side planted nothing: the program may
    /// still run, so what it sends until the answer is kept as its output.
    LinkResult StopAfterReport(std::uint16_t& pc);
    /// Returns true if the last Stop found the program already at a breakpoint: its report
    /// came first, and the PC stored is the breakpoint's address.
    bool StopMetBreakpoint() const { return m_stopMetBreakpoint; }
    /// Continues at pc, stepping out of a breakpoint there first.
    /// Returns 1 on "U", -1 on no answer, -10 if stepping out took too long.
    LinkResult Continue(RxNotifyObserver* observer, std::uint16_t pc);
    /// Executes one instruction at pc. Returns 1 with the next PC stored, -1 (PC unchanged).
    LinkResult SingleStep(std::uint16_t& pc);
    /// Reads a waiting breakpoint report without flushing first; a receive error switches the
    /// notification off. Only a running program reports (IsProgramRunning): while it is
    /// stopped, or before anything was started, the byte is dropped. Returns 1 with the breakpoint
    /// address stored in pc (the program is stopped then), 0 if there was none.
    LinkResult ReadBreakReport(std::uint16_t& pc);
    /// Returns and forgets the bytes ReadBreakReport met while the program ran that were no
    /// report: what the program sent through the UART it shares with the monitor. A program
    /// byte 0BBh starts a report as the monitor's does; its two bytes after it are taken as
    /// the report's address.
    std::string TakeProgramOutput();
    /// Lifts a breakpoint whose 3 bytes hold pc, steps as mode says and plants it again.
    /// Returns 1 (newPc and lifted set), -1 on no answer, -10 on the step-out time-out.
    LinkResult StepOverBreakpoint(std::uint16_t pc, StepOverMode mode, std::uint16_t& newPc,
                                  bool& lifted);

    // Breakpoints.

    /// Returns the index of the new slot (0..19), -1 on no answer, -8 if 20 are planted.
    LinkResult SetBreakpoint(std::uint16_t address);
    /// Returns 1 if the breakpoint of slot index was lifted, -1 on no answer or a bad index.
    LinkResult RemoveBreakpoint(int index);
    /// Lifts every breakpoint in table order. Returns 1, or the first negative result.
    LinkResult RemoveAllBreakpoints();
    /// Empties the table without telling the board.
    void ForgetBreakpoints();
    /// Returns the number of planted breakpoints, 0..20.
    int GetBreakpointCount() const;
    /// Returns the address of slot index, 0 for an index outside 0..count-1.
    std::uint16_t GetBreakpointAddress(int index) const;

    // The board's code as it is, for finding out what a command that failed left behind.

    /// Reads the code byte at address as the board holds it, a monitor patch included.
    /// Returns 1 with it stored, -1 (value unchanged).
    LinkResult ReadBoardCode(std::uint16_t address, std::uint8_t& value);
    /// Writes a byte of the code RAM (8000h up) past the breakpoint table. Returns 1 on "U",
    /// -1 (also below 8000h, where nothing is sent).
    LinkResult WriteBoardCode(std::uint16_t address, std::uint8_t value);
    /// Drops slot index without telling the board: a lifting whose answer was lost but which
    /// the board's code shows done. Returns false for a bad index.
    bool DropBreakpoint(int index);
    /// Replaces the saved bytes of slot index (a planting that saved a patch left behind).
    void ReplaceSavedBytes(int index, const std::array<std::uint8_t, 3>& saved);

    // Registers, SFRs, memory.

    /// Returns 1 with all 14 register bytes stored, -1 (the bytes before the gap are stored).
    LinkResult ReadRegisters(TargetRegisters& registers);
    /// Returns 1 on "U", else -1.
    LinkResult WriteRegisters(const TargetRegisters& registers);
    /// Probes first. Returns 1 with 128 SFR values and "U" read, else -1.
    LinkResult ReadSfrBlock(SfrBlock& block);
    /// Returns 1 on "U", else -1.
    LinkResult WriteSfr(std::uint8_t address, std::uint8_t value);
    /// Returns 1 with the byte stored, -1 (byte unchanged).
    LinkResult ReadMemory(MemorySpace space, std::uint16_t address, std::uint8_t& value);
    /// Writes internal or external data RAM. Returns 1 on "U", -1 (also for program memory,
    /// which is never written here; nothing is sent then).
    LinkResult WriteMemory(MemorySpace space, std::uint16_t address, std::uint8_t value);

    // Object files.

    /// Sends nothing. Returns 1 with the file's data byte count stored if it is a well-formed
    /// Intel HEX file, 0 if it cannot be opened or is not one.
    static LinkResult CheckHexFile(const std::string& path, std::uint32_t& total);
    /// Downloads the file record by record with a progress window from the factory (may be
    /// null: no window). Returns 1, -2 (cannot open), -3 (not Intel HEX, nothing sent), -9 (a
    /// record not acknowledged) or kDownloadCancelled (the busy observer asked between two
    /// records). The breakpoint table is empty afterwards.
    LinkResult DownloadFile(const std::string& path, DownloadProgressFactory* progress);

    // State.

    /// Returns true after a successful OpenPort.
    bool IsOpen() const { return m_open != 0; }
    /// Returns true from the sending of a start, restart or continue until a stop, a
    /// breakpoint report, a download or an open: while a program may run and report.
    bool IsProgramRunning() const { return m_programRuns; }
    /// Returns the port in effect, 1..4.
    int GetPort() const { return m_port; }
    /// Returns the baud index in effect, 1..7.
    int GetBaudIndex() const { return m_baudIndex; }
    /// Returns the planted breakpoints.
    const CBreakpointTable& GetBreakpointTable() const { return m_breakpoints; }
    /// Returns the receive descriptor of the channel, -1 while closed.
    int GetFd() const;
    /// True when the busy observer asks to end the download running now.
    bool DownloadCancelRequested();
    /// Sets who hears of long waits (may be null).
    void SetBusyObserver(LinkBusyObserver* observer) { m_busyObserver = observer; }

private:
    class BusyScope;

    static constexpr std::size_t kStopAnswerMax = 8;

    void FlushReceive();
    /// Opens the port in effect again when its device went away (or the last try failed).
    void ReviveLine();
    /// Takes the device the channel opened (id) at baudIndex. Returns 1 (port and baud
    /// stored), or 0 (the device closed again, the link closed).
    LinkResult TakeDevice(int id, int port, int baudIndex);
    LinkResult TakeStopAnswer(std::uint16_t firstTwo, std::uint16_t& pc);
    /// Keeps what the running program sent before a Stop, up to a report, as its output
    /// rather than flushing it away.
    void KeepWaitingOutput();
    void KeepOutputByte(std::uint8_t byte);
    /// True when the board holds the program's saved bytes at address, no patch.
    bool HoldsProgramBytes(std::uint16_t address, const std::array<std::uint8_t, 3>& saved);
    LinkResult StepOnce(std::uint16_t& pc);
    LinkResult ExpectAck(std::uint8_t ack);
    /// Reads a 16-bit value the board sends, high byte first. Returns 1 with it stored, or -1
    /// (address unchanged) when either byte does not come.
    LinkResult ReceiveAddress(std::uint16_t& address);
    void BeginBusy();
    void EndBusy();
    /// After bytes that no reply followed, the monitor may hold a command cut short and take
    /// the next command's bytes as its arguments: waits until it has surely dropped it.
    void WaitOutDroppedCommand();

    std::int16_t m_open = 0;
    std::int16_t m_port = 1;
    std::int16_t m_baudIndex = 2;
    std::int16_t m_deviceId = -1;
    CBreakpointTable m_breakpoints;
    std::uint32_t m_stepOutTimeout = 1000;
    bool m_programRuns = false;
    bool m_stopMetBreakpoint = false;
    bool m_lineLost = false;
    bool m_awaitingReply = false;  // bytes sent and no byte received since
    bool m_commandMayHang = false; // a reply to them did not come in time
    std::uint32_t m_replyMissedAtMs = 0;
    bool m_reportLineFailed = false;
    std::string m_programOutput; // bounded: kMaxProgramOutput
    // The settings of an open that failed, tried again by each command (port 0: none).
    std::int16_t m_retryPort = 0;
    std::int16_t m_retryBaudIndex = 0;

    std::unique_ptr<SerialChannel> m_ownChannel;
    std::unique_ptr<TickClock> m_ownClock;
    SerialChannel* m_channel;
    TickClock* m_clock;
    RxNotifyObserver* m_rxObserver = nullptr;
    LinkBusyObserver* m_busyObserver = nullptr;
    int m_busyDepth = 0;
};

} // namespace zandrel
