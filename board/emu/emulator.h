#pragma once

#include "emu/ad_converter.h"
#include "emu/board_memory.h"
#include "emu/board_options.h"
#include "emu/interrupt_controller.h"
#include "emu/memory_watches.h"
#include "emu/run_result.h"
#include "emu/sfr_address.h"
#include "emu/timers.h"
#include "emu/uart.h"
#include "emu/uart_tx_byte.h"
#include "emu/watchdog.h"
#include "mcs51/chip_type.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace zandrel {

class CStateReader;
class CStateWriter;
template <bool> struct CpuOps;

/// The emulated board: an 8051-family controller (8031/8051, 8032/8052 or 80535) with its
/// timers, UART, interrupt system and ports, wired to the board's EPROM and RAMs. No host I/O:
/// the owner runs it for a number of machine cycles, feeds the serial line and the port pins,
/// and collects what the UART transmitted. Times are machine cycles (12 crystal clocks) counted
/// from construction; Reset() does not restart the count.
class CEmulator {
public:
    /// Step result for the reserved opcode A5h: nothing ran, the PC still points at it.
    static constexpr int kStepReserved = -1;

    explicit CEmulator(const BoardOptions& options = {});

    CEmulator(const CEmulator&) = delete;
    CEmulator& operator=(const CEmulator&) = delete;

    const BoardOptions& Options() const { return m_options; }
    ChipType Chip() const { return m_options.chip; }
    /// What the controller type has (kChips' row): the emulator branches on these, never on
    /// the type itself.
    const ChipDescription& Features() const { return *m_features; }
    std::uint32_t CrystalHz() const { return m_options.crystalHz; }
    /// Machine cycles per second (crystal / 12).
    double CyclesPerSecond() const { return m_options.crystalHz / 12.0; }

    // --- images and reset ---------------------------------------------------------------

    /// Copies an image into the EPROM (code 0000h-7FFFh); returns 0, or -1 when it does not fit.
    int LoadEprom(std::uint16_t address, const std::uint8_t* bytes, std::size_t size);
    /// Stores bytes in code space from address on (EPROM below 8000h, code RAM above, which is
    /// also external data 8000h-FFFFh); returns 0, or -1 when it runs past FFFFh (nothing stored).
    int LoadCode(std::uint16_t address, const std::uint8_t* bytes, std::size_t size);
    /// Hardware reset: PC 0, every SFR to its reset value for the chip, UART and interrupt
    /// logic idle, port inputs kept, internal and external RAM kept.
    void Reset();
    /// Fills internal RAM (all of it) and every fitted external RAM cell with value.
    void FillMemories(std::uint8_t value);

    // --- execution ----------------------------------------------------------------------

    /// Runs one instruction and, when an interrupt is due right after it, the hardware call
    /// into its vector (2 more cycles), so the PC then points at the vector. Returns the machine
    /// cycles spent (1, 2 or 4, plus 2 for the call), or kStepReserved at A5h. A request that
    /// is already due when the step begins is called at once, without an instruction (2).
    int Step();
    /// True when the last Step() ended with a call into an interrupt vector.
    bool LastStepWasInterrupt() const { return m_lastWasInterrupt; }
    /// Runs until at least maxCycles machine cycles have passed, the PC reaches a breakpoint
    /// (not checked for the first instruction, so a run can leave a breakpoint), A5h, or an
    /// instruction made a watched access (see AddWatch).
    RunResult Run(std::uint64_t maxCycles);
    /// True while the 80535's watchdog runs.
    bool WatchdogRunning() const { return m_watchdog.Running(); }

    /// True while the CPU rests in idle mode (PCON) until an interrupt or a reset.
    bool Idle() const { return m_power == PowerState::kIdle; }
    /// True while the CPU is powered down (PCON) until a reset.
    bool PoweredDown() const { return m_power == PowerState::kPowerDown; }
    /// True while the 80535 is held in its watchdog's reset (until the count wraps).
    bool InWatchdogReset() const { return m_power == PowerState::kInReset; }

    /// When the CPU sits in an instruction that jumps to itself (SJMP $, AJMP $, LJMP $, or
    /// JB/JNB bit,$ on a flag only an event changes) and no interrupt is pending, advances the
    /// cycle count by whole rounds of it up to the first boundary at or past `until` or the next
    /// peripheral event, exactly as running them would. Returns the cycles skipped (0: none).
    std::uint64_t SkipIdleLoop(std::uint64_t until);
    /// Marks or unmarks a code address as a breakpoint for Run().
    void SetBreakpoint(std::uint16_t address, bool on);
    void ClearBreakpoints();
    bool IsBreakpoint(std::uint16_t address) const { return m_breakpoints[address] != 0; }

    /// Machine cycles since construction.
    std::uint64_t Cycles() const { return m_cycles; }

    // --- registers and memories (inspection and setting machine state) ----------------------

    std::uint16_t Pc() const { return m_pc; }
    void SetPc(std::uint16_t pc) { m_pc = pc; }
    std::uint8_t Acc() const { return m_sfr[sfr::kAcc - 0x80]; }
    void SetAcc(std::uint8_t value) { m_sfr[sfr::kAcc - 0x80] = value; }
    std::uint8_t B() const { return m_sfr[sfr::kB - 0x80]; }
    void SetB(std::uint8_t value) { m_sfr[sfr::kB - 0x80] = value; }
    std::uint8_t Sp() const { return m_sfr[sfr::kSp - 0x80]; }
    void SetSp(std::uint8_t value) { m_sfr[sfr::kSp - 0x80] = value; }
    std::uint16_t Dptr() const {
        return static_cast<std::uint16_t>((RawSfr(sfr::kDph) << 8) | RawSfr(sfr::kDpl));
    }
    void SetDptr(std::uint16_t value);
    /// PSW with the parity bit P computed from ACC.
    std::uint8_t Psw() const { return static_cast<std::uint8_t>((RawPsw() & 0xFE) | Parity()); }
    /// Sets PSW (P is read-only and follows ACC); selects the register bank.
    void SetPsw(std::uint8_t value);
    /// Rn (n = 0..7) of the register bank PSW selects.
    std::uint8_t Reg(int n) const { return m_iram[m_bank + (n & 7)]; }
    void SetReg(int n, std::uint8_t value) { m_iram[m_bank + (n & 7)] = value; }

    /// Internal RAM byte as MOV A,@Ri reads it: 0FFh above 7Fh on the 8051, which has no RAM there.
    std::uint8_t Iram(std::uint8_t address) const { return PeekIndirect(address); }
    /// Internal RAM write as MOV @Ri,A does it (ignored above 7Fh on the 8051).
    void SetIram(std::uint8_t address, std::uint8_t value);
    /// Bytes of internal RAM: 128 or 256.
    int IramSize() const { return m_iramSize; }

    /// SFR (80h-FFh) as MOV A,direct reads it: ports give their pins, PSW its parity, timers
    /// their current count.
    std::uint8_t Sfr(std::uint8_t address);
    /// SFR write as MOV direct,A does it, side effects included (SBUF transmits, IE holds off
    /// interrupts for one instruction, port writes move the pins).
    void SetSfr(std::uint8_t address, std::uint8_t value);

    /// SFR byte as stored, without the side effects of a read (a timer's count as of its last
    /// update, a port's latch): what a trace compares before and after an instruction.
    std::uint8_t StoredSfr(std::uint8_t address) const { return RawSfr(address); }

    /// External data byte (MOVX).
    std::uint8_t Xdata(std::uint16_t address) const { return m_mem.ReadX(address); }
    void SetXdata(std::uint16_t address, std::uint8_t value) { m_mem.WriteX(address, value); }
    /// Code byte (MOVC, instruction fetch).
    std::uint8_t Code(std::uint16_t address) const { return m_mem.Code(address); }
    /// Writes a code byte, the EPROM included.
    void SetCode(std::uint16_t address, std::uint8_t value) { m_mem.PokeCode(address, value); }
    const CBoardMemory& Memory() const { return m_mem; }

    /// Internal RAM (256 bytes; the 8051 keeps none above 7Fh) and the SFR bytes as stored
    /// (see storedSfr), for a trace that compares them before and after an instruction.
    const std::array<std::uint8_t, 256>& IramBytes() const { return m_iram; }
    const std::array<std::uint8_t, 128>& SfrBytes() const { return m_sfr; }

    /// An external data write (MOVX) with the byte it replaced.
    struct XdataWrite {
        std::uint16_t address;
        std::uint8_t old;
    };
    /// While `log` is not null, every MOVX write is appended to it (for the trace).
    void SetXdataWriteLog(std::vector<XdataWrite>* log) { m_xdataLog = log; }

    // --- watches (data breakpoints) ----------------------------------------------------------

    /// Watches a range of a memory for reads, writes or both: run() stops with
    /// StopReason::kWatch after the instruction (or interrupt call) that touched it, and
    /// WatchHits() tells what it did. Returns false for a range outside its memory. Costs
    /// nothing per instruction while no watch is set.
    bool AddWatch(const MemoryWatch& watch) { return m_watches.Add(watch); }
    void ClearWatches() { m_watches.Clear(); }
    const std::vector<MemoryWatch>& Watches() const { return m_watches.Watches(); }
    /// The watched accesses of the last step() or of the instruction that stopped run(), in
    /// the order they were made.
    const std::vector<WatchHit>& WatchHits() const { return m_watches.Hits(); }

    /// Text of the instruction at a code address (see DisassembleInstruction); returns its length.
    int Disassemble(std::uint16_t address, std::string& text) const;

    // --- the machine state -----------------------------------------------------------------

    /// Appends everything that decides what the machine does next: registers, internal RAM,
    /// SFRs, both RAMs, timers, UART and its lines, interrupt logic, the cycle count. Not in
    /// it: the EPROM, the breakpoints and the options, which the owner sets up alike.
    void SaveState(std::vector<std::uint8_t>& out) const;
    /// Restores a state SaveState wrote on an emulator with the same options. Returns false
    /// when the bytes are no such state: untouched when they do not begin like one, else
    /// left as a reset board with empty RAMs.
    bool LoadState(std::span<const std::uint8_t> bytes);

    // --- ports --------------------------------------------------------------------------

    /// Number of ports the chip has: 4 (P0-P3), or 7 on the 80535 (P0-P6, P6 input only).
    int PortCount() const { return m_features->m_ports; }
    /// Levels an outside circuit drives onto port n's pins (1 = released, the pull-up wins).
    /// A pin reads low while its latch is 0 or the outside drives it low. Edges on INT0/INT1,
    /// T0/T1 and T2/T2EX take effect at once.
    void SetPortInput(int port, std::uint8_t levels);
    std::uint8_t PortInput(int port) const;
    /// Pin levels of port n (latch AND outside levels).
    std::uint8_t PortPins(int port) const;
    /// Output latch of port n.
    std::uint8_t PortLatch(int port) const;

    /// Voltage at the 80535's analog input channel (0 to 7) as a fraction of its 5 V range,
    /// 0 to 255; converted when the program writes DAPR.
    void SetAnalogInput(int channel, std::uint8_t level) { m_adc.SetInput(channel, level); }

    // --- the UART's host side -------------------------------------------------------------

    /// Takes the oldest frame the program transmitted whose stop bit has ended; false if none.
    bool TakeTransmitted(UartTxByte& out) { return m_uart.TakeTransmitted(out, m_cycles); }
    /// Cycle at which the next transmitted frame ends on the line; CUart::kNever if none is
    /// under way (lets the host sleep until then).
    std::uint64_t NextTransmittedEnd() const { return m_uart.NextTransmittedEnd(); }
    /// Frames dropped because the host did not take them (the queue holds 1024).
    std::uint64_t TransmittedLost() const { return m_uart.Lost(); }
    /// Puts a frame on RXD: 8 data bits, no parity, one stop bit at `baud` bits per second,
    /// starting now or when the previously injected frame ends. The UART samples the line at its
    /// own programmed rate, so a mismatch yields a wrong byte or a framing error (RB8 = 0 in
    /// mode 1), exactly as the bits fall. Returns 0, or -1 when the line queue is full.
    int InjectReceive(std::uint8_t byte, double baud);
    /// Cycle at which the last injected frame's stop bit ends (for pacing the host).
    double ReceiveLineEnd() const { return m_uart.Line().LineEnd(); }
    /// Baud rate the transmitter runs at now (bits per second), 0 when its clock is stopped.
    double UartBaudRate() const;
    /// Baud rate the receiver runs at now (differs from the transmitter only with RCLK/TCLK).
    double UartReceiveBaudRate() const;

private:
    template <bool> friend struct CpuOps;
    friend class CTimers;
    friend class CUart;
    friend class CInterruptController;
    friend class CAdConverter;

    // Hot-path accessors used by the instruction handlers.
    std::uint8_t& RawSfr(std::uint8_t address) { return m_sfr[address - 0x80u]; }
    std::uint8_t RawSfr(std::uint8_t address) const { return m_sfr[address - 0x80u]; }
    std::uint8_t RawPsw() const { return m_sfr[sfr::kPsw - 0x80]; }
    std::uint8_t& PswRef() { return m_sfr[sfr::kPsw - 0x80]; }
    std::uint8_t& AccRef() { return m_sfr[sfr::kAcc - 0x80]; }
    std::uint8_t Parity() const { return static_cast<std::uint8_t>(__builtin_parity(Acc())); }
    // The accessors of the instruction handlers. W: report each access to the watches (the
    // copy of the handlers that runs while watches are set); the other costs nothing for them.
    template <bool W = false> [[gnu::always_inline]] std::uint8_t RegRead(int n) {
        const int a = m_bank + n;
        Note<W>(WatchSpace::kIram, static_cast<std::uint16_t>(a), WatchAccess::kRead, m_iram[a],
                m_iram[a]);
        return m_iram[a];
    }
    template <bool W = false> [[gnu::always_inline]] void RegWrite(int n, std::uint8_t value) {
        const int a = m_bank + n;
        Note<W>(WatchSpace::kIram, static_cast<std::uint16_t>(a), WatchAccess::kWrite, value,
                m_iram[a]);
        m_iram[a] = value;
    }
    template <bool W>
    void Note(WatchSpace space, std::uint16_t address, WatchAccess access, std::uint8_t value,
              std::uint8_t old) {
        if constexpr (W) {
            m_watches.Note(space, address, access, value, old);
        }
    }
    static WatchSpace DirectSpace(std::uint8_t address) {
        return address < 0x80 ? WatchSpace::kIram : WatchSpace::kSfr;
    }

    /// ACC, B, SP, DPL and DPH: SFRs that hold what is written and have no side effects, so the
    /// instructions reach them without the SFR dispatch.
    static bool PlainSfr(std::uint8_t address) {
        constexpr std::uint64_t kLow = 0x0E;                         // 81h-83h
        constexpr std::uint64_t kHigh = (1ull << 32) | (1ull << 48); // E0h, F0h
        const unsigned i = address - 0x80u;
        return (((i < 64 ? kLow : kHigh) >> (i & 63)) & 1) != 0;
    }
    template <bool W = false> [[gnu::always_inline]] std::uint8_t ReadDirect(std::uint8_t address) {
        const std::uint8_t v = address < 0x80      ? m_iram[address]
                               : PlainSfr(address) ? RawSfr(address)
                                                   : ReadSfr(address, false);
        Note<W>(DirectSpace(address), address, WatchAccess::kRead, v, v);
        return v;
    }
    /// Read-modify-write instructions read port latches, not pins.
    template <bool W = false>
    [[gnu::always_inline]] std::uint8_t ReadDirectLatch(std::uint8_t address) {
        const std::uint8_t v = address < 0x80      ? m_iram[address]
                               : PlainSfr(address) ? RawSfr(address)
                                                   : ReadSfr(address, true);
        Note<W>(DirectSpace(address), address, WatchAccess::kRead, v, v);
        return v;
    }
    template <bool W = false>
    [[gnu::always_inline]] void WriteDirect(std::uint8_t address, std::uint8_t value) {
        Note<W>(DirectSpace(address), address, WatchAccess::kWrite, value,
                address < 0x80 ? m_iram[address] : RawSfr(address));
        if (address < 0x80) {
            m_iram[address] = value;
        } else if (PlainSfr(address)) {
            RawSfr(address) = value;
        } else {
            WriteSfr(address, value);
        }
    }
    std::uint8_t PeekIndirect(std::uint8_t address) const {
        return address < m_iramSize ? m_iram[address] : 0xFF;
    }
    template <bool W = false>
    [[gnu::always_inline]] std::uint8_t ReadIndirect(std::uint8_t address) {
        const std::uint8_t v = PeekIndirect(address);
        Note<W>(WatchSpace::kIram, address, WatchAccess::kRead, v, v);
        return v;
    }
    template <bool W = false>
    [[gnu::always_inline]] void WriteIndirect(std::uint8_t address, std::uint8_t value) {
        Note<W>(WatchSpace::kIram, address, WatchAccess::kWrite, value, PeekIndirect(address));
        if (address < m_iramSize) {
            m_iram[address] = value;
        }
    }
    /// Bit address to its byte address: 00h-7Fh in RAM 20h-2Fh, 80h-FFh in the SFRs at 8-steps.
    static std::uint8_t BitByte(std::uint8_t bit) {
        return bit < 0x80 ? static_cast<std::uint8_t>(0x20 + (bit >> 3)) : (bit & 0xF8);
    }
    template <bool W = false> [[gnu::always_inline]] bool ReadBit(std::uint8_t bit) {
        return (ReadDirect<W>(BitByte(bit)) >> (bit & 7)) & 1;
    }
    template <bool W = false> [[gnu::always_inline]] bool ReadBitLatch(std::uint8_t bit) {
        return (ReadDirectLatch<W>(BitByte(bit)) >> (bit & 7)) & 1;
    }
    template <bool W = false> [[gnu::always_inline]] void WriteBit(std::uint8_t bit, bool value) {
        const std::uint8_t byte = BitByte(bit);
        const auto mask = static_cast<std::uint8_t>(1u << (bit & 7));
        const std::uint8_t old = ReadDirectLatch<W>(byte);
        WriteDirect<W>(byte, static_cast<std::uint8_t>(value ? (old | mask) : (old & ~mask)));
    }
    template <bool W = false> [[gnu::always_inline]] std::uint8_t ReadXdata(std::uint16_t address) {
        const std::uint8_t v = m_mem.ReadX(address);
        Note<W>(WatchSpace::kXdata, address, WatchAccess::kRead, v, v);
        return v;
    }
    template <bool W = false> [[gnu::always_inline]] std::uint8_t ReadCode(std::uint16_t address) {
        const std::uint8_t v = m_mem.Code(address);
        Note<W>(WatchSpace::kCode, address, WatchAccess::kRead, v, v);
        return v;
    }
    template <bool W = false>
    [[gnu::always_inline]] void WriteXdata(std::uint16_t address, std::uint8_t value) {
        Note<W>(WatchSpace::kXdata, address, WatchAccess::kWrite, value, m_mem.ReadX(address));
        if (m_xdataLog != nullptr) [[unlikely]] {
            m_xdataLog->push_back({address, m_mem.ReadX(address)});
        }
        m_mem.WriteX(address, value);
    }
    template <bool W = false> [[gnu::always_inline]] void Push(std::uint8_t value) {
        std::uint8_t& s = m_sfr[sfr::kSp - 0x80];
        ++s;
        WriteIndirect<W>(s, value);
    }
    template <bool W = false> [[gnu::always_inline]] std::uint8_t Pop() {
        std::uint8_t& s = m_sfr[sfr::kSp - 0x80];
        return ReadIndirect<W>(s--);
    }
    /// Pushes the PC as a call's return address: low byte first.
    template <bool W = false> [[gnu::always_inline]] void PushPc() {
        Push<W>(static_cast<std::uint8_t>(m_pc));
        Push<W>(static_cast<std::uint8_t>(m_pc >> 8));
    }
    bool Carry() const { return (RawPsw() & 0x80) != 0; }
    [[gnu::always_inline]] void SetCarry(bool c) {
        PswRef() = static_cast<std::uint8_t>((RawPsw() & 0x7F) | (c ? 0x80 : 0));
    }

    std::uint8_t ReadSfr(std::uint8_t address, bool latch);
    void WriteSfr(std::uint8_t address, std::uint8_t value);
    void ResetSfrs();
    int PortIndexOf(std::uint8_t address) const;
    void PortsChanged(int port, std::uint8_t oldPins);
    void RefreshLevelInterrupts();
    void Reti();

    bool WaitsInPlace() const;
    /// 80535 capture: timer 2 into CRC or CC1 to CC3 (channel 0 to 3).
    void CaptureTimer2(int channel);
    /// Captures that edges at P1.0 to P1.3 set off.
    void CaptureOnEdges(std::uint8_t rising, std::uint8_t falling);
    /// A write to a capture register's low byte in capture-on-write mode: captures and returns
    /// true (the written value is dropped); false for any other write.
    bool CaptureOnWrite(std::uint8_t address);
    /// 80535 compare: when timer 2 next matches a register in compare mode or overflows.
    void UpdateCompare();
    /// Compare matches and overflows that have fallen due: pins and IEX flags.
    void ServiceCompare();
    /// Those due by cycle `now`.
    void ServiceCompareUntil(std::uint64_t now);
    /// Before an instruction's write to timer 2 or the compare registers: the matches due
    /// inside the instruction before the write.
    void ServiceCompareBeforeWrite();
    /// Timer 2's overflow for the compare pins (mode 0 drives them low).
    void CompareOverflow();
    /// A match of compare register `channel` (0 to 3): its pin and its IEX flag.
    void CompareMatch(int channel);
    /// Timer 2 counted an edge at T2 (and `overflowed`): the matches it makes.
    void CompareCounted(bool overflowed);
    /// A write to P1 while registers are in compare mode: the compare pins' bits do not reach
    /// their latch (mode 1 keeps them in the shadow latch); returns what the port latch takes.
    std::uint8_t CompareLatchWrite(std::uint8_t value);
    /// A write to PCON: stores it and enters idle or power-down as the chip's rules say.
    void PconWritten(std::uint8_t value);
    /// Ends idle when an interrupt may be taken now; true if the CPU runs again.
    bool WakeFromIdle();
    /// One machine cycle of idle or power-down.
    int SleepStep();
    /// The cycle a write takes effect at, for the interrupt logic: an instruction writes in its
    /// last machine cycle, so a request flag it sets is polled in the next one and, as for a
    /// flag the hardware sets there, one more instruction runs before the call.
    std::uint64_t WriteCycle() const { return m_cycles + m_stepCycles; }
    template <bool W> int StepInline();
    /// Run() while watches are set: step by step, stopping after a watched access.
    RunResult RunWatched(std::uint64_t maxCycles);
    /// The instruction with opcode N at `pc` (emu/opcode_step.h), `cycles` the count at its
    /// start: its cycles, or kStepReserved for A5h; `pc` then holds the next PC. m_pc and
    /// m_cycles are set only where the handler reads them.
    template <int N, bool W = false> int ExecuteOpcode(std::uint16_t& pc, std::uint64_t cycles);
    /// Counts an instruction's cycles and services what fell due by its end; true when it
    /// ended with the call into an interrupt vector.
    template <bool W = false> [[gnu::always_inline]] bool EndInstruction(int cycles);
    /// The instruction at the PC and what falls due by its end (stepInline without the checks
    /// before the instruction).
    template <bool W> int ExecuteInline();
    template <bool W = false> void CallInterrupt();
    void ServiceEvents();
    /// Sets the next event; m_stopAt follows, 0 while a request is pending or held off, so that
    /// the run loop's one comparison after an instruction also finds those.
    void SetNextEvent(std::uint64_t at) {
        m_nextEvent = at;
        m_stopAt = m_irq.Pending() || m_irq.Held() ? 0 : std::min(at, m_runEnd);
    }
    /// After the interrupt logic changed its pending request or its hold.
    void InterruptsChanged() { SetNextEvent(m_nextEvent); }
    /// Recomputes when the next peripheral event falls due.
    void Reschedule();

    BoardOptions m_options;
    const ChipDescription* m_features; // never null
    CBoardMemory m_mem;
    std::uint16_t m_pc = 0;
    std::uint16_t m_bank = 0;
    std::uint16_t m_iramSize = 128;
    std::uint64_t m_cycles = 0;
    std::uint64_t m_nextEvent = 0;
    /// While run() runs: the end of its budget, else never; m_stopAt is the earlier of it and
    /// m_nextEvent (see SetNextEvent), so that one comparison after an instruction finds both.
    std::uint64_t m_runEnd = ~std::uint64_t{0};
    std::uint64_t m_stopAt = 0;
    bool m_stopped = false;
    /// kInReset: the watchdog's reset, until its count wraps at m_resetEnd.
    enum class PowerState : std::uint8_t { kRunning, kIdle, kPowerDown, kInReset };
    PowerState m_power = PowerState::kRunning;
    std::uint64_t m_resetEnd = 0;
    // 80535 compare unit: the next match of CRC and CC1 to CC3, the next overflow of timer 2
    // (which ends mode 0's pulses), the earliest of them, and mode 1's shadow latch for P1.0-3.
    std::array<std::uint64_t, 4> m_compareAt{};
    std::uint64_t m_compareOverflowAt = 0;
    std::uint64_t m_compareNext = ~std::uint64_t{0};
    std::uint8_t m_compareShadow = 0xFF;
    bool m_lastWasInterrupt = false;
    std::uint8_t m_stepCycles = 0; ///< cycles of the instruction running, 0 between them
    std::array<std::uint8_t, 256> m_iram{};
    std::array<std::uint8_t, 128> m_sfr{};
    std::array<std::uint8_t, 7> m_portInput{};
    int m_breakpointCount = 0;
    std::array<std::uint8_t, 0x10000> m_breakpoints{};
    CTimers m_timers;
    CUart m_uart;
    CInterruptController m_irq;
    CAdConverter m_adc;
    CWatchdog m_watchdog;
    std::vector<XdataWrite>* m_xdataLog = nullptr;
    CMemoryWatches m_watches;
};

} // namespace zandrel
