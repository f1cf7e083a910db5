// PCON's idle and power-down modes. On the 8031/8051 and 8032/8052 a write that sets IDL
// (PCON.0) or PD (PCON.1) enters the mode after the instruction; PD wins when both are set. Idle
// stops the CPU while timers, UART and interrupts go on, and the first interrupt taken ends it;
// power-down stops everything until a reset. The 80535 is the NMOS part, which has neither: only
// its CMOS sibling 80C535 has them (entered by IDLE or PDE and then IDLS or PDS in the next
// instruction). Its PCON holds SMOD and the general bits, and those four bits read 0.

#include "emu/emulator.h"

namespace zandrel {

namespace {

constexpr std::uint8_t kIdl = 0x01;
constexpr std::uint8_t kPd = 0x02;
constexpr std::uint8_t kCmosOnly = 0x63; // IDLE, PDE, IDLS and PDS of the 80C535

} // namespace

void CEmulator::PconWritten(std::uint8_t value) {
    if (Features().m_80535Units) {
        RawSfr(sfr::kPcon) = static_cast<std::uint8_t>(value & ~kCmosOnly);
        return;
    }
    RawSfr(sfr::kPcon) = value;
    if (value & kPd) {
        m_power = PowerState::kPowerDown;
    } else if (value & kIdl) {
        m_power = PowerState::kIdle;
    }
}

bool CEmulator::WakeFromIdle() {
    if (m_power != PowerState::kIdle || !m_irq.Ready(m_cycles)) {
        return false;
    }
    m_power = PowerState::kRunning;
    RawSfr(sfr::kPcon) &= static_cast<std::uint8_t>(~kIdl);
    Reschedule();
    return true;
}

int CEmulator::SleepStep() {
    ++m_cycles;
    SetNextEvent(m_cycles);
    m_lastWasInterrupt = false;
    return 1;
}

} // namespace zandrel
