#include "debug/debug_engine.h"

#include "debug/debug_result.h"
#include "debug/interrupt_routines.h"
#include "debug/symbol_loader.h"
#include "link/monitor_bytes.h"
#include "link/target_link.h"

#include <algorithm>

namespace zandrel {

namespace {

using monitor_bytes::PatchesOverlap;

} // namespace

CDebugEngine::CDebugEngine(DebugTarget& target, RxNotifyObserver* observer)
    : m_target(&target), m_observer(observer) {}

void CDebugEngine::ChangeTarget(DebugTarget& target) {
    m_target->DisableRxNotify();
    m_target->SetBusyObserver(nullptr);
    LinkBusyObserver* busy = m_busyObserver;
    *this = CDebugEngine(target, m_observer);
    SetBusyObserver(busy);
}

bool CDebugEngine::LoadProgram(const std::string& hexPath) {
    // Breakpoints by line and by name, with their conditions, go with a program built anew to
    // their new addresses at the next download; those by address start afresh.
    std::vector<SessionBreakpoint> carried = CarriedBreakpoints();
    m_imageOnBoard = false;
    m_current = StopState{};
    m_previous = StopState{};
    m_temporaries.clear();
    m_stepper.reset();
    m_stepRun = StepRun::kNone;
    m_rules.Clear();
    m_namedBreakpoints.clear();
    // A data breakpoint watches an address of the program before; a remembered session sets
    // its own again.
    if (!m_dataBreakpoints.empty() && Capabilities().m_dataBreakpoints) {
        m_target->SetDataWatches({});
    }
    m_dataBreakpoints.clear();
    const bool read = m_image.LoadHex(hexPath);
    // One reading of the debug file: its lines for the source level, its names for the table.
    m_source.Load(hexPath, m_sourceNote);
    m_symbolNote = LoadSymbolsBeside(hexPath, m_source, m_symbols);
    m_interruptRoutines = FindInterruptRoutines(m_image, m_symbols);
    RestoreBreakpoints(std::move(carried));
    return read;
}

void CDebugEngine::NoteDownloaded() {
    // The download empties the link's table; the board's code RAM holds the image now.
    m_imageOnBoard = m_image.Count() > 0;
    m_temporaries.clear();
    m_stepper.reset();
    m_stepRun = StepRun::kNone;
    m_repair.Forget();
    m_running = false;
    m_freeRunning = false;
    m_current = StopState{};
    m_previous = StopState{};
}

void CDebugEngine::ForgetProgram() {
    m_image.Clear();
    m_imageOnBoard = false;
    m_symbols.ClearProgram();
    m_symbolNote.clear();
    m_source.Clear();
    m_sourceNote.clear();
    m_interruptRoutines.clear();
    m_stepper.reset();
    m_stepRun = StepRun::kNone;
}

void CDebugEngine::SetControllerNames(const std::vector<Symbol>& names) {
    m_symbols.ClearController();
    for (const Symbol& s : names) {
        m_symbols.Add(s);
    }
}

// Execution.

std::optional<InterruptRoutine> CDebugEngine::InterruptRoutineAt(std::uint16_t pc) const {
    // The debug file knows every function; without it the vector table shows the routines.
    if (const CdbFunction* f = m_source.Info().FunctionAt(pc)) {
        if (!f->isInterrupt) {
            return std::nullopt;
        }
        return InterruptRoutine{f->start, f->start, f->end, f->name};
    }
    for (const InterruptRoutine& r : m_interruptRoutines) {
        if (r.Contains(pc)) {
            return r;
        }
    }
    return std::nullopt;
}

std::string CDebugEngine::EnteredInterruptRoutine() const {
    const std::optional<InterruptRoutine> now = InterruptRoutineAt(m_current.m_pc);
    if (!now || now->Contains(m_previous.m_pc)) {
        return {};
    }
    return now->m_name;
}

bool CDebugEngine::StoppedInInterruptRoutine() const {
    return InterruptRoutineAt(m_current.m_pc).has_value();
}

DebugResult CDebugEngine::Continue(std::uint16_t pc) {
    if (IsStepping()) {
        DropSteps(); // the program stands between two steps: it goes on from pc
        m_running = false;
    }
    if (!m_running) {
        if (const LinkResult checked = CheckBoardAtStop(); checked < 0) {
            return checked;
        }
    }
    m_monitorPc.reset();
    // Going on outside the interrupt routine it stood in never reaches its RETI.
    const std::optional<InterruptRoutine> routine =
        m_running ? std::nullopt : InterruptRoutineAt(m_current.m_pc);
    const bool leaves = routine && !routine->Contains(pc);
    LinkResult r = m_repair.Settle(ProgramOnBoard());
    if (r < 0) {
        return r;
    }
    r = m_target->Continue(m_observer, pc);
    if (r > 0 || MayRun(r)) {
        m_interruptPending = m_interruptPending || leaves;
        m_running = true;
        m_maxSp.reset();
    }
    if (r < 0) {
        m_repair.Recheck(r, pc, ProgramOnBoard(), m_running);
    }
    return r;
}

DebugResult CDebugEngine::Restart() {
    DropSteps();
    m_monitorPc.reset();
    const LinkResult r = m_target->Restart(m_observer);
    if (r > 0 || MayRun(r)) {
        m_interruptPending = false; // the monitor leaves every level before it starts
        m_running = true;
        m_maxSp.reset();
    }
    return r;
}

DebugResult CDebugEngine::StartPlain() {
    DropSteps();
    m_monitorPc.reset();
    const LinkResult r = m_target->StartPlain(m_observer);
    if (r > 0) {
        m_running = true;
        // Only a monitor goes deaf after such a start; the simulator stops the program as ever.
        m_freeRunning = m_target->Capabilities().m_serialLine;
        m_maxSp.reset();
    }
    return r;
}

bool CDebugEngine::MayRun(LinkResult result) const {
    // The start or continue went out and its "U" did not come: the program may run. Pause
    // finds out either way: the monitor answers its stop byte running or not.
    return result == link_code::kNoAnswer && m_target->IsProgramRunning();
}

void CDebugEngine::NoteMonitorAnswered() {
    if (!m_freeRunning) {
        return;
    }
    // Only the reset button brings the monitor back after such a start; what it had of the
    // program (the planted patches, the image's integrity) counts for nothing now.
    m_freeRunning = false;
    m_running = false;
    m_target->ForgetBreakpoints();
    m_repair.Forget();
    m_temporaries.clear();
    m_stepper.reset();
    m_stepRun = StepRun::kNone;
    m_imageOnBoard = false;
    m_current = StopState{};
    m_previous = StopState{};
    m_monitorPc = CTargetLink::kProgramStart;
    m_programGone = true;
    m_boardReset = true;
}

bool CDebugEngine::TakeLostBoard() {
    const bool lost = m_lostBoard;
    m_lostBoard = false;
    return lost;
}

void CDebugEngine::NoteLostBoard() {
    if (!m_running || !m_target->LineFailed()) {
        return;
    }
    // What planted the temporaries is gone with the board; a new one has none.
    m_running = false;
    m_freeRunning = false;
    m_temporaries.clear();
    m_stepper.reset();
    m_stepRun = StepRun::kNone;
    m_maxSp.reset();
    m_lostBoard = true;
}

DebugResult CDebugEngine::Pause(StopEvent& stop) {
    m_pausedSteps = IsStepping();
    if (m_pausedSteps) {
        // Between two single steps the program stands already: nothing goes on the line,
        // and the last step's stop is this one.
        DropSteps();
        m_running = false;
        stop = {StopReason::kPause, m_current.m_pc, LiftTemporaries()};
        return 1;
    }
    const bool wasRunning = m_running;
    std::uint16_t pc = m_current.m_pc;
    const LinkResult r = m_target->Stop(pc);
    if (r < 0) {
        return r;
    }
    m_running = false;
    m_freeRunning = false;
    if (m_stepper) {
        m_stepper->Cancel();
    }
    BeginStop(pc);
    const bool atStart = wasRunning && pc == CTargetLink::kProgramStart &&
                         !m_target->StopMetBreakpoint() && m_target->Capabilities().m_serialLine;
    m_pausedAtStart = atStart && !m_boardChecks; // NoteReadsAtStop may tell more
    if (m_boardChecks && atStart && MonitorJustReset()) {
        NoteFreshBoard();
        stop = {StopReason::kPause, pc,
                m_programGone ? debug_code::kProgramGone : debug_code::kBoardReset};
        return 1;
    }
    stop = {StopReason::kPause, pc, LiftTemporaries()};
    return 1;
}

DebugResult CDebugEngine::StepInstruction(std::uint16_t pc, StopEvent& stop) {
    if (m_running) {
        return debug_code::kRunning;
    }
    LinkResult r = CheckBoardAtStop();
    if (r < 0) {
        return r;
    }
    m_monitorPc.reset();
    r = m_repair.Settle(ProgramOnBoard());
    if (r < 0) {
        return r;
    }
    r = m_target->SingleStep(pc);
    if (r < 0) {
        m_repair.Recheck(r, pc, ProgramOnBoard(), false);
        return r;
    }
    BeginStop(pc);
    stop = StopEvent{};
    stop.m_pc = pc;
    stop.m_dataHits = StepDataHits();
    return 1;
}

std::optional<StopEvent> CDebugEngine::OnBreakReport() {
    if (IsStepping()) {
        return NextSlice();
    }
    std::optional<StopEvent> stop = TakeBreakReport();
    if (stop) {
        TakeDataHits(*stop);
        if (!stop->m_dataHits.empty()) {
            return stop; // no line step goes on, no breakpoint's condition decides
        }
    }
    if (stop && m_stepper && m_stepper->Active()) {
        if (stop->m_reason == StopReason::kStep && stop->m_error >= 0) {
            return ResumeLineStep(*stop);
        }
        m_stepper->Cancel(); // a user breakpoint or Stop came first
    }
    if (stop && stop->m_reason == StopReason::kStep) {
        stop->m_step = m_runStep;
    }
    return stop;
}

std::optional<StopEvent> CDebugEngine::ArriveAt(std::uint16_t pc,
                                                std::optional<std::uint8_t> maxSp) {
    StopEvent stop{StopReason::kBreakpoint, pc, 1};
    TakeDataHits(stop);
    LinkResult error = 1;
    if (stop.m_dataHits.empty() && RunsOnPast(pc, maxSp, error)) {
        return std::nullopt;
    }
    stop.m_error = LiftTemporaries();
    if (error < 0) {
        stop.m_error = error;
    }
    return stop;
}

std::optional<StopEvent> CDebugEngine::TakeBreakReport() {
    std::uint16_t pc = 0;
    if (m_target->ReadBreakReport(pc) != 1) {
        NoteLostBoard();
        return std::nullopt;
    }
    m_running = false;
    if (IsProgramOutput(pc)) {
        return std::nullopt;
    }
    const std::optional<std::uint8_t> maxSp = m_maxSp; // the stop forgets it
    const bool target = IsTemporary(pc);
    // A user breakpoint or a data breakpoint's access there stops whatever frame arrives.
    const bool user =
        HasBreakpoint(pc) || (!m_dataBreakpoints.empty() && !m_target->DataHits().empty());
    if (m_temporaries.empty() || !target) {
        BeginStop(pc);
        return ArriveAt(pc, maxSp);
    }
    if (m_maxSp) {
        TargetRegisters registers;
        const LinkResult r = m_target->ReadRegisters(registers);
        if (r < 0) {
            BeginStop(pc);
            LiftTemporaries();
            return StopEvent{m_targetReason, pc, r};
        }
        if (registers.m_sp > *m_maxSp && !user) {
            // A deeper frame (recursion, an interrupt routine) passed the target: run on.
            const LinkResult c = m_target->Continue(m_observer, pc);
            if (c > 0) {
                m_running = true;
                return std::nullopt;
            }
            BeginStop(pc);
            m_current.m_registers = registers;
            const LinkResult lifted = LiftTemporaries();
            return StopEvent{m_targetReason, pc, lifted < 0 ? lifted : c};
        }
        BeginStop(pc);
        m_current.m_registers = registers;
        if (registers.m_sp > *m_maxSp) {
            return ArriveAt(pc, maxSp);
        }
    } else {
        BeginStop(pc);
    }
    return StopEvent{m_targetReason, pc, LiftTemporaries()};
}

void CDebugEngine::NoteStop(StopReason, std::uint16_t pc) {
    m_running = false;
    m_freeRunning = false;
    DropSteps();
    // The front end's own PC: the monitor would still go on where it stopped.
    const std::optional<std::uint16_t> monitor = m_monitorPc;
    BeginStop(pc);
    m_monitorPc = monitor;
}

void CDebugEngine::BeginStop(std::uint16_t pc) {
    m_freeRunning = false;
    m_monitorPc = pc;
    m_boardChecked = false;
    m_pausedAtStart = false;
    m_previous = std::move(m_current);
    m_current = StopState{};
    m_current.m_pc = pc;
    m_maxSp.reset();
}

LinkResult CDebugEngine::LiftTemporaries() {
    LinkResult first = 1;
    std::vector<Temporary> kept;
    for (const Temporary& t : m_temporaries) {
        if (!t.m_planted) {
            continue;
        }
        const int slot = SlotOf(t.m_address);
        if (slot < 0) {
            continue; // lifted already (a failed step out of it)
        }
        const LinkResult r = m_repair.Lift(slot);
        if (r < 0) {
            kept.push_back(t); // still on the board: tried again before the next run
            if (first > 0) {
                first = r;
            }
        }
    }
    m_temporaries = std::move(kept);
    // Code that a failed planting left patched is put right at the stop too.
    const LinkResult settled = m_repair.Settle(ProgramOnBoard());
    return first > 0 ? settled : first;
}

int CDebugEngine::SlotOf(std::uint16_t address) const {
    for (int i = m_target->BreakpointTable().Count() - 1; i >= 0; --i) {
        if (m_target->BreakpointTable().Address(i) == address) {
            return i;
        }
    }
    return -1;
}

bool CDebugEngine::IsTemporary(std::uint16_t address) const {
    return std::any_of(m_temporaries.begin(), m_temporaries.end(),
                       [address](const Temporary& t) { return t.m_address == address; });
}

// Breakpoints.

std::vector<UserBreakpoint> CDebugEngine::Breakpoints() const {
    std::vector<UserBreakpoint> list;
    for (int i = 0; i < m_target->BreakpointTable().Count(); ++i) {
        const std::uint16_t a = m_target->BreakpointTable().Address(i);
        if (std::any_of(m_temporaries.begin(), m_temporaries.end(),
                        [a](const Temporary& t) { return t.m_planted && t.m_address == a; })) {
            continue;
        }
        const Symbol* label = m_symbols.CodeLabelAt(a);
        list.push_back({a, label ? label->m_name : std::string()});
    }
    return list;
}

bool CDebugEngine::HasBreakpoint(std::uint16_t address) const {
    const auto list = Breakpoints();
    return std::any_of(list.begin(), list.end(),
                       [address](const UserBreakpoint& b) { return b.m_address == address; });
}

DebugResult CDebugEngine::AddBreakpoint(std::uint16_t address) {
    if (!MayChangeBreakpoints()) {
        return debug_code::kRunning;
    }
    if (HasBreakpoint(address)) {
        return static_cast<LinkResult>(SlotOf(address));
    }
    if (const LinkResult r = CheckClearance(address); r < 0) {
        return r;
    }
    return m_repair.Plant(address, ProgramOnBoard());
}

CPatchSafety CDebugEngine::PatchSafety() const {
    return CPatchSafety(m_image, m_symbols, m_source.Info(),
                        !Capabilities().m_unlimitedBreakpoints);
}

LinkResult CDebugEngine::CheckClearance(std::uint16_t address) const {
    if (Capabilities().m_unlimitedBreakpoints) {
        return 1;
    }
    const CBreakpointTable& table = m_target->BreakpointTable();
    for (int i = 0; i < table.Count(); ++i) {
        if (PatchesOverlap(table.Address(i), address)) {
            return debug_code::kTooClose;
        }
    }
    return 1;
}

DebugResult CDebugEngine::RemoveBreakpoint(std::uint16_t address) {
    if (!MayChangeBreakpoints()) {
        return debug_code::kRunning;
    }
    if (!HasBreakpoint(address)) {
        return debug_code::kNoBreakpoint;
    }
    const LinkResult r = m_repair.Lift(SlotOf(address));
    PruneSourceBreakpoints();
    PruneConditions();
    return r;
}

DebugResult CDebugEngine::ToggleBreakpoint(std::uint16_t address) {
    return HasBreakpoint(address) ? RemoveBreakpoint(address) : AddBreakpoint(address);
}

DebugResult CDebugEngine::SetBreakpoints(std::span<const std::uint16_t> addresses) {
    if (!MayChangeBreakpoints()) {
        return debug_code::kRunning;
    }
    for (const UserBreakpoint& b : Breakpoints()) {
        if (std::find(addresses.begin(), addresses.end(), b.m_address) == addresses.end()) {
            const LinkResult r = RemoveBreakpoint(b.m_address);
            if (r < 0) {
                return r;
            }
        }
    }
    for (const std::uint16_t a : addresses) {
        const LinkResult r = AddBreakpoint(a);
        if (r < 0) {
            return r;
        }
    }
    return 1;
}

DebugResult CDebugEngine::ReplaceBreakpoints(std::span<const std::uint16_t> addresses,
                                             std::span<const std::string> names) {
    if (m_running) {
        return debug_code::kRunning;
    }
    for (const std::string& name : names) {
        const std::optional<std::uint16_t> at = AddressOfName(name);
        if (at && std::find(addresses.begin(), addresses.end(), *at) != addresses.end() &&
            std::find(m_namedBreakpoints.begin(), m_namedBreakpoints.end(), name) ==
                m_namedBreakpoints.end()) {
            m_namedBreakpoints.push_back(name);
        }
    }
    LinkResult r = m_target->RemoveAllBreakpoints();
    if (r < 0) {
        return r;
    }
    m_temporaries.clear();
    for (const std::uint16_t a : addresses) {
        r = AddBreakpoint(a);
        if (r < 0) {
            break;
        }
    }
    // What was set on a line and is no longer in the list goes with it.
    PruneSourceBreakpoints();
    PruneConditions();
    return r < 0 ? r : 1;
}

} // namespace zandrel
