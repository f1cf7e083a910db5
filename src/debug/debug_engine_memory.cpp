#include "debug/debug_engine.h"

#include "debug/debug_result.h"

namespace zandrel {

namespace {

constexpr std::uint16_t kCodeRamStart = 0x8000;
constexpr std::uint8_t kPsw = 0xD0;

constexpr std::uint8_t kRegisterSfrs[] = {0xE0, 0xF0, 0x81, 0x82, 0x83, kPsw};

// The SFRs that the register block holds too (ACC, B, SP, DPL, DPH, PSW). Returns false for
// any other SFR.
bool GetRegisterSfr(const TargetRegisters& registers, std::uint8_t address, std::uint8_t& value) {
    switch (address) {
    case 0xE0:
        value = registers.m_a;
        return true;
    case 0xF0:
        value = registers.m_b;
        return true;
    case 0x81:
        value = registers.m_sp;
        return true;
    case 0x82:
        value = static_cast<std::uint8_t>(registers.m_dptr);
        return true;
    case 0x83:
        value = static_cast<std::uint8_t>(registers.m_dptr >> 8);
        return true;
    case kPsw:
        value = registers.m_psw;
        return true;
    default:
        return false;
    }
}

void SetRegisterSfr(TargetRegisters& registers, std::uint8_t address, std::uint8_t value) {
    switch (address) {
    case 0xE0:
        registers.m_a = value;
        break;
    case 0xF0:
        registers.m_b = value;
        break;
    case 0x81:
        registers.m_sp = value;
        break;
    case 0x82:
        registers.m_dptr = static_cast<std::uint16_t>((registers.m_dptr & 0xFF00) | value);
        break;
    case 0x83:
        registers.m_dptr = static_cast<std::uint16_t>((registers.m_dptr & 0x00FF) | value << 8);
        break;
    case kPsw:
        registers.m_psw = value;
        break;
    default:
        break;
    }
}

} // namespace

LinkResult CDebugEngine::ReadStopSp(std::uint8_t& sp) {
    TargetRegisters registers;
    const LinkResult r = ReadRegisters(registers);
    if (r > 0) {
        sp = registers.m_sp;
    }
    return r;
}

bool CDebugEngine::KnowsCode(std::uint16_t address) const {
    return (m_imageOnBoard && m_image.Has(address)) ||
           m_current.Memory(MemorySpace::Program, address).has_value() ||
           (address < kCodeRamStart && m_monitorCode.test(address));
}

std::size_t CDebugEngine::CodeBytesToFetch(std::uint16_t address, std::size_t count) const {
    std::size_t fetch = 0;
    for (std::size_t i = 0; i < count; ++i) {
        fetch += KnowsCode(static_cast<std::uint16_t>(address + i)) ? 0 : 1;
    }
    return fetch;
}

DebugResult CDebugEngine::ReadCode(std::uint16_t address, std::span<std::uint8_t> out) {
    for (std::size_t i = 0; i < out.size(); ++i) {
        const auto a = static_cast<std::uint16_t>(address + i);
        if (m_imageOnBoard && m_image.Has(a)) {
            out[i] = m_image.At(a);
            continue;
        }
        if (const auto known = m_current.Memory(MemorySpace::Program, a)) {
            out[i] = *known;
            continue;
        }
        if (a < kCodeRamStart && m_monitorCode.test(a)) {
            out[i] = m_monitorBytes[a];
            continue;
        }
        if (m_running) {
            return debug_code::kRunning;
        }
        std::uint8_t b = 0;
        const LinkResult r = m_target->ReadMemory(MemorySpace::Program, a, b);
        if (r < 0) {
            return r;
        }
        if (a < kCodeRamStart) {
            // The EPROM does not change: read once per session.
            m_monitorBytes[a] = b;
            m_monitorCode.set(a);
        } else {
            m_current.m_memory[StopState::Key(MemorySpace::Program, a)] = b;
        }
        out[i] = b;
    }
    return 1;
}

bool CDebugEngine::MemoryChanged(MemorySpace space, std::uint16_t address) const {
    const auto now = m_current.Memory(space, address);
    const auto before = m_previous.Memory(space, address);
    return now && before && *now != *before;
}

DebugResult CDebugEngine::ReadData(MemorySpace space, std::uint16_t address,
                                   std::span<std::uint8_t> out) {
    if (space == MemorySpace::Program) {
        return ReadCode(address, out);
    }
    for (std::size_t i = 0; i < out.size(); ++i) {
        const auto a = static_cast<std::uint16_t>(
            space == MemorySpace::InternalData ? (address + i) & 0xFF : address + i);
        if (const auto known = m_current.Memory(space, a)) {
            out[i] = *known;
            continue;
        }
        // R0-R7 of the selected bank came with the registers.
        if (space == MemorySpace::InternalData && m_current.m_registers) {
            const unsigned bank = (m_current.m_registers->m_psw >> 3 & 3u) * 8;
            if (a >= bank && a < bank + 8) {
                out[i] = m_current.m_registers->m_r[a - bank];
                continue;
            }
        }
        if (m_running) {
            return debug_code::kRunning;
        }
        std::uint8_t b = 0;
        const LinkResult r = m_target->ReadMemory(space, a, b);
        if (r < 0) {
            return r;
        }
        m_current.m_memory[StopState::Key(space, a)] = b;
        out[i] = b;
    }
    return 1;
}

DebugResult CDebugEngine::WriteData(MemorySpace space, std::uint16_t address,
                                    std::span<const std::uint8_t> bytes) {
    if (m_running) {
        return debug_code::kRunning;
    }
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto a = static_cast<std::uint16_t>(
            space == MemorySpace::InternalData ? (address + i) & 0xFF : address + i);
        const LinkResult r = m_target->WriteMemory(space, a, bytes[i]);
        if (r < 0) {
            return r;
        }
        NoteMemory(space, a, bytes[i]);
    }
    return 1;
}

DebugResult CDebugEngine::ReadRegisters(TargetRegisters& registers) {
    if (m_current.m_registers) {
        registers = *m_current.m_registers;
        return 1;
    }
    if (m_running) {
        return debug_code::kRunning;
    }
    TargetRegisters read;
    const LinkResult r = m_target->ReadRegisters(read);
    if (r > 0) {
        m_current.m_registers = read;
        registers = read;
    }
    return r;
}

DebugResult CDebugEngine::WriteRegisters(const TargetRegisters& registers) {
    if (m_running) {
        return debug_code::kRunning;
    }
    const LinkResult r = m_target->WriteRegisters(registers);
    if (r > 0) {
        NoteRegisters(registers);
    }
    return r;
}

DebugResult CDebugEngine::ReadSfrs(SfrBlock& block) {
    if (m_current.m_sfrs) {
        block = *m_current.m_sfrs;
        return 1;
    }
    if (m_running) {
        return debug_code::kRunning;
    }
    SfrBlock read{};
    const LinkResult r = m_target->ReadSfrBlock(read);
    if (r > 0) {
        m_current.m_sfrs = read;
        block = read;
    }
    return r;
}

void CDebugEngine::NoteRegisters(const TargetRegisters& registers) {
    if (m_running) {
        return;
    }
    // Another bank may be selected now: what was learnt of the other banks through memory
    // stays valid; the selected bank and the SFRs in the block take the new values.
    m_current.m_registers = registers;
    const unsigned bank = (registers.m_psw >> 3 & 3u) * 8;
    for (unsigned i = 0; i < 8; ++i) {
        const auto key =
            StopState::Key(MemorySpace::InternalData, static_cast<std::uint16_t>(bank + i));
        if (m_current.m_memory.contains(key)) {
            m_current.m_memory[key] = registers.m_r[i];
        }
    }
    if (m_current.m_sfrs) {
        for (const std::uint8_t a : kRegisterSfrs) {
            GetRegisterSfr(registers, a, (*m_current.m_sfrs)[a - 0x80u]);
        }
    }
}

void CDebugEngine::NoteSfrs(const SfrBlock& block) {
    if (!m_running) {
        m_current.m_sfrs = block;
    }
}

void CDebugEngine::NoteMemory(MemorySpace space, std::uint16_t address, std::uint8_t value) {
    if (m_running) {
        return;
    }
    if (space == MemorySpace::ExternalData && address >= kCodeRamStart) {
        // Code and external data share the RAM from 8000h.
        if (m_image.Has(address)) {
            m_image.Set(address, value);
        }
        m_current.m_memory[StopState::Key(MemorySpace::Program, address)] = value;
    }
    if (space == MemorySpace::InternalData && m_current.m_registers) {
        const unsigned bank = (m_current.m_registers->m_psw >> 3 & 3u) * 8;
        if (address >= bank && address < bank + 8) {
            m_current.m_registers->m_r[address - bank] = value;
        }
    }
    m_current.m_memory[StopState::Key(space, address)] = value;
}

LinkResult CDebugEngine::ReadSfr(std::uint8_t address, std::uint8_t& value) {
    if (address < 0x80) {
        return ReadData(MemorySpace::InternalData, address, std::span<std::uint8_t>(&value, 1));
    }
    TargetRegisters registers;
    std::uint8_t unused = 0;
    if (!m_current.m_sfrs && GetRegisterSfr(registers, address, unused)) {
        // The 14 bytes of the registers, which a stop reads anyway, not the 128 of the block.
        const LinkResult r = ReadRegisters(registers);
        if (r > 0) {
            GetRegisterSfr(registers, address, value);
        }
        return r;
    }
    SfrBlock block{};
    const LinkResult r = ReadSfrs(block);
    if (r > 0) {
        value = block[address - 0x80u];
    }
    return r;
}

void CDebugEngine::NoteSfrWritten(std::uint8_t address, std::uint8_t value) {
    if (address >= 0x80 && m_current.m_sfrs) {
        (*m_current.m_sfrs)[address - 0x80u] = value;
    }
    if (!m_current.m_registers) {
        return;
    }
    if (address == kPsw && ((value ^ m_current.m_registers->m_psw) & 0x18) != 0) {
        // Another bank: R0-R7 are read again when asked.
        m_current.m_registers.reset();
    } else {
        SetRegisterSfr(*m_current.m_registers, address, value);
    }
}

LinkResult CDebugEngine::WriteSfr(std::uint8_t address, std::uint8_t value) {
    if (m_running) {
        return debug_code::kRunning;
    }
    return StoreSfr(address, value);
}

} // namespace zandrel
