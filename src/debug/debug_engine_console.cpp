// The program's own UART and the machine cycles, where the target has them: the front ends'
// console and cycle windows ask the engine, never the simulator.

#include "debug/debug_engine.h"

#include "debug/debug_result.h"

namespace zandrel {

DebugResult CDebugEngine::SendProgramInput(std::string_view bytes) {
    if (!Capabilities().m_programUart) {
        return debug_code::kNotSupported;
    }
    return m_target->SendProgramInput(bytes);
}

DebugResult CDebugEngine::ReadCycleCounts(CycleCounts& counts) {
    if (!Capabilities().m_cycles) {
        return debug_code::kNotSupported;
    }
    if (m_running) {
        return debug_code::kRunning;
    }
    return m_target->ReadCycleCounts(counts);
}

DebugResult CDebugEngine::ResetStopwatch() {
    if (!Capabilities().m_cycles) {
        return debug_code::kNotSupported;
    }
    if (m_running) {
        return debug_code::kRunning;
    }
    return m_target->ResetStopwatch();
}

} // namespace zandrel
