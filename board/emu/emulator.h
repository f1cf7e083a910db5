#pragma once

#include "emu/ad_converter.h"
#include "emu/board_memory.h"
#include "emu/board_options.h"
#include "emu/interrupt_controller.h"
#include "emu/run_result.h"
#include "emu/sfr_address.h"
#include "emu/timers.h"
#include "emu/uart.h"
#include "emu/uart_tx_byte.h"
#include "emu/watchdog.h"
#include "mcs51/chip_type.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace zandrel {

class CStateReader;
class CStateWriter;
struct CpuOps;

/// The emulated board: an 8051-family controller (8031/8051, 8032/8052 or 80535) with its
/// timers, UART, interrupt system and ports, wired to the board's EPROM and RAMs. No host I/O:
/// the owner runs it for a number of machine cycles, feeds the serial line and the port pins,
/// and collects what the UART transmitted. Times are machine cycles (12 crystal clocks) counted
/// from construction; reset() does not restart the count.
class CEmulator {
public:
    /// Step result for the reserved opcode A5h: nothing ran, the PC still points at it.
    static constexpr int kStepReserved = -1;

    explicit CEmulator(const BoardOptions& options = {});

    CEmulator(const CEmulator&) = delete;
    CEmulator& operator=(const CEmulator&) = delete;

    const BoardOptions& options() const { return m_options; }
    ChipType chip() const { return m_options.chip; }
    std::uint32_t crystalHz() const { return m_options.crystalHz; }
    /// Machine cycles per second (crystal / 12).
    double cyclesPerSecond() const { return m_options.crystalHz / 12.0; }

    // --- images and reset ---------------------------------------------------------------

    /// Copies an image into the EPROM (code 0000h-7FFFh); returns 0, or -1 when it does not fit.
    int loadEprom(std::uint16_t address, const std::uint8_t* bytes, std::size_t size);
    /// Stores bytes in code space from address on (EPROM below 8000h, code RAM above, which is
    /// also external data 8000h-FFFFh); returns 0, or -1 when it runs past FFFFh (nothing stored).
    int loadCode(std::uint16_t address, const std::uint8_t* bytes, std::size_t size);
    /// Hardware reset: PC 0, every SFR to its reset value for the chip, UART and interrupt
    /// logic idle, port inputs kept, internal and external RAM kept.
    void reset();
    /// Fills internal RAM (all of it) and every fitted external RAM cell with value.
    void fillMemories(std::uint8_t value);

    // --- execution ----------------------------------------------------------------------

    /// Runs one instruction and, when an interrupt is due right after it, the hardware call
    /// into its vector (2 more cycles), so the PC then points at the vector. Returns the machine
    /// cycles spent (1, 2 or 4, plus 2 for the call), or kStepReserved at A5h. A request that
    /// is already due when the step begins is called at once, without an instruction (2).
    int step();
    /// True when the last step() ended with a call into an interrupt vector.
    bool lastStepWasInterrupt() const { return m_lastWasInterrupt; }
    /// Runs until at least maxCycles machine cycles have passed, the PC reaches a breakpoint
    /// (not checked for the first instruction, so a run can leave a breakpoint) or A5h.
    RunResult run(std::uint64_t maxCycles);
    /// True while the 80535's watchdog runs.
    bool watchdogRunning() const { return m_watchdog.running(); }

    /// True while the CPU rests in idle mode (PCON) until an interrupt or a reset.
    bool idle() const { return m_power == PowerState::kIdle; }
    /// True while the CPU is powered down (PCON) until a reset.
    bool poweredDown() const { return m_power == PowerState::kPowerDown; }
    /// True while the 80535 is held in its watchdog's reset (until the count wraps).
    bool inWatchdogReset() const { return m_power == PowerState::kInReset; }

    /// When the CPU sits in an instruction that jumps to itself (SJMP $, AJMP $, LJMP $, or
    /// JB/JNB bit,$ on a flag only an event changes) and no interrupt is pending, advances the
    /// cycle count by whole rounds of it up to the first boundary at or past `until` or the next
    /// peripheral event, exactly as running them would. Returns the cycles skipped (0: none).
    std::uint64_t skipIdleLoop(std::uint64_t until);
    /// Marks or unmarks a code address as a breakpoint for run().
    void setBreakpoint(std::uint16_t address, bool on);
    void clearBreakpoints();
    bool isBreakpoint(std::uint16_t address) const { return m_breakpoints[address] != 0; }

    /// Machine cycles since construction.
    std::uint64_t cycles() const { return m_cycles; }

    // --- registers and memories (inspection and setting machine state) ----------------------

    std::uint16_t pc() const { return m_pc; }
    void setPc(std::uint16_t pc) { m_pc = pc; }
    std::uint8_t acc() const { return m_sfr[sfr::kAcc - 0x80]; }
    void setAcc(std::uint8_t value) { m_sfr[sfr::kAcc - 0x80] = value; }
    std::uint8_t b() const { return m_sfr[sfr::kB - 0x80]; }
    void setB(std::uint8_t value) { m_sfr[sfr::kB - 0x80] = value; }
    std::uint8_t sp() const { return m_sfr[sfr::kSp - 0x80]; }
    void setSp(std::uint8_t value) { m_sfr[sfr::kSp - 0x80] = value; }
    std::uint16_t dptr() const;
    void setDptr(std::uint16_t value);
    /// PSW with the parity bit P computed from ACC.
    std::uint8_t psw() const { return static_cast<std::uint8_t>((rawPsw() & 0xFE) | parity()); }
    /// Sets PSW (P is read-only and follows ACC); selects the register bank.
    void setPsw(std::uint8_t value);
    /// Rn (n = 0..7) of the register bank PSW selects.
    std::uint8_t reg(int n) const { return m_iram[m_bank + (n & 7)]; }
    void setReg(int n, std::uint8_t value) { m_iram[m_bank + (n & 7)] = value; }

    /// Internal RAM byte as MOV A,@Ri reads it: 0FFh above 7Fh on the 8051, which has no RAM there.
    std::uint8_t iram(std::uint8_t address) const;
    /// Internal RAM write as MOV @Ri,A does it (ignored above 7Fh on the 8051).
    void setIram(std::uint8_t address, std::uint8_t value);
    /// Bytes of internal RAM: 128 or 256.
    int iramSize() const { return m_iramSize; }

    /// SFR (80h-FFh) as MOV A,direct reads it: ports give their pins, PSW its parity, timers
    /// their current count.
    std::uint8_t sfr(std::uint8_t address);
    /// SFR write as MOV direct,A does it, side effects included (SBUF transmits, IE holds off
    /// interrupts for one instruction, port writes move the pins).
    void setSfr(std::uint8_t address, std::uint8_t value);

    /// SFR byte as stored, without the side effects of a read (a timer's count as of its last
    /// update, a port's latch): what a trace compares before and after an instruction.
    std::uint8_t storedSfr(std::uint8_t address) const { return rawSfr(address); }

    /// External data byte (MOVX).
    std::uint8_t xdata(std::uint16_t address) const { return m_mem.readX(address); }
    void setXdata(std::uint16_t address, std::uint8_t value) { m_mem.writeX(address, value); }
    /// Code byte (MOVC, instruction fetch).
    std::uint8_t code(std::uint16_t address) const { return m_mem.code(address); }
    /// Writes a code byte, the EPROM included.
    void setCode(std::uint16_t address, std::uint8_t value) { m_mem.pokeCode(address, value); }
    const CBoardMemory& memory() const { return m_mem; }

    /// Internal RAM (256 bytes; the 8051 keeps none above 7Fh) and the SFR bytes as stored
    /// (see storedSfr), for a trace that compares them before and after an instruction.
    const std::array<std::uint8_t, 256>& iramBytes() const { return m_iram; }
    const std::array<std::uint8_t, 128>& sfrBytes() const { return m_sfr; }

    /// An external data write (MOVX) with the byte it replaced.
    struct XdataWrite {
        std::uint16_t address;
        std::uint8_t old;
    };
    /// While `log` is not null, every MOVX write is appended to it (for the trace).
    void setXdataWriteLog(std::vector<XdataWrite>* log) { m_xdataLog = log; }

    /// Text of the instruction at a code address (see DisassembleInstruction); returns its length.
    int disassemble(std::uint16_t address, std::string& text) const;

    // --- the machine state -----------------------------------------------------------------

    /// Appends everything that decides what the machine does next: registers, internal RAM,
    /// SFRs, both RAMs, timers, UART and its lines, interrupt logic, the cycle count. Not in
    /// it: the EPROM, the breakpoints and the options, which the owner sets up alike.
    void saveState(std::vector<std::uint8_t>& out) const;
    /// Restores a state saveState wrote on an emulator with the same options. Returns false
    /// when the bytes are no such state: untouched when they do not begin like one, else
    /// left as a reset board with empty RAMs.
    bool loadState(std::span<const std::uint8_t> bytes);

    // --- ports --------------------------------------------------------------------------

    /// Number of ports the chip has: 4 (P0-P3), or 7 on the 80535 (P0-P6, P6 input only).
    int portCount() const { return m_options.chip == ChipType::k80535 ? 7 : 4; }
    /// Levels an outside circuit drives onto port n's pins (1 = released, the pull-up wins).
    /// A pin reads low while its latch is 0 or the outside drives it low. Edges on INT0/INT1,
    /// T0/T1 and T2/T2EX take effect at once.
    void setPortInput(int port, std::uint8_t levels);
    std::uint8_t portInput(int port) const;
    /// Pin levels of port n (latch AND outside levels).
    std::uint8_t portPins(int port) const;
    /// Output latch of port n.
    std::uint8_t portLatch(int port) const;

    /// Voltage at the 80535's analog input channel (0 to 7) as a fraction of its 5 V range,
    /// 0 to 255; converted when the program writes DAPR.
    void setAnalogInput(int channel, std::uint8_t level) { m_adc.setInput(channel, level); }

    // --- the UART's host side -------------------------------------------------------------

    /// Takes the oldest frame the program transmitted whose stop bit has ended; false if none.
    bool takeTransmitted(UartTxByte& out) { return m_uart.takeTransmitted(out, m_cycles); }
    /// Cycle at which the next transmitted frame ends on the line; CUart::kNever if none is
    /// under way (lets the host sleep until then).
    std::uint64_t nextTransmittedEnd() const { return m_uart.nextTransmittedEnd(); }
    /// Frames dropped because the host did not take them (the queue holds 1024).
    std::uint64_t transmittedLost() const { return m_uart.lost(); }
    /// Puts a frame on RXD: 8 data bits, no parity, one stop bit at `baud` bits per second,
    /// starting now or when the previously injected frame ends. The UART samples the line at its
    /// own programmed rate, so a mismatch yields a wrong byte or a framing error (RB8 = 0 in
    /// mode 1), exactly as the bits fall. Returns 0, or -1 when the line queue is full.
    int injectReceive(std::uint8_t byte, double baud);
    /// Cycle at which the last injected frame's stop bit ends (for pacing the host).
    double receiveLineEnd() const { return m_uart.line().lineEnd(); }
    /// Baud rate the transmitter runs at now (bits per second), 0 when its clock is stopped.
    double uartBaudRate() const;
    /// Baud rate the receiver runs at now (differs from the transmitter only with RCLK/TCLK).
    double uartReceiveBaudRate() const;

private:
    friend struct CpuOps;
    friend class CTimers;
    friend class CUart;
    friend class CInterruptController;
    friend class CAdConverter;

    // Hot-path accessors used by the instruction handlers.
    std::uint8_t& rawSfr(std::uint8_t address) { return m_sfr[address - 0x80u]; }
    std::uint8_t rawSfr(std::uint8_t address) const { return m_sfr[address - 0x80u]; }
    std::uint8_t rawPsw() const { return m_sfr[sfr::kPsw - 0x80]; }
    std::uint8_t& pswRef() { return m_sfr[sfr::kPsw - 0x80]; }
    std::uint8_t& accRef() { return m_sfr[sfr::kAcc - 0x80]; }
    std::uint8_t parity() const { return static_cast<std::uint8_t>(__builtin_parity(acc())); }
    std::uint8_t& regRef(int n) { return m_iram[m_bank + n]; }

    /// ACC, B, SP, DPL and DPH: SFRs that hold what is written and have no side effects, so the
    /// instructions reach them without the SFR dispatch.
    static bool plainSfr(std::uint8_t address) {
        constexpr std::uint64_t kLow = 0x0E;                         // 81h-83h
        constexpr std::uint64_t kHigh = (1ull << 32) | (1ull << 48); // E0h, F0h
        const unsigned i = address - 0x80u;
        return (((i < 64 ? kLow : kHigh) >> (i & 63)) & 1) != 0;
    }
    std::uint8_t readDirect(std::uint8_t address) {
        if (address < 0x80) {
            return m_iram[address];
        }
        return plainSfr(address) ? rawSfr(address) : readSfr(address, false);
    }
    /// Read-modify-write instructions read port latches, not pins.
    std::uint8_t readDirectLatch(std::uint8_t address) {
        if (address < 0x80) {
            return m_iram[address];
        }
        return plainSfr(address) ? rawSfr(address) : readSfr(address, true);
    }
    void writeDirect(std::uint8_t address, std::uint8_t value) {
        if (address < 0x80) {
            m_iram[address] = value;
        } else if (plainSfr(address)) {
            rawSfr(address) = value;
        } else {
            writeSfr(address, value);
        }
    }
    std::uint8_t readIndirect(std::uint8_t address) const {
        return address < m_iramSize ? m_iram[address] : 0xFF;
    }
    void writeIndirect(std::uint8_t address, std::uint8_t value) {
        if (address < m_iramSize) {
            m_iram[address] = value;
        }
    }
    /// Bit address to its byte address: 00h-7Fh in RAM 20h-2Fh, 80h-FFh in the SFRs at 8-steps.
    static std::uint8_t bitByte(std::uint8_t bit) {
        return bit < 0x80 ? static_cast<std::uint8_t>(0x20 + (bit >> 3)) : (bit & 0xF8);
    }
    bool readBit(std::uint8_t bit) { return (readDirect(bitByte(bit)) >> (bit & 7)) & 1; }
    bool readBitLatch(std::uint8_t bit) { return (readDirectLatch(bitByte(bit)) >> (bit & 7)) & 1; }
    void writeBit(std::uint8_t bit, bool value);
    void writeXdata(std::uint16_t address, std::uint8_t value) {
        if (m_xdataLog != nullptr) [[unlikely]] {
            m_xdataLog->push_back({address, m_mem.readX(address)});
        }
        m_mem.writeX(address, value);
    }
    void push(std::uint8_t value) {
        std::uint8_t& s = m_sfr[sfr::kSp - 0x80];
        ++s;
        writeIndirect(s, value);
    }
    std::uint8_t pop() {
        std::uint8_t& s = m_sfr[sfr::kSp - 0x80];
        return readIndirect(s--);
    }
    /// Pushes the PC as a call's return address: low byte first.
    void pushPc() {
        push(static_cast<std::uint8_t>(m_pc));
        push(static_cast<std::uint8_t>(m_pc >> 8));
    }
    bool carry() const { return (rawPsw() & 0x80) != 0; }
    void setCarry(bool c) {
        pswRef() = static_cast<std::uint8_t>((rawPsw() & 0x7F) | (c ? 0x80 : 0));
    }

    std::uint8_t readSfr(std::uint8_t address, bool latch);
    void writeSfr(std::uint8_t address, std::uint8_t value);
    void resetSfrs();
    int portIndexOf(std::uint8_t address) const;
    void portsChanged(int port, std::uint8_t oldPins);
    void refreshLevelInterrupts();
    void reti();

    bool waitsInPlace() const;
    /// 80535 capture: timer 2 into CRC or CC1 to CC3 (channel 0 to 3).
    void captureTimer2(int channel);
    /// Captures that edges at P1.0 to P1.3 set off.
    void captureOnEdges(std::uint8_t rising, std::uint8_t falling);
    /// A write to a capture register's low byte in capture-on-write mode: captures and returns
    /// true (the written value is dropped); false for any other write.
    bool captureOnWrite(std::uint8_t address);
    /// 80535 compare: when timer 2 next matches a register in compare mode or overflows.
    void updateCompare();
    /// Compare matches and overflows that have fallen due: pins and IEX flags.
    void serviceCompare();
    /// Timer 2's overflow for the compare pins (mode 0 drives them low).
    void compareOverflow();
    /// A match of compare register `channel` (0 to 3): its pin and its IEX flag.
    void compareMatch(int channel);
    /// Timer 2 counted an edge at T2 (and `overflowed`): the matches it makes.
    void compareCounted(bool overflowed);
    /// A write to P1 while registers are in compare mode: the compare pins' bits do not reach
    /// their latch (mode 1 keeps them in the shadow latch); returns what the port latch takes.
    std::uint8_t compareLatchWrite(std::uint8_t value);
    /// A write to PCON: stores it and enters idle or power-down as the chip's rules say.
    void pconWritten(std::uint8_t value);
    /// Ends idle when an interrupt may be taken now; true if the CPU runs again.
    bool wakeFromIdle();
    /// One machine cycle of idle or power-down.
    int sleepStep();
    /// The cycle a write takes effect at, for the interrupt logic: an instruction writes in its
    /// last machine cycle, so a request flag it sets is polled in the next one and, as for a
    /// flag the hardware sets there, one more instruction runs before the call.
    std::uint64_t writeCycle() const { return m_cycles + m_stepCycles; }
    int stepInline();
    /// The instruction with opcode N at the PC (emu/opcode_step.h): its cycles, or
    /// kStepReserved for A5h.
    template <int N> int executeOpcode();
    /// Counts an instruction's cycles and services what fell due by its end; true when it
    /// ended with the call into an interrupt vector.
    bool endInstruction(int cycles);
    /// The instruction at the PC and what falls due by its end (stepInline without the checks
    /// before the instruction).
    int executeInline();
    void callInterrupt();
    void serviceEvents();
    /// Recomputes when the next peripheral event falls due.
    void reschedule();

    BoardOptions m_options;
    CBoardMemory m_mem;
    std::uint16_t m_pc = 0;
    std::uint16_t m_bank = 0;
    std::uint16_t m_iramSize = 128;
    std::uint64_t m_cycles = 0;
    std::uint64_t m_nextEvent = 0;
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
};

} // namespace zandrel
