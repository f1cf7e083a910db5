/*
 * Answers the debug engine's target calls by handing them to a simulator in the same process and
 * turning its results into the engine's codes. StartPlain, Restart and Continue all start the
 * program through Run, which sets m_programRuns; ReadBreakReport takes a stop only while that flag
 * is set, and Stopped clears it. A breakpoint is held twice, as a slot in m_table and as an
 * address in the simulator, and the breakpoint methods keep the two in step.
 */
#include "debug/sim_target.h"

#include "emu/stimulus_file.h"

#include "debug/debug_result.h"
#include "link/rx_notify_observer.h"
#include "sim/simulator.h"

namespace zandrel {

CSimTarget::CSimTarget(const SimOptions& options) : m_sim(std::make_unique<CSimulator>(options)) {}

// Defined here because unique_ptr needs the complete CSimulator to delete it, and the header only
// declares that class.
CSimTarget::~CSimTarget() = default;

int CSimTarget::ReportFd() const {
    return m_sim->NotifyFd();
}

std::string CSimTarget::TakeProgramOutput() {
    return m_sim->TakeOutput();
}

LinkResult CSimTarget::SendProgramInput(std::string_view bytes) {
    m_sim->SendInput(bytes);
    return 1;
}

// The counts belong to the worker thread while the program runs.
LinkResult CSimTarget::ReadCycleCounts(CycleCounts& counts) {
    if (m_sim->IsRunning()) {
        return sim_code::kRunning;
    }
    counts.m_sinceReset = m_sim->CyclesSinceReset();
    counts.m_sinceStop = m_sim->CyclesSinceStop();
    counts.m_stopwatch = m_sim->Stopwatch();
    counts.m_crystalHz = m_sim->Options().m_crystalHz;
    return 1;
}

LinkResult CSimTarget::ResetStopwatch() {
    if (m_sim->IsRunning()) {
        return sim_code::kRunning;
    }
    m_sim->ResetStopwatch();
    return 1;
}

TargetCapabilities CSimTarget::Capabilities() const {
    TargetCapabilities c;
    c.m_stepBack = true;
    c.m_cycles = true;
    c.m_programUart = true;
    c.m_unlimitedBreakpoints = true;
    c.m_dataBreakpoints = true;
    return c;
}

LinkResult CSimTarget::OpenPort(int, int) {
    return 1; // nothing to open: the simulator is always there
}

// The simulator has no serial line of its own to the PC: what the byte- and line-level
// commands of the Test menu would test is not there.
LinkResult CSimTarget::SendByte(int) {
    return sim_code::kNeedsBoard;
}

LinkResult CSimTarget::ReceiveByte() {
    return sim_code::kNeedsBoard;
}

LinkResult CSimTarget::TestLevelConverter() {
    return sim_code::kNeedsBoard;
}

void CSimTarget::DisableRxNotify() {
    // The pointer is cleared after the call, so calling this again does not notify the same
    // observer twice.
    if (m_observer != nullptr) {
        m_observer->OnRxNotifyDisabled();
        m_observer = nullptr;
    }
}

LinkResult CSimTarget::TestRam(std::uint16_t& faultAddress) {
    return m_sim->TestRam(faultAddress);
}

LinkResult CSimTarget::QueryRamSize(std::uint16_t& size) {
    return m_sim->QueryRamSize(size);
}

LinkResult CSimTarget::Run(RxNotifyObserver* observer, std::uint16_t pc, bool breakpoints) {
    // The simulator has to accept the run first: when it refuses, the observer and both flags stay
    // as they were.
    const LinkResult r = m_sim->Continue(pc, breakpoints);
    if (r != 1) {
        return r;
    }
    m_programRuns = true;
    m_stopMetBreakpoint = false;
    // An observer that is being replaced is told so before the new one is enabled. The same
    // observer passed again just gets another OnRxNotifyEnabled.
    if (observer != m_observer) {
        DisableRxNotify();
    }
    m_observer = observer;
    if (m_observer != nullptr) {
        m_observer->OnRxNotifyEnabled(m_sim->NotifyFd());
    }
    return 1;
}

LinkResult CSimTarget::StartPlain(RxNotifyObserver* observer) {
    if (const LinkResult r = m_sim->Restart(); r != 1) {
        return r;
    }
    // Takes the same path as Restart except for the last argument, which tells the simulator to
    // run without breakpoints.
    return Run(observer, CTargetLink::kProgramStart, false);
}

LinkResult CSimTarget::Restart(RxNotifyObserver* observer) {
    if (const LinkResult r = m_sim->Restart(); r != 1) {
        return r;
    }
    return Run(observer, CTargetLink::kProgramStart, true);
}

LinkResult CSimTarget::Continue(RxNotifyObserver* observer, std::uint16_t pc) {
    return Run(observer, pc, true);
}

void CSimTarget::Stopped() {
    // Clears only the flag of this class: it neither halts the simulator nor drops the observer.
    m_programRuns = false;
}

LinkResult CSimTarget::Stop(std::uint16_t& pc) {
    const LinkResult r = m_sim->Stop(pc);
    // Must come before Stopped, which clears m_programRuns. The flag keeps a breakpoint stop whose
    // report was already taken from counting again when Stop is called with no run under way.
    m_stopMetBreakpoint = m_programRuns && m_sim->LastStop().m_reason == SimStopReason::kBreakpoint;
    Stopped();
    return r;
}

LinkResult CSimTarget::SingleStep(std::uint16_t& pc) {
    const LinkResult r = m_sim->SingleStep(pc);
    // A5h does not run: the PC stays, as when the monitor cannot step.
    return r == sim_code::kReservedOpcode ? 1 : r;
}

LinkResult CSimTarget::ReadBreakReport(std::uint16_t& pc) {
    // 0 means there is no report, and pc is then left untouched. Once a stop has been taken the
    // flag is off, so further calls return 0 until the next successful Run.
    if (!m_programRuns) {
        return 0;
    }
    const std::optional<SimStop> stop = m_sim->TakeStop();
    if (!stop) {
        return 0;
    }
    pc = stop->m_pc;
    Stopped();
    return 1;
}

LinkResult CSimTarget::SetBreakpoint(std::uint16_t address) {
    if (m_sim->IsRunning()) {
        return link_code::kNoAnswer;
    }
    std::array<std::uint8_t, 3> saved{};
    // The cast wraps at the end of memory: a breakpoint at FFFFh saves the bytes of FFFFh, 0000h
    // and 0001h.
    for (std::size_t i = 0; i < saved.size(); ++i) {
        m_sim->ReadMemory(MemorySpace::Program, static_cast<std::uint16_t>(address + i), saved[i]);
    }
    // The table goes first, so when it refuses, the simulator has not yet been given a breakpoint
    // that no slot stands for. On success the slot number is the result, so 0 is a success here
    // too.
    const int slot = m_table.Append(address, saved);
    if (slot < 0) {
        return link_code::kTooManyBreakpoints;
    }
    m_sim->AddBreakpoint(address);
    return static_cast<LinkResult>(slot);
}

bool CSimTarget::DropBreakpoint(int index) {
    if (index < 0 || index >= m_table.Count()) {
        return false;
    }
    // Read before RemoveAt, because afterwards the index no longer stands for this slot.
    const std::uint16_t address = m_table.Address(index);
    m_table.RemoveAt(index);
    // The simulator's breakpoint may go only with the last slot on its address. Should two slots
    // hold 8100h, dropping the first ends in this loop and dropping the second reaches
    // RemoveBreakpoint below.
    for (int i = 0; i < m_table.Count(); ++i) {
        if (m_table.Address(i) == address) {
            return true;
        }
    }
    m_sim->RemoveBreakpoint(address);
    return true;
}

LinkResult CSimTarget::RemoveBreakpoint(int index) {
    if (m_sim->IsRunning() || index < 0 || index >= m_table.Count()) {
        return link_code::kNoAnswer;
    }
    // As the monitor lifts a patch: the saved bytes go back into the code RAM, so a byte the
    // engine changed under the breakpoint reaches the program now.
    const BreakpointSlot slot = m_table.Slot(index);
    for (std::size_t i = 0; i < slot.m_saved.size(); ++i) {
        const auto a = static_cast<std::uint16_t>(slot.m_address + i);
        std::uint8_t now = 0;
        m_sim->ReadMemory(MemorySpace::Program, a, now);
        // Only a byte that differs is written, and addresses below kProgramStart are left alone.
        // If 8101h now reads 00h and 12h was saved, 12h is written there.
        if (a >= CTargetLink::kProgramStart && now != slot.m_saved[i]) {
            m_sim->WriteCode(a, slot.m_saved[i]);
        }
    }
    DropBreakpoint(index);
    return 1;
}

LinkResult CSimTarget::RemoveAllBreakpoints() {
    // Taking slot 0 each time needs no index to be adjusted while the table shrinks. The return on
    // a negative result is what ends the loop when a removal is refused.
    while (m_table.Count() > 0) {
        if (const LinkResult r = RemoveBreakpoint(0); r < 0) {
            return r;
        }
    }
    return 1;
}

void CSimTarget::ForgetBreakpoints() {
    // Unlike RemoveAllBreakpoints, this writes no saved bytes back into code memory and does not
    // ask whether the program runs.
    m_table.Clear();
    m_sim->ClearBreakpoints();
}

void CSimTarget::ReplaceSavedBytes(int index, const std::array<std::uint8_t, 3>& saved) {
    m_table.ReplaceSaved(index, saved);
}

LinkResult CSimTarget::ReadRegisters(TargetRegisters& registers) {
    return m_sim->ReadRegisters(registers);
}

LinkResult CSimTarget::WriteRegisters(const TargetRegisters& registers) {
    return m_sim->WriteRegisters(registers);
}

LinkResult CSimTarget::ReadSfrBlock(SfrBlock& block) {
    return m_sim->ReadSfrBlock(block);
}

LinkResult CSimTarget::WriteSfr(std::uint8_t address, std::uint8_t value) {
    return m_sim->WriteSfr(address, value);
}

LinkResult CSimTarget::ReadMemory(MemorySpace space, std::uint16_t address, std::uint8_t& value) {
    return m_sim->ReadMemory(space, address, value);
}

LinkResult CSimTarget::WriteMemory(MemorySpace space, std::uint16_t address, std::uint8_t value) {
    return m_sim->WriteMemory(space, address, value);
}

LinkResult CSimTarget::DownloadFile(const std::string& path, DownloadProgressFactory*) {
    // The slots hold bytes of the old program, which must not be written over the new one later.
    // They are gone even if the download then fails.
    ForgetBreakpoints();
    const LinkResult r = m_sim->Download(path);
    Stopped();
    return r;
}

LinkResult CSimTarget::SaveMachine(const std::string& path) {
    return m_sim->SaveMachine(path);
}

LinkResult CSimTarget::LoadMachine(const std::string& path, std::uint16_t& pc) {
    const LinkResult r = m_sim->LoadMachine(path);
    // pc is set whatever the result, so after a failure it still tells where the machine stands.
    // The three reverse operations below do the same.
    pc = m_sim->Machine().Pc();
    return r;
}

LinkResult CSimTarget::StepBack(std::uint16_t& pc) {
    const LinkResult r = m_sim->StepBack();
    pc = m_sim->Machine().Pc();
    return r;
}

LinkResult CSimTarget::ReverseContinue(std::uint16_t& pc) {
    const LinkResult r = m_sim->ReverseContinue();
    pc = m_sim->Machine().Pc();
    return r;
}

LinkResult CSimTarget::StepBackLine(const std::function<long(std::uint16_t)>& lineOf,
                                    std::uint16_t& pc) {
    const LinkResult r = m_sim->StepBackLine(lineOf);
    pc = m_sim->Machine().Pc();
    return r;
}

LinkResult CSimTarget::SetDataWatches(std::span<const MemoryWatch> watches) {
    if (m_sim->IsRunning()) {
        return sim_code::kRunning;
    }
    // The new list replaces the old one as a whole. If one watch is refused, those added before it
    // are cleared as well, and the earlier list does not come back.
    m_sim->ClearWatches();
    for (const MemoryWatch& w : watches) {
        if (const LinkResult r = m_sim->AddWatch(w); r < 0) {
            m_sim->ClearWatches();
            return r;
        }
    }
    return 1;
}

std::vector<WatchHit> CSimTarget::DataHits() const {
    return m_sim->WatchHits();
}

void CSimTarget::SetRunLimits(std::uint64_t maxCycles, bool stopAtEnd) {
    m_sim->SetRunLimits(maxCycles, stopAtEnd);
}

SimStop CSimTarget::LastStop() const {
    return m_sim->LastStop();
}

std::string CSimTarget::LoadStimuli(const std::string& text) {
    // The text is parsed to the end before SetStimuli is called, so a text with an error leaves
    // the present stimuli in place.
    const StimulusParseResult parsed = ParseStimulusFile(text, m_sim->Options().m_chip);
    if (!parsed.Ok()) {
        return parsed.error;
    }
    m_sim->SetStimuli(parsed.events);
    return {};
}

std::vector<std::string> CSimTarget::TakeStimulusWarnings() {
    return m_sim->TakeStimulusWarnings();
}

} // namespace zandrel
