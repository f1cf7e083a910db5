// The menus' own commands: the target's bytes unchanged, their results noted for the stop.

#include "debug/debug_engine.h"

namespace zandrel {

// A result of 0 or less returns before any bookkeeping, so the noted state and the breakpoints
// stay as they were.
DebugResult CDebugEngine::Download(const std::string& path, DownloadProgressFactory* progress) {
    // Asked before the transfer, so it tells of the stop the old program was in; a running target
    // counts as no.
    const bool inInterrupt = !m_running && StoppedInInterruptRoutine();
    const LinkResult r = m_target->DownloadFile(path, progress);
    if (r > 0) {
        // Or-ed, so a download from a stop outside an interrupt routine keeps a flag set earlier;
        // a board reset clears it.
        m_interruptPending = m_interruptPending || inInterrupt;
        NoteDownloaded();
        // The monitor's table is empty now, as it always was after a download; what was set
        // on source lines goes back by line.
        ReplantSourceBreakpoints();
        ReplantNamedBreakpoints();
        PlantRestoredBreakpoints();
        // Comes after the three replants, so it finds the breakpoints that went back.
        PruneConditions();
    }
    return r;
}

// Target and engine drop their records together; unlike the fresh-board path, this also forgets
// the named breakpoints.
void CDebugEngine::ForgetBreakpoints() {
    m_target->ForgetBreakpoints();
    m_namedBreakpoints.clear();
    m_repair.Forget();
    m_temporaries.clear();
}

DebugResult CDebugEngine::FetchRegisters(TargetRegisters& registers) {
    const LinkResult r = m_target->ReadRegisters(registers);
    if (r > 0) {
        NoteRegisters(registers);
    }
    return r;
}

DebugResult CDebugEngine::StoreRegisters(const TargetRegisters& registers) {
    const LinkResult r = m_target->WriteRegisters(registers);
    // The values sent are noted as they are, without reading them back.
    if (r > 0) {
        NoteRegisters(registers);
    }
    return r;
}

DebugResult CDebugEngine::FetchSfrBlock(SfrBlock& block) {
    const LinkResult r = m_target->ReadSfrBlock(block);
    if (r > 0) {
        NoteSfrs(block);
    }
    return r;
}

DebugResult CDebugEngine::StoreSfr(std::uint8_t address, std::uint8_t value) {
    const LinkResult r = m_target->WriteSfr(address, value);
    // While the program runs the write still goes out, but the values held for the stop stay
    // untouched.
    if (r > 0 && !m_running) {
        NoteSfrWritten(address, value);
    }
    return r;
}

DebugResult CDebugEngine::FetchByte(MemorySpace space, std::uint16_t address, std::uint8_t& value) {
    const LinkResult r = m_target->ReadMemory(space, address, value);
    if (r > 0) {
        NoteMemory(space, address, value);
    }
    return r;
}

DebugResult CDebugEngine::StoreByte(MemorySpace space, std::uint16_t address, std::uint8_t value) {
    const LinkResult r = m_target->WriteMemory(space, address, value);
    if (r > 0) {
        NoteMemory(space, address, value);
    }
    return r;
}

} // namespace zandrel
