// The engine's pass-through of the line and the board's tests: each is the target's command,
// and the rule that finds a board restarted under the session.

#include "debug/debug_engine.h"

#include "debug/debug_result.h"
#include "link/target_link.h"

#include <algorithm>
#include <vector>

namespace zandrel {

DebugResult CDebugEngine::OpenPort(int port, int baudIndex) {
    return m_target->OpenPort(port, baudIndex);
}

DebugResult CDebugEngine::SendByte(int value) {
    return m_target->SendByte(value);
}

DebugResult CDebugEngine::ReceiveByte() {
    return m_target->ReceiveByte();
}

DebugResult CDebugEngine::Probe() {
    const LinkResult r = m_target->Probe();
    if (r > 0) {
        NoteMonitorAnswered();
    }
    return r;
}

DebugResult CDebugEngine::TestRam(std::uint16_t& faultAddress) {
    const LinkResult r = m_target->TestRam(faultAddress);
    if (r >= 0) {
        NoteMonitorAnswered();
    }
    return r;
}

DebugResult CDebugEngine::QueryRamSize(std::uint16_t& size) {
    const LinkResult r = m_target->QueryRamSize(size);
    if (r > 0) {
        NoteMonitorAnswered();
    }
    return r;
}

DebugResult CDebugEngine::TestLevelConverter() {
    return m_target->TestLevelConverter();
}

// A board restarted under the session: its monitor begins again at 8000h with the reset
// registers, and the code RAM keeps the program and the patches, or, after a power cycle,
// holds neither.

namespace {

constexpr std::uint8_t kPatchOpcode = 0x12; // the monitor's patch is an LCALL
constexpr std::uint8_t kIeAddress = 0xA8;
constexpr std::uint8_t kIeEaEs = 0x90;
constexpr std::size_t kImageSamples = 4;

} // namespace

bool CDebugEngine::TakeBoardReset() {
    const bool reset = m_boardReset;
    m_boardReset = false;
    return reset;
}

std::string CDebugEngine::BoardResetNote() const {
    return DebugErrorText(m_programGone ? debug_code::kProgramGone : debug_code::kBoardReset);
}

bool CDebugEngine::MonitorJustReset() {
    TargetRegisters registers;
    if (m_target->ReadRegisters(registers) < 0) {
        return false;
    }
    m_current.m_registers = registers;
    SfrBlock block{}; // IE 0 until read: the registers alone decide whether to read it
    if (!IsResetState(registers, block) || m_target->ReadSfrBlock(block) < 0) {
        return false;
    }
    m_current.m_sfrs = block;
    return IsResetState(registers, block);
}

bool CDebugEngine::IsResetState(const TargetRegisters& registers, const SfrBlock& block) {
    // The serial interrupt that takes a Stop runs only with EA and ES on, and the monitor
    // saves the program's IE as it was; its reset leaves IE 0.
    return registers.m_sp == 0x07 && registers.m_a == 0 && registers.m_b == 0 &&
           registers.m_dptr == 0 && registers.m_psw == 0 &&
           (block[kIeAddress - 0x80u] & kIeEaEs) != kIeEaEs;
}

void CDebugEngine::NoteReadsAtStop() {
    if (!m_pausedAtStart || !m_current.m_registers || !m_current.m_sfrs) {
        return;
    }
    m_pausedAtStart = false;
    if (!IsResetState(*m_current.m_registers, *m_current.m_sfrs)) {
        return;
    }
    // The Pause lifted the temporaries; the breakpoints stay believed, as the code RAM that a
    // reset keeps holds their patches.
    m_stepper.reset();
    m_maxSp.reset();
    m_interruptPending = false;
    m_monitorPc = CTargetLink::kProgramStart;
    m_boardChecked = true;
    m_programGone = false;
    m_boardReset = true;
}

bool CDebugEngine::ProgramStillOnBoard() {
    // A power cycle takes the whole code RAM, patches and program; a program that writes its
    // own code (MOVX into the code RAM) changes some of it. So the RAM counts as kept while at
    // least half of what is looked at stands as the session left it.
    const CBreakpointTable& table = m_target->BreakpointTable();
    std::size_t looked = 0;
    std::size_t kept = 0;
    std::uint8_t byte = 0;
    const auto look = [&](std::uint16_t address, std::uint8_t expected) {
        ++looked;
        if (m_target->ReadBoardCode(address, byte) >= 0 && byte == expected) {
            ++kept;
        }
    };
    for (int i = 0; i < table.Count(); ++i) {
        look(table.Address(i), kPatchOpcode);
    }
    if (m_imageOnBoard) {
        for (const std::uint16_t a : ImageSamples()) {
            look(a, m_image.At(a));
        }
    }
    return 2 * kept >= looked;
}

std::vector<std::uint16_t> CDebugEngine::ImageSamples() const {
    const CBreakpointTable& table = m_target->BreakpointTable();
    const auto underPatch = [&table](std::uint16_t a) {
        for (int i = 0; i < table.Count(); ++i) {
            if (static_cast<std::uint16_t>(a - table.Address(i)) < 3) {
                return true;
            }
        }
        return false;
    };
    // The code at the stop and a few bytes spread over the image; bytes that are not 0 tell
    // a cleared RAM.
    std::vector<std::uint16_t> places;
    if (m_image.Has(m_current.m_pc) && !underPatch(m_current.m_pc)) {
        places.push_back(m_current.m_pc);
    }
    const std::size_t gap = std::max<std::size_t>(1, m_image.Count() / kImageSamples);
    std::size_t rank = 0;
    std::size_t next = 0;
    for (std::uint32_t a = 0; a < CProgramImage::kSize && places.size() < kImageSamples + 1; ++a) {
        const auto address = static_cast<std::uint16_t>(a);
        if (!m_image.Has(address) || rank++ < next || m_image.At(address) == 0 ||
            underPatch(address)) {
            continue;
        }
        places.push_back(address);
        next = rank + gap;
    }
    return places;
}

void CDebugEngine::NoteFreshBoard() {
    m_running = false;
    m_freeRunning = false;
    m_stepper.reset();
    m_stepRun = StepRun::kNone;
    m_maxSp.reset();
    m_interruptPending = false; // the reset left every interrupt level
    const bool kept = ProgramStillOnBoard();
    if (kept) {
        // The code RAM kept the patches: the temporaries go as at any stop, the user's stay.
        LiftTemporaries();
    } else {
        // Gone with the program: the board has none.
        m_target->ForgetBreakpoints();
        m_repair.Forget();
        m_temporaries.clear();
        m_imageOnBoard = false;
    }
    m_previous = StopState{};
    m_current = StopState{};
    m_current.m_pc = CTargetLink::kProgramStart;
    m_monitorPc = CTargetLink::kProgramStart;
    m_boardChecked = true;
    m_programGone = !kept;
    m_boardReset = true;
}

bool CDebugEngine::IsProgramOutput(std::uint16_t& pc) {
    if (!m_boardChecks || SlotOf(pc) >= 0 || !m_target->Capabilities().m_serialLine) {
        return false;
    }
    // No breakpoint of the session there: the program may have sent 0BBh and two bytes of its
    // own. The monitor stopped at a patch answers a Stop with that place; a program still
    // running is stopped by it and answers where it was, and goes on there.
    m_programOutput += m_target->TakeProgramOutput(); // what came before the 0BBh
    std::uint16_t where = 0;
    if (m_target->StopAfterReport(where) < 0 || where == pc) {
        return false;
    }
    const auto returnAddress = static_cast<std::uint16_t>(pc + 3);
    m_programOutput += {static_cast<char>(0xBB), static_cast<char>(returnAddress >> 8),
                        static_cast<char>(returnAddress & 0xFF)};
    m_programOutput += m_target->TakeProgramOutput(); // and what came after it
    const LinkResult r = m_target->Continue(m_observer, where);
    m_running = r > 0 || MayRun(r);
    pc = where; // where it stays stopped when it cannot go on
    return m_running;
}

std::string CDebugEngine::TakeProgramOutput() {
    std::string taken;
    taken.swap(m_programOutput);
    return taken + m_target->TakeProgramOutput();
}

LinkResult CDebugEngine::CheckBoardAtStop() {
    // The engine's own steps after the first check nothing: the board was the session's then.
    const bool ownSteps = LineStepActive() || (IsStepping() && m_fallback.m_steps > 0);
    if (!m_boardChecks || m_boardChecked || !m_monitorPc || ownSteps ||
        !m_target->Capabilities().m_serialLine) {
        return 1;
    }
    m_boardChecked = true;
    // The stopped monitor answers a Stop with where it would go on: its reset start, 8000h,
    // where the stop was elsewhere.
    std::uint16_t where = 0;
    if (const LinkResult r = m_target->Stop(where); r < 0) {
        return r;
    }
    // A monitor that still holds the stop was not restarted: code that differs from the image
    // the program wrote itself. Only a stop at 8000h leaves the code RAM to tell.
    if (where == *m_monitorPc && (where != CTargetLink::kProgramStart || ProgramStillOnBoard())) {
        return 1;
    }
    NoteFreshBoard();
    return m_programGone ? debug_code::kProgramGone : debug_code::kBoardReset;
}

} // namespace zandrel
