#include "emu/emulator.h"

#include "emu/opcode_step.h"
#include "mcs51/disassembler.h"

#include <algorithm>

namespace zandrel {

CEmulator::CEmulator(const BoardOptions& options)
    : m_options(options), m_features(&Describe(options.chip)), m_mem(options),
      m_iramSize(m_features->m_internalRam) {
    m_portInput.fill(0xFF);
    Reset();
}

int CEmulator::LoadEprom(std::uint16_t address, const std::uint8_t* bytes, std::size_t size) {
    return m_mem.LoadEprom(address, bytes, size);
}

int CEmulator::LoadCode(std::uint16_t address, const std::uint8_t* bytes, std::size_t size) {
    if (address + size > 0x10000) {
        return -1;
    }
    for (std::size_t i = 0; i < size; ++i) {
        m_mem.PokeCode(static_cast<std::uint16_t>(address + i), bytes[i]);
    }
    return 0;
}

void CEmulator::ResetSfrs() {
    m_sfr.fill(0);
    for (std::uint8_t p : {sfr::kP0, sfr::kP1, sfr::kP2, sfr::kP3}) {
        RawSfr(p) = 0xFF;
    }
    if (m_features->m_80535Units) {
        RawSfr(sfr::kP4) = 0xFF;
        RawSfr(sfr::kP5) = 0xFF;
    }
    RawSfr(sfr::kSp) = 0x07;
}

void CEmulator::Reset() {
    m_pc = 0;
    ResetSfrs();
    m_bank = 0;
    m_stopped = false;
    m_lastWasInterrupt = false;
    m_power = PowerState::kRunning;
    m_timers.Reset(m_cycles);
    m_uart.Reset(m_cycles);
    m_adc.Reset();
    m_watchdog.Reset();
    m_compareShadow = 0xFF;
    UpdateCompare();
    m_irq.Reset();
    RefreshLevelInterrupts();
    m_irq.Update(*this);
    Reschedule();
}

void CEmulator::FillMemories(std::uint8_t value) {
    m_iram.fill(value);
    m_mem.FillRam(value);
}

// --- execution ----------------------------------------------------------------------------

template <bool W> void CEmulator::CallInterrupt() {
    // The hardware LCALL into the vector: two machine cycles.
    const std::uint16_t vector = m_irq.Accept(*this);
    // Clearing a timer's flag on vectoring lets its next overflow fall due again.
    Reschedule();
    if constexpr (W) {
        m_watches.SetPc(m_pc); // the call's pushes carry the return address
    }
    PushPc<W>();
    m_pc = vector;
    m_cycles += 2;
}
template void CEmulator::CallInterrupt<false>();
template void CEmulator::CallInterrupt<true>();

template <bool W> inline int CEmulator::StepInline() {
    if (m_cycles >= m_nextEvent) {
        ServiceEvents();
        // Idle or power-down: a cycle passes without an instruction, unless an interrupt ends
        // idle now.
        if (m_power != PowerState::kRunning && !WakeFromIdle()) {
            return SleepStep();
        }
    }
    // A request that became due from outside, between two steps.
    if (m_irq.Ready(m_cycles)) {
        CallInterrupt<W>();
        m_lastWasInterrupt = true;
        return 2;
    }
    return ExecuteInline<W>();
}

template <bool W> [[gnu::always_inline]] inline int CEmulator::ExecuteInline() {
    m_irq.ReleaseHold();
    int cycles = 0;
    std::uint16_t pc = m_pc;
    // One case per opcode with its own copy of the step, so the step waits on no table load.
    switch (m_mem.Code(m_pc)) {
#define ZANDREL_EXEC(n)                                                                            \
    case (n):                                                                                      \
        cycles = ExecuteOpcode<(n), W>(pc, m_cycles);                                              \
        break;
#define ZANDREL_EXEC4(n)                                                                           \
    ZANDREL_EXEC(n) ZANDREL_EXEC((n) + 1) ZANDREL_EXEC((n) + 2) ZANDREL_EXEC((n) + 3)
#define ZANDREL_EXEC16(n)                                                                          \
    ZANDREL_EXEC4(n) ZANDREL_EXEC4((n) + 4) ZANDREL_EXEC4((n) + 8) ZANDREL_EXEC4((n) + 12)
        // clang-format off
        ZANDREL_EXEC16(0x00) ZANDREL_EXEC16(0x10) ZANDREL_EXEC16(0x20) ZANDREL_EXEC16(0x30)
        ZANDREL_EXEC16(0x40) ZANDREL_EXEC16(0x50) ZANDREL_EXEC16(0x60) ZANDREL_EXEC16(0x70)
        ZANDREL_EXEC16(0x80) ZANDREL_EXEC16(0x90) ZANDREL_EXEC16(0xA0) ZANDREL_EXEC16(0xB0)
        ZANDREL_EXEC16(0xC0) ZANDREL_EXEC16(0xD0) ZANDREL_EXEC16(0xE0) ZANDREL_EXEC16(0xF0)
        // clang-format on
#undef ZANDREL_EXEC16
#undef ZANDREL_EXEC4
#undef ZANDREL_EXEC
    }
    m_pc = pc;
    if (cycles < 0) [[unlikely]] {
        m_lastWasInterrupt = false;
        return kStepReserved;
    }
    m_lastWasInterrupt = EndInstruction<W>(cycles);
    return m_lastWasInterrupt ? cycles + 2 : cycles;
}

int CEmulator::Step() {
    if (m_watches.Empty()) {
        return StepInline<false>();
    }
    m_watches.ClearHits();
    m_watches.SetPc(m_pc);
    return StepInline<true>();
}

RunResult CEmulator::RunWatched(std::uint64_t maxCycles) {
    const std::uint64_t start = m_cycles;
    const std::uint64_t end = start + maxCycles;
    for (bool first = true; m_cycles < end; first = false) {
        if (!first && m_breakpoints[m_pc] != 0) {
            m_lastWasInterrupt = false;
            return {StopReason::kBreakpoint, m_cycles - start};
        }
        if (Step() < 0) {
            return {StopReason::kReservedOpcode, m_cycles - start};
        }
        if (!m_watches.Hits().empty()) {
            return {StopReason::kWatch, m_cycles - start};
        }
    }
    m_lastWasInterrupt = false;
    return {StopReason::kCycleLimit, m_cycles - start};
}

void CEmulator::SetBreakpoint(std::uint16_t address, bool on) {
    std::uint8_t& slot = m_breakpoints[address];
    if (on && slot == 0) {
        ++m_breakpointCount;
    } else if (!on && slot != 0) {
        --m_breakpointCount;
    }
    slot = on ? 1 : 0;
}

void CEmulator::ClearBreakpoints() {
    m_breakpoints.fill(0);
    m_breakpointCount = 0;
}

void CEmulator::ServiceEvents() {
    // The flags rose in the cycle the event fell due, which may lie inside the last instruction.
    const std::uint64_t due = m_nextEvent;
    if (m_power == PowerState::kInReset && m_cycles >= m_resetEnd) {
        m_power = PowerState::kRunning;
    }
    m_timers.Sync(*this, m_cycles);
    m_uart.Service(*this, m_cycles);
    m_adc.Service(*this, m_cycles);
    ServiceCompare();
    // The watchdog ran over: a reset that lasts until its count wraps, and that it runs on
    // through.
    if (m_cycles >= m_watchdog.NextEvent()) {
        const CWatchdog watchdog = m_watchdog;
        Reset();
        m_watchdog = watchdog;
        m_resetEnd = m_watchdog.WrapCycle();
        m_watchdog.RunOn();
        RawSfr(sfr::kIp0) |= 0x40; // WDTS
        m_power = PowerState::kInReset;
        Reschedule();
        return;
    }
    m_irq.Update(*this, due);
    Reschedule();
}

void CEmulator::Reschedule() {
    // A sleeping CPU looks at every cycle.
    SetNextEvent(m_power != PowerState::kRunning
                     ? m_cycles
                     : std::min({m_timers.NextEvent(*this), m_uart.NextEvent(), m_adc.NextEvent(),
                                 m_watchdog.NextEvent(), m_compareNext}));
}

void CEmulator::Reti() {
    m_irq.Reti(*this);
    m_irq.Hold();
    InterruptsChanged();
}

// --- registers ----------------------------------------------------------------------------

void CEmulator::SetDptr(std::uint16_t value) {
    RawSfr(sfr::kDph) = static_cast<std::uint8_t>(value >> 8);
    RawSfr(sfr::kDpl) = static_cast<std::uint8_t>(value);
}

void CEmulator::SetPsw(std::uint8_t value) {
    PswRef() = value;
    m_bank = value & 0x18;
}

void CEmulator::SetIram(std::uint8_t address, std::uint8_t value) {
    WriteIndirect(address, value);
}

std::uint8_t CEmulator::Sfr(std::uint8_t address) {
    return ReadDirect(address);
}

void CEmulator::SetSfr(std::uint8_t address, std::uint8_t value) {
    WriteDirect(address, value);
}

int CEmulator::Disassemble(std::uint16_t address, std::string& text) const {
    return DisassembleInstruction(m_options.chip, address, m_mem.Code(address),
                                  m_mem.Code(static_cast<std::uint16_t>(address + 1)),
                                  m_mem.Code(static_cast<std::uint16_t>(address + 2)), text);
}

// --- SFR space ----------------------------------------------------------------------------

static constexpr std::uint8_t kPortAddress[7] = {sfr::kP0, sfr::kP1, sfr::kP2, sfr::kP3,
                                                 sfr::kP4, sfr::kP5, sfr::kP6};

int CEmulator::PortIndexOf(std::uint8_t address) const {
    for (int port = 0; port < PortCount(); ++port) {
        if (kPortAddress[port] == address) {
            return port;
        }
    }
    return -1;
}

std::uint8_t CEmulator::ReadSfr(std::uint8_t address, bool latch) {
    switch (address) {
    case sfr::kAcc:
    case sfr::kB:
    case sfr::kSp:
    case sfr::kDpl:
    case sfr::kDph:
        return RawSfr(address);
    case sfr::kPsw:
        return Psw();
    case sfr::kSbuf:
        return m_uart.ReceiveBuffer();
    case sfr::kTcon:
    case sfr::kTl0:
    case sfr::kTh0:
    case sfr::kTl1:
    case sfr::kTh1:
        m_timers.Sync(*this, m_cycles);
        return RawSfr(address);
    default:
        break;
    }
    const int port = PortIndexOf(address);
    if (port >= 0) {
        if (port == 6) {
            return m_portInput[6];
        }
        return latch ? RawSfr(address)
                     : static_cast<std::uint8_t>(RawSfr(address) &
                                                 m_portInput[static_cast<std::size_t>(port)]);
    }
    if (address == sfr::kIen0 && m_features->m_80535Units && m_watchdog.WdtReadsSet(m_cycles)) {
        return static_cast<std::uint8_t>(RawSfr(address) | 0x40); // WDT, until it clears itself
    }
    if (m_features->m_timer2 != Timer2Kind::kNone &&
        ((address >= sfr::kT2con && address <= sfr::kTh2) ||
         (address == sfr::kIrcon && m_features->m_80535Units))) {
        m_timers.Sync(*this, m_cycles);
    }
    return RawSfr(address);
}

void CEmulator::WriteSfr(std::uint8_t address, std::uint8_t value) {
    switch (address) {
    case sfr::kAcc:
    case sfr::kB:
    case sfr::kSp:
    case sfr::kDpl:
    case sfr::kDph:
        RawSfr(address) = value;
        return;
    case sfr::kPsw:
        SetPsw(value);
        return;
    case sfr::kTcon:
        m_timers.Sync(*this, m_cycles);
        RawSfr(address) = value;
        RefreshLevelInterrupts();
        m_uart.RateChanged(*this);
        m_irq.Update(*this, WriteCycle());
        Reschedule();
        return;
    case sfr::kTmod:
    case sfr::kTl0:
    case sfr::kTh0:
    case sfr::kTl1:
    case sfr::kTh1:
        m_timers.Sync(*this, m_cycles);
        RawSfr(address) = value;
        if (address == sfr::kTmod || address == sfr::kTh1) {
            m_uart.RateChanged(*this);
        }
        Reschedule();
        return;
    case sfr::kScon:
        RawSfr(address) = value;
        m_uart.SconWritten(*this);
        m_irq.Update(*this, WriteCycle());
        Reschedule();
        return;
    case sfr::kSbuf:
        m_uart.SbufWritten(*this, value);
        Reschedule();
        return;
    case sfr::kIe:
    case sfr::kIp:
        if (m_features->m_80535Units && (value & 0x40)) {
            // IEN0.6 is WDT, the first half of a refresh; IEN1.6 (IP's address) is SWDT, which
            // starts the watchdog or completes the refresh.
            if (address == sfr::kIen0) {
                m_watchdog.WdtSet(WriteCycle());
            } else {
                if (m_watchdog.SwdtSet(m_cycles, WriteCycle())) {
                    RawSfr(sfr::kIp0) |= 0x40; // WDTS: the watchdog runs
                }
                Reschedule();
            }
            value = static_cast<std::uint8_t>(value & ~0x40);
        }
        RawSfr(address) = value;
        m_irq.Hold();
        m_irq.Update(*this, WriteCycle());
        return;
    case sfr::kPcon:
        PconWritten(value);
        m_uart.RateChanged(*this);
        Reschedule();
        return;
    default:
        break;
    }
    const int port = PortIndexOf(address);
    if (port >= 0) {
        if (port == 6) {
            return; // P6 is an input port: nothing to latch
        }
        const std::uint8_t oldPins = PortPins(port);
        if (port == 1 || port == 3) {
            m_timers.Sync(*this, m_cycles);
        }
        if (port == 1 && m_features->m_timer2 == Timer2Kind::kCompareUnit) {
            value = CompareLatchWrite(value);
        }
        RawSfr(address) = value;
        PortsChanged(port, oldPins);
        return;
    }
    const Timer2Kind timer2 = m_features->m_timer2;
    if (timer2 == Timer2Kind::kCompareUnit && CaptureOnWrite(address)) {
        return;
    }
    if (timer2 != Timer2Kind::kNone && address >= sfr::kT2con && address <= sfr::kTh2) {
        m_timers.Sync(*this, m_cycles);
        if (timer2 == Timer2Kind::kCompareUnit) {
            ServiceCompareBeforeWrite();
        }
        RawSfr(address) = value;
        m_uart.RateChanged(*this);
        m_irq.Update(*this, WriteCycle());
        UpdateCompare();
        Reschedule();
        return;
    }
    if (timer2 == Timer2Kind::kCompareUnit && address >= sfr::kCcen && address <= sfr::kCch3) {
        ServiceCompareBeforeWrite();
        RawSfr(address) = value;
        UpdateCompare();
        Reschedule();
        return;
    }
    if (m_features->m_80535Units) {
        switch (address) {
        case sfr::kIp0:
        case sfr::kIp1:
            RawSfr(address) = value;
            m_irq.Hold();
            m_irq.Update(*this, WriteCycle());
            return;
        case sfr::kIrcon:
            m_timers.Sync(*this, m_cycles);
            RawSfr(address) = value;
            m_irq.Update(*this, WriteCycle());
            Reschedule();
            return;
        case sfr::kAdcon:
            // BSY is the converter's own.
            RawSfr(address) = static_cast<std::uint8_t>((value & ~0x10) | (RawSfr(address) & 0x10));
            m_uart.RateChanged(*this);
            Reschedule();
            return;
        case sfr::kDapr:
            RawSfr(address) = value;
            m_adc.Start(*this);
            Reschedule();
            return;
        default:
            break;
        }
    }
    RawSfr(address) = value;
}

// --- ports --------------------------------------------------------------------------------

void CEmulator::SetPortInput(int port, std::uint8_t levels) {
    if (port < 0 || port >= PortCount()) {
        return;
    }
    const std::uint8_t oldPins = PortPins(port);
    m_timers.Sync(*this, m_cycles);
    m_portInput[static_cast<std::size_t>(port)] = levels;
    PortsChanged(port, oldPins);
}

std::uint8_t CEmulator::PortInput(int port) const {
    if (port < 0 || port >= PortCount()) {
        return 0xFF;
    }
    return m_portInput[static_cast<std::size_t>(port)];
}

std::uint8_t CEmulator::PortPins(int port) const {
    if (port < 0 || port >= PortCount()) {
        return 0xFF;
    }
    const auto i = static_cast<std::size_t>(port);
    if (port == 6) {
        return m_portInput[i];
    }
    return static_cast<std::uint8_t>(RawSfr(kPortAddress[i]) & m_portInput[i]);
}

std::uint8_t CEmulator::PortLatch(int port) const {
    if (port < 0 || port >= PortCount() || port == 6) {
        return 0xFF;
    }
    return RawSfr(kPortAddress[static_cast<std::size_t>(port)]);
}

void CEmulator::RefreshLevelInterrupts() {
    // Level-triggered INT0/INT1: the request flag is the inverted pin, for as long as it lasts.
    std::uint8_t& tcon = RawSfr(sfr::kTcon);
    const std::uint8_t p3 = PortPins(3);
    if ((tcon & 0x01) == 0) {
        tcon = static_cast<std::uint8_t>((tcon & ~0x02) | ((p3 & 0x04) ? 0 : 0x02));
    }
    if ((tcon & 0x04) == 0) {
        tcon = static_cast<std::uint8_t>((tcon & ~0x08) | ((p3 & 0x08) ? 0 : 0x08));
    }
}

void CEmulator::PortsChanged(int port, std::uint8_t oldPins) {
    const std::uint8_t pins = PortPins(port);
    const auto falling = static_cast<std::uint8_t>(oldPins & ~pins);
    const auto rising = static_cast<std::uint8_t>(~oldPins & pins);
    if (port == 3) {
        std::uint8_t& tcon = RawSfr(sfr::kTcon);
        if ((falling & 0x04) && (tcon & 0x01)) {
            tcon |= 0x02;
        }
        if ((falling & 0x08) && (tcon & 0x04)) {
            tcon |= 0x08;
        }
        RefreshLevelInterrupts();
        if (falling & 0x10) {
            m_timers.InputEdge(*this, 0);
        }
        if (falling & 0x20) {
            m_timers.InputEdge(*this, 1);
        }
    } else if (port == 1 && m_features->m_timer2 == Timer2Kind::kBaudGenerator) {
        if (falling & 0x01) {
            m_timers.InputEdge(*this, 2);
        }
        if (falling & 0x02) {
            m_timers.InputEdge(*this, 3);
        }
    } else if (port == 1 && m_features->m_80535Units) {
        const std::uint8_t t2con = RawSfr(sfr::kT2con);
        std::uint8_t& ircon = RawSfr(sfr::kIrcon);
        // INT2 (P1.4) and INT3 (P1.0) trigger on the edge I2FR/I3FR pick; INT4-6 on rising edges.
        if (((t2con & 0x20) ? rising : falling) & 0x10) {
            ircon |= 0x02;
        }
        if (((t2con & 0x40) ? rising : falling) & 0x01) {
            ircon |= 0x04;
        }
        if (rising & 0x02) {
            ircon |= 0x08;
        }
        if (rising & 0x04) {
            ircon |= 0x10;
        }
        if (rising & 0x08) {
            ircon |= 0x20;
        }
        if (falling & 0x80) {
            m_timers.InputEdge(*this, 2);
        }
        if (falling & 0x20) {
            m_timers.InputEdge(*this, 3);
        }
        CaptureOnEdges(rising, falling);
        ServiceCompare(); // what fell due before the change
        UpdateCompare();  // a reload from T2EX or the gate on P1.7 moves the matches
    }
    m_irq.Update(*this, WriteCycle());
    Reschedule();
}

// --- UART host side -----------------------------------------------------------------------

int CEmulator::InjectReceive(std::uint8_t byte, double baud) {
    if (!(baud > 0)) {
        return -1;
    }
    const int rc = m_uart.Inject(*this, byte, CyclesPerSecond() / baud);
    Reschedule();
    return rc;
}

double CEmulator::UartBaudRate() const {
    const double bc = m_uart.TxBitCycles(*this);
    return bc > 0 ? CyclesPerSecond() / bc : 0;
}

double CEmulator::UartReceiveBaudRate() const {
    const double bc = m_uart.RxBitCycles(*this);
    return bc > 0 ? CyclesPerSecond() / bc : 0;
}

} // namespace zandrel
