// PCON's idle and power-down modes. On the 8031/8051 and 8032/8052 a write that sets IDL
// (PCON.0) or PD (PCON.1) enters the mode after the instruction; PD wins when both are set. On
// the 80535 each mode is guarded by two consecutive instructions: the first sets IDLE (PCON.0)
// or PDE (PCON.1) without its start bit, the very next one sets IDLS (PCON.5) or PDS (PCON.6)
// without the enable bit; the four bits always read 0. Idle stops the CPU while timers, UART and
// interrupts go on, and the first interrupt taken ends it; power-down stops everything until
// a reset.

#include "emu/emulator.h"

#include <algorithm>

namespace {

constexpr std::uint8_t kIdl = 0x01; // IDL, on the 80535 IDLE
constexpr std::uint8_t kPd = 0x02;  // PD, on the 80535 PDE
constexpr std::uint8_t kIdls = 0x20;
constexpr std::uint8_t kPds = 0x40;

} // namespace

void CEmulator::pconWritten(std::uint8_t value) {
    if (m_options.chip != ChipType::k80535) {
        rawSfr(sfr::kPcon) = value;
        if (value & kPd) {
            m_power = PowerState::kPowerDown;
        } else if (value & kIdl) {
            m_power = PowerState::kIdle;
        }
        return;
    }
    rawSfr(sfr::kPcon) = static_cast<std::uint8_t>(value & ~(kIdl | kPd | kIdls | kPds));
    // Only a write inside an instruction counts; the start must come in the next one.
    const bool inInstruction = m_stepCycles != 0;
    const bool following = inInstruction && m_powerArmEnd == m_cycles;
    const std::uint8_t armed = following ? m_powerArmed : 0;
    m_powerArmEnd = kNotArmed;
    m_powerArmed = 0;
    if ((value & kPds) && !(value & kPd) && armed == kPd) {
        m_power = PowerState::kPowerDown;
    } else if ((value & kIdls) && !(value & kIdl) && armed == kIdl) {
        m_power = PowerState::kIdle;
    } else if (inInstruction) {
        const std::uint8_t enable = value & (kIdl | kPd);
        const bool start = (value & (kIdls | kPds)) != 0;
        if ((enable == kIdl || enable == kPd) && !start) {
            m_powerArmed = enable;
            m_powerArmEnd = writeCycle();
        }
    }
}

bool CEmulator::wakeFromIdle() {
    if (m_power != PowerState::kIdle || !m_irq.ready(m_cycles)) {
        return false;
    }
    m_power = PowerState::kRunning;
    rawSfr(sfr::kPcon) &= static_cast<std::uint8_t>(~kIdl);
    reschedule();
    return true;
}

int CEmulator::sleepStep() {
    ++m_cycles;
    m_nextEvent = m_cycles;
    m_lastWasInterrupt = false;
    return 1;
}
