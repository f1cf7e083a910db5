// The monitor's register, SFR, memory and breakpoint commands on the simulated machine, and
// the inputs that change it from outside.
#include "sim/simulator.h"

#include "emu/sfr_address.h"

namespace zandrel {

// Gives a debugger access to the stopped machine. Reads come straight from m_emu, while changes to
// registers, SFRs, memory and input levels are packed as a SimInput and go through Input, which
// stamps, logs and passes them to Apply. ApplyLoggedInputs sends the logged entries through the
// same Apply, so a change written directly to m_emu would be missing when the past is replayed.
// m_inputCursor joins both paths: it is the log index of the next entry to apply. Breakpoints are
// not logged. Every command returning a LinkResult answers kRunning first, before it touches the
// machine.
std::vector<std::uint16_t> CSimulator::Breakpoints() const {
    std::vector<std::uint16_t> out;
    // The counter is wider than an address on purpose: a 16-bit one would wrap from FFFFh to 0 and
    // the loop would not end. The result comes out in ascending order.
    for (unsigned a = 0; a < 0x10000; ++a) {
        if (m_emu.IsBreakpoint(static_cast<std::uint16_t>(a))) {
            out.push_back(static_cast<std::uint16_t>(a));
        }
    }
    return out;
}

LinkResult CSimulator::AddBreakpoint(std::uint16_t address) {
    if (IsRunning()) {
        return sim_code::kRunning;
    }
    m_emu.SetBreakpoint(address, true);
    return 1;
}

LinkResult CSimulator::RemoveBreakpoint(std::uint16_t address) {
    if (IsRunning()) {
        return sim_code::kRunning;
    }
    m_emu.SetBreakpoint(address, false);
    return 1;
}

void CSimulator::ClearBreakpoints() {
    // With no return value to carry kRunning, a call during a run is dropped silently and the
    // breakpoints stay.
    if (!IsRunning()) {
        m_emu.ClearBreakpoints();
    }
}

LinkResult CSimulator::ReadRegisters(TargetRegisters& registers) {
    if (IsRunning()) {
        return sim_code::kRunning;
    }
    registers.m_a = m_emu.Acc();
    registers.m_b = m_emu.B();
    registers.m_sp = m_emu.Sp();
    registers.m_dptr = m_emu.Dptr();
    registers.m_psw = m_emu.Psw();
    for (int n = 0; n < 8; ++n) {
        registers.m_r[static_cast<std::size_t>(n)] = m_emu.Reg(n);
    }
    return 1;
}

LinkResult CSimulator::WriteRegisters(const TargetRegisters& registers) {
    if (IsRunning()) {
        return sim_code::kRunning;
    }
    // PSW first: it selects the bank that R0 to R7 go to.
    Input({.m_kind = SimInput::Kind::kSfr, .m_address = sfr::kPsw, .m_value = registers.m_psw});
    Input({.m_kind = SimInput::Kind::kSfr, .m_address = sfr::kAcc, .m_value = registers.m_a});
    Input({.m_kind = SimInput::Kind::kSfr, .m_address = sfr::kB, .m_value = registers.m_b});
    Input({.m_kind = SimInput::Kind::kSfr, .m_address = sfr::kSp, .m_value = registers.m_sp});
    Input({.m_kind = SimInput::Kind::kSfr,
           .m_address = sfr::kDph,
           .m_value = static_cast<std::uint8_t>(registers.m_dptr >> 8)});
    Input({.m_kind = SimInput::Kind::kSfr,
           .m_address = sfr::kDpl,
           .m_value = static_cast<std::uint8_t>(registers.m_dptr)});
    // Bits 3 and 4 of the PSW select the bank, and a bank is 8 bytes long, so the masked value is
    // already the address of R0. A PSW of 10h gives 16, and R0 to R7 go to internal RAM 10h to
    // 17h.
    const unsigned bank = registers.m_psw & 0x18u;
    for (unsigned n = 0; n < 8; ++n) {
        Input({.m_kind = SimInput::Kind::kIdata,
               .m_address = static_cast<std::uint16_t>(bank + n),
               .m_value = registers.m_r[n]});
    }
    return 1;
}

LinkResult CSimulator::ReadSfrBlock(SfrBlock& block) {
    if (IsRunning()) {
        return sim_code::kRunning;
    }
    // Reading brings timers up to date and moves the serial line's cursor: the machine does
    // the same later all the same, but a snapshot taken now would differ from one of the
    // first pass. So the reads happen on the state and the state is put back after them.
    std::vector<std::uint8_t> saved;
    m_emu.SaveState(saved);
    for (unsigned i = 0; i < block.size(); ++i) {
        block[i] = m_emu.Sfr(static_cast<std::uint8_t>(0x80 + i));
    }
    m_emu.LoadState(saved);
    return 1;
}

LinkResult CSimulator::WriteSfr(std::uint8_t address, std::uint8_t value) {
    if (IsRunning()) {
        return sim_code::kRunning;
    }
    // Direct addresses below 80h are internal RAM, not SFRs. Refusing them before Input keeps them
    // out of the log.
    if (address < 0x80) {
        return link_code::kNoAnswer;
    }
    Input({.m_kind = SimInput::Kind::kSfr, .m_address = address, .m_value = value});
    return 1;
}

LinkResult CSimulator::ReadMemory(MemorySpace space, std::uint16_t address, std::uint8_t& value) {
    if (IsRunning()) {
        return sim_code::kRunning;
    }
    switch (space) {
    case MemorySpace::InternalData:
        // Only the low byte of the address counts here: 0130h reads 30h. For writes, Apply makes
        // the same cut.
        value = m_emu.Iram(static_cast<std::uint8_t>(address));
        return 1;
    case MemorySpace::ExternalData:
        value = m_emu.Xdata(address);
        return 1;
    case MemorySpace::Program:
        value = m_emu.Code(address);
        return 1;
    }
    return link_code::kNoAnswer;
}

LinkResult CSimulator::WriteMemory(MemorySpace space, std::uint16_t address, std::uint8_t value) {
    if (IsRunning()) {
        return sim_code::kRunning;
    }
    switch (space) {
    case MemorySpace::InternalData:
        Input({.m_kind = SimInput::Kind::kIdata, .m_address = address, .m_value = value});
        return 1;
    case MemorySpace::ExternalData:
        Input({.m_kind = SimInput::Kind::kXdata, .m_address = address, .m_value = value});
        return 1;
    case MemorySpace::Program:
        break;
    }
    return link_code::kNoAnswer;
}

LinkResult CSimulator::WriteCode(std::uint16_t address, std::uint8_t value) {
    if (IsRunning()) {
        return sim_code::kRunning;
    }
    Input({.m_kind = SimInput::Kind::kCode, .m_address = address, .m_value = value});
    return 1;
}

LinkResult CSimulator::SetPortInput(int port, std::uint8_t levels) {
    if (IsRunning()) {
        return sim_code::kRunning;
    }
    // Checked before Input, so a bad port neither reaches the log nor cuts off a recorded future;
    // a negative one would also turn into a large number in the cast below.
    if (port < 0 || port >= m_emu.PortCount()) {
        return link_code::kNoAnswer;
    }
    Input({.m_kind = SimInput::Kind::kPortInput,
           .m_address = static_cast<std::uint16_t>(port),
           .m_value = levels});
    return 1;
}

LinkResult CSimulator::SetAnalogInput(int channel, std::uint8_t level) {
    if (IsRunning()) {
        return sim_code::kRunning;
    }
    if (channel < 0 || channel > 7) {
        return link_code::kNoAnswer;
    }
    Input({.m_kind = SimInput::Kind::kAnalog,
           .m_address = static_cast<std::uint16_t>(channel),
           .m_value = level});
    return 1;
}

void CSimulator::Input(SimInput input) {
    input.m_cycle = m_emu.Cycles();
    if (m_options.m_recordHistory) {
        // The second test catches what InPast misses: the machine may stand at the furthest cycle
        // while logged entries from the cursor on are still unapplied. The new entry has to follow
        // the last applied one.
        if (InPast() || m_inputCursor < m_history.InputEnd()) {
            // A change in the past: what was recorded after it did not happen any more.
            m_history.Truncate(m_emu.Cycles(), m_inputCursor);
        }
        m_history.Log(input);
        // Moves past the entry just logged, since it is applied directly below; otherwise
        // ApplyLoggedInputs would apply it a second time.
        ++m_inputCursor;
    }
    Apply(input);
}

void CSimulator::Apply(const SimInput& input) {
    const auto byte = static_cast<std::uint8_t>(input.m_address);
    switch (input.m_kind) {
    case SimInput::Kind::kReset:
        m_emu.Reset();
        m_emu.SetPc(CTargetLink::kProgramStart);
        // Set here and not in the caller, so that a replayed reset moves the mark as well.
        m_resetCycle = m_emu.Cycles();
        break;
    case SimInput::Kind::kSetPc:
        m_emu.SetPc(input.m_address);
        break;
    case SimInput::Kind::kSfr:
        m_emu.SetSfr(byte, input.m_value);
        break;
    case SimInput::Kind::kIdata:
        m_emu.SetIram(byte, input.m_value);
        break;
    case SimInput::Kind::kXdata:
        m_emu.SetXdata(input.m_address, input.m_value);
        break;
    case SimInput::Kind::kCode:
        m_emu.SetCode(input.m_address, input.m_value);
        break;
    case SimInput::Kind::kPortInput:
        m_emu.SetPortInput(input.m_address, input.m_value);
        break;
    case SimInput::Kind::kAnalog:
        m_emu.SetAnalogInput(input.m_address, input.m_value);
        break;
    case SimInput::Kind::kUartByte:
        m_emu.InjectReceive(input.m_value, input.m_baud);
        break;
    }
}

void CSimulator::ApplyLoggedInputs() {
    while (const SimInput* in = m_history.Input(m_inputCursor)) {
        // Entries are taken in log order up to and including the present cycle. With entries at
        // 100, 100 and 250 and the machine at 120, the first two are applied and the cursor stays
        // on the third.
        if (in->m_cycle > m_emu.Cycles()) {
            break;
        }
        Apply(*in);
        ++m_inputCursor;
    }
}

} // namespace zandrel
