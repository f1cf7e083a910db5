#include "emu/emulator.h"

#include "emu/opcode_step.h"
#include "mcs51/disassembler.h"

#include <algorithm>

namespace zandrel {

CEmulator::CEmulator(const BoardOptions& options)
    : m_options(options), m_mem(options), m_iramSize(options.chip == ChipType::k8051 ? 128 : 256) {
    m_portInput.fill(0xFF);
    reset();
}

int CEmulator::loadEprom(std::uint16_t address, const std::uint8_t* bytes, std::size_t size) {
    return m_mem.loadEprom(address, bytes, size);
}

int CEmulator::loadCode(std::uint16_t address, const std::uint8_t* bytes, std::size_t size) {
    if (address + size > 0x10000) {
        return -1;
    }
    for (std::size_t i = 0; i < size; ++i) {
        m_mem.pokeCode(static_cast<std::uint16_t>(address + i), bytes[i]);
    }
    return 0;
}

void CEmulator::resetSfrs() {
    m_sfr.fill(0);
    for (std::uint8_t p : {sfr::kP0, sfr::kP1, sfr::kP2, sfr::kP3}) {
        rawSfr(p) = 0xFF;
    }
    if (m_options.chip == ChipType::k80535) {
        rawSfr(sfr::kP4) = 0xFF;
        rawSfr(sfr::kP5) = 0xFF;
    }
    rawSfr(sfr::kSp) = 0x07;
}

void CEmulator::reset() {
    m_pc = 0;
    resetSfrs();
    m_bank = 0;
    m_stopped = false;
    m_lastWasInterrupt = false;
    m_power = PowerState::kRunning;
    m_timers.reset(m_cycles);
    m_uart.reset(m_cycles);
    m_adc.reset();
    m_watchdog.reset();
    m_compareShadow = 0xFF;
    updateCompare();
    m_irq.reset();
    refreshLevelInterrupts();
    m_irq.update(*this);
    reschedule();
}

void CEmulator::fillMemories(std::uint8_t value) {
    m_iram.fill(value);
    m_mem.fillRam(value);
}

// --- execution ----------------------------------------------------------------------------

void CEmulator::callInterrupt() {
    // The hardware LCALL into the vector: two machine cycles.
    const std::uint16_t vector = m_irq.accept(*this);
    // Clearing a timer's flag on vectoring lets its next overflow fall due again.
    reschedule();
    pushPc();
    m_pc = vector;
    m_cycles += 2;
}

inline int CEmulator::stepInline() {
    if (m_cycles >= m_nextEvent) {
        serviceEvents();
        // Idle or power-down: a cycle passes without an instruction, unless an interrupt ends
        // idle now.
        if (m_power != PowerState::kRunning && !wakeFromIdle()) {
            return sleepStep();
        }
    }
    // A request that became due from outside, between two steps.
    if (m_irq.ready(m_cycles)) {
        callInterrupt();
        m_lastWasInterrupt = true;
        return 2;
    }
    return executeInline();
}

[[gnu::always_inline]] inline int CEmulator::executeInline() {
    m_irq.releaseHold();
    int cycles = 0;
    // One case per opcode with its own copy of the step, so the step waits on no table load.
    switch (m_mem.code(m_pc)) {
#define ZANDREL_EXEC(n)                                                                            \
    case (n):                                                                                      \
        cycles = executeOpcode<(n)>();                                                             \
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
    if (cycles < 0) [[unlikely]] {
        m_lastWasInterrupt = false;
        return kStepReserved;
    }
    m_lastWasInterrupt = endInstruction(cycles);
    return m_lastWasInterrupt ? cycles + 2 : cycles;
}

int CEmulator::step() {
    return stepInline();
}

void CEmulator::setBreakpoint(std::uint16_t address, bool on) {
    std::uint8_t& slot = m_breakpoints[address];
    if (on && slot == 0) {
        ++m_breakpointCount;
    } else if (!on && slot != 0) {
        --m_breakpointCount;
    }
    slot = on ? 1 : 0;
}

void CEmulator::clearBreakpoints() {
    m_breakpoints.fill(0);
    m_breakpointCount = 0;
}

void CEmulator::serviceEvents() {
    // The flags rose in the cycle the event fell due, which may lie inside the last instruction.
    const std::uint64_t due = m_nextEvent;
    if (m_power == PowerState::kInReset && m_cycles >= m_resetEnd) {
        m_power = PowerState::kRunning;
    }
    m_timers.sync(*this, m_cycles);
    m_uart.service(*this, m_cycles);
    m_adc.service(*this, m_cycles);
    serviceCompare();
    // The watchdog ran over: a reset that lasts until its count wraps, and that it runs on
    // through.
    if (m_cycles >= m_watchdog.nextEvent()) {
        const CWatchdog watchdog = m_watchdog;
        reset();
        m_watchdog = watchdog;
        m_resetEnd = m_watchdog.wrapCycle();
        m_watchdog.runOn();
        rawSfr(sfr::kIp0) |= 0x40; // WDTS
        m_power = PowerState::kInReset;
        reschedule();
        return;
    }
    m_irq.update(*this, due);
    reschedule();
}

void CEmulator::reschedule() {
    m_nextEvent = std::min({m_timers.nextEvent(*this), m_uart.nextEvent(), m_adc.nextEvent(),
                            m_watchdog.nextEvent(), m_compareNext});
    if (m_power != PowerState::kRunning) { // a sleeping CPU looks at every cycle
        m_nextEvent = m_cycles;
    }
}

void CEmulator::reti() {
    m_irq.reti(*this);
    m_irq.hold();
}

// --- registers ----------------------------------------------------------------------------

std::uint16_t CEmulator::dptr() const {
    return static_cast<std::uint16_t>((rawSfr(sfr::kDph) << 8) | rawSfr(sfr::kDpl));
}

void CEmulator::setDptr(std::uint16_t value) {
    rawSfr(sfr::kDph) = static_cast<std::uint8_t>(value >> 8);
    rawSfr(sfr::kDpl) = static_cast<std::uint8_t>(value);
}

void CEmulator::setPsw(std::uint8_t value) {
    pswRef() = value;
    m_bank = value & 0x18;
}

std::uint8_t CEmulator::iram(std::uint8_t address) const {
    return readIndirect(address);
}

void CEmulator::setIram(std::uint8_t address, std::uint8_t value) {
    writeIndirect(address, value);
}

std::uint8_t CEmulator::sfr(std::uint8_t address) {
    return readDirect(address);
}

void CEmulator::setSfr(std::uint8_t address, std::uint8_t value) {
    writeDirect(address, value);
}

int CEmulator::disassemble(std::uint16_t address, std::string& text) const {
    return DisassembleInstruction(m_options.chip, address, m_mem.code(address),
                                  m_mem.code(static_cast<std::uint16_t>(address + 1)),
                                  m_mem.code(static_cast<std::uint16_t>(address + 2)), text);
}

void CEmulator::writeBit(std::uint8_t bit, bool value) {
    const std::uint8_t byte = bitByte(bit);
    const auto mask = static_cast<std::uint8_t>(1u << (bit & 7));
    const std::uint8_t old = readDirectLatch(byte);
    writeDirect(byte, static_cast<std::uint8_t>(value ? (old | mask) : (old & ~mask)));
}

// --- SFR space ----------------------------------------------------------------------------

static constexpr std::uint8_t kPortAddress[7] = {sfr::kP0, sfr::kP1, sfr::kP2, sfr::kP3,
                                                 sfr::kP4, sfr::kP5, sfr::kP6};

int CEmulator::portIndexOf(std::uint8_t address) const {
    for (int port = 0; port < portCount(); ++port) {
        if (kPortAddress[port] == address) {
            return port;
        }
    }
    return -1;
}

std::uint8_t CEmulator::readSfr(std::uint8_t address, bool latch) {
    switch (address) {
    case sfr::kAcc:
    case sfr::kB:
    case sfr::kSp:
    case sfr::kDpl:
    case sfr::kDph:
        return rawSfr(address);
    case sfr::kPsw:
        return psw();
    case sfr::kSbuf:
        return m_uart.receiveBuffer();
    case sfr::kTcon:
    case sfr::kTl0:
    case sfr::kTh0:
    case sfr::kTl1:
    case sfr::kTh1:
        m_timers.sync(*this, m_cycles);
        return rawSfr(address);
    default:
        break;
    }
    const int port = portIndexOf(address);
    if (port >= 0) {
        if (port == 6) {
            return m_portInput[6];
        }
        return latch ? rawSfr(address)
                     : static_cast<std::uint8_t>(rawSfr(address) &
                                                 m_portInput[static_cast<std::size_t>(port)]);
    }
    if (address == sfr::kIen0 && m_options.chip == ChipType::k80535 &&
        m_watchdog.wdtReadsSet(m_cycles)) {
        return static_cast<std::uint8_t>(rawSfr(address) | 0x40); // WDT, until it clears itself
    }
    if (m_options.chip != ChipType::k8051 &&
        ((address >= sfr::kT2con && address <= sfr::kTh2) ||
         (address == sfr::kIrcon && m_options.chip == ChipType::k80535))) {
        m_timers.sync(*this, m_cycles);
    }
    return rawSfr(address);
}

void CEmulator::writeSfr(std::uint8_t address, std::uint8_t value) {
    switch (address) {
    case sfr::kAcc:
    case sfr::kB:
    case sfr::kSp:
    case sfr::kDpl:
    case sfr::kDph:
        rawSfr(address) = value;
        return;
    case sfr::kPsw:
        setPsw(value);
        return;
    case sfr::kTcon:
        m_timers.sync(*this, m_cycles);
        rawSfr(address) = value;
        refreshLevelInterrupts();
        m_uart.rateChanged(*this);
        m_irq.update(*this, writeCycle());
        reschedule();
        return;
    case sfr::kTmod:
    case sfr::kTl0:
    case sfr::kTh0:
    case sfr::kTl1:
    case sfr::kTh1:
        m_timers.sync(*this, m_cycles);
        rawSfr(address) = value;
        if (address == sfr::kTmod || address == sfr::kTh1) {
            m_uart.rateChanged(*this);
        }
        reschedule();
        return;
    case sfr::kScon:
        rawSfr(address) = value;
        m_uart.sconWritten(*this);
        m_irq.update(*this, writeCycle());
        reschedule();
        return;
    case sfr::kSbuf:
        m_uart.sbufWritten(*this, value);
        reschedule();
        return;
    case sfr::kIe:
    case sfr::kIp:
        if (m_options.chip == ChipType::k80535 && (value & 0x40)) {
            // IEN0.6 is WDT, the first half of a refresh; IEN1.6 (IP's address) is SWDT, which
            // starts the watchdog or completes the refresh.
            if (address == sfr::kIen0) {
                m_watchdog.wdtSet(writeCycle());
            } else {
                if (m_watchdog.swdtSet(m_cycles, writeCycle())) {
                    rawSfr(sfr::kIp0) |= 0x40; // WDTS: the watchdog runs
                }
                reschedule();
            }
            value = static_cast<std::uint8_t>(value & ~0x40);
        }
        rawSfr(address) = value;
        m_irq.hold();
        m_irq.update(*this, writeCycle());
        return;
    case sfr::kPcon:
        pconWritten(value);
        m_uart.rateChanged(*this);
        reschedule();
        return;
    default:
        break;
    }
    const int port = portIndexOf(address);
    if (port >= 0) {
        if (port == 6) {
            return; // P6 is an input port: nothing to latch
        }
        const std::uint8_t oldPins = portPins(port);
        if (port == 1 || port == 3) {
            m_timers.sync(*this, m_cycles);
        }
        if (port == 1 && m_options.chip == ChipType::k80535) {
            value = compareLatchWrite(value);
        }
        rawSfr(address) = value;
        portsChanged(port, oldPins);
        return;
    }
    const ChipType chip = m_options.chip;
    if (chip == ChipType::k80535 && captureOnWrite(address)) {
        return;
    }
    if (chip != ChipType::k8051 && address >= sfr::kT2con && address <= sfr::kTh2) {
        m_timers.sync(*this, m_cycles);
        rawSfr(address) = value;
        m_uart.rateChanged(*this);
        m_irq.update(*this, writeCycle());
        updateCompare();
        reschedule();
        return;
    }
    if (chip == ChipType::k80535 && address >= sfr::kCcen && address <= sfr::kCch3) {
        rawSfr(address) = value;
        updateCompare();
        reschedule();
        return;
    }
    if (chip == ChipType::k80535) {
        switch (address) {
        case sfr::kIp0:
        case sfr::kIp1:
            rawSfr(address) = value;
            m_irq.hold();
            m_irq.update(*this, writeCycle());
            return;
        case sfr::kIrcon:
            m_timers.sync(*this, m_cycles);
            rawSfr(address) = value;
            m_irq.update(*this, writeCycle());
            reschedule();
            return;
        case sfr::kAdcon:
            // BSY is the converter's own.
            rawSfr(address) = static_cast<std::uint8_t>((value & ~0x10) | (rawSfr(address) & 0x10));
            m_uart.rateChanged(*this);
            reschedule();
            return;
        case sfr::kDapr:
            rawSfr(address) = value;
            m_adc.start(*this);
            reschedule();
            return;
        default:
            break;
        }
    }
    rawSfr(address) = value;
}

// --- ports --------------------------------------------------------------------------------

void CEmulator::setPortInput(int port, std::uint8_t levels) {
    if (port < 0 || port >= portCount()) {
        return;
    }
    const std::uint8_t oldPins = portPins(port);
    m_timers.sync(*this, m_cycles);
    m_portInput[static_cast<std::size_t>(port)] = levels;
    portsChanged(port, oldPins);
}

std::uint8_t CEmulator::portInput(int port) const {
    if (port < 0 || port >= portCount()) {
        return 0xFF;
    }
    return m_portInput[static_cast<std::size_t>(port)];
}

std::uint8_t CEmulator::portPins(int port) const {
    if (port < 0 || port >= portCount()) {
        return 0xFF;
    }
    const auto i = static_cast<std::size_t>(port);
    if (port == 6) {
        return m_portInput[i];
    }
    return static_cast<std::uint8_t>(rawSfr(kPortAddress[i]) & m_portInput[i]);
}

std::uint8_t CEmulator::portLatch(int port) const {
    if (port < 0 || port >= portCount() || port == 6) {
        return 0xFF;
    }
    return rawSfr(kPortAddress[static_cast<std::size_t>(port)]);
}

void CEmulator::refreshLevelInterrupts() {
    // Level-triggered INT0/INT1: the request flag is the inverted pin, for as long as it lasts.
    std::uint8_t& tcon = rawSfr(sfr::kTcon);
    const std::uint8_t p3 = portPins(3);
    if ((tcon & 0x01) == 0) {
        tcon = static_cast<std::uint8_t>((tcon & ~0x02) | ((p3 & 0x04) ? 0 : 0x02));
    }
    if ((tcon & 0x04) == 0) {
        tcon = static_cast<std::uint8_t>((tcon & ~0x08) | ((p3 & 0x08) ? 0 : 0x08));
    }
}

void CEmulator::portsChanged(int port, std::uint8_t oldPins) {
    const std::uint8_t pins = portPins(port);
    const auto falling = static_cast<std::uint8_t>(oldPins & ~pins);
    const auto rising = static_cast<std::uint8_t>(~oldPins & pins);
    if (port == 3) {
        std::uint8_t& tcon = rawSfr(sfr::kTcon);
        if ((falling & 0x04) && (tcon & 0x01)) {
            tcon |= 0x02;
        }
        if ((falling & 0x08) && (tcon & 0x04)) {
            tcon |= 0x08;
        }
        refreshLevelInterrupts();
        if (falling & 0x10) {
            m_timers.inputEdge(*this, 0);
        }
        if (falling & 0x20) {
            m_timers.inputEdge(*this, 1);
        }
    } else if (port == 1 && m_options.chip == ChipType::k8052) {
        if (falling & 0x01) {
            m_timers.inputEdge(*this, 2);
        }
        if (falling & 0x02) {
            m_timers.inputEdge(*this, 3);
        }
    } else if (port == 1 && m_options.chip == ChipType::k80535) {
        const std::uint8_t t2con = rawSfr(sfr::kT2con);
        std::uint8_t& ircon = rawSfr(sfr::kIrcon);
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
            m_timers.inputEdge(*this, 2);
        }
        if (falling & 0x20) {
            m_timers.inputEdge(*this, 3);
        }
        captureOnEdges(rising, falling);
        serviceCompare(); // what fell due before the change
        updateCompare();  // a reload from T2EX or the gate on P1.7 moves the matches
    }
    m_irq.update(*this, writeCycle());
    reschedule();
}

// --- UART host side -----------------------------------------------------------------------

int CEmulator::injectReceive(std::uint8_t byte, double baud) {
    if (!(baud > 0)) {
        return -1;
    }
    const int rc = m_uart.inject(*this, byte, cyclesPerSecond() / baud);
    reschedule();
    return rc;
}

double CEmulator::uartBaudRate() const {
    const double bc = m_uart.txBitCycles(*this);
    return bc > 0 ? cyclesPerSecond() / bc : 0;
}

double CEmulator::uartReceiveBaudRate() const {
    const double bc = m_uart.rxBitCycles(*this);
    return bc > 0 ? cyclesPerSecond() / bc : 0;
}

} // namespace zandrel
