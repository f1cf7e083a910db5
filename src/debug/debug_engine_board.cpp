// The engine's pass-through of the line and the board's tests: each is the target's command,
// and an answer of the monitor after a start without debugging tells of a reset board.

#include "debug/debug_engine.h"

namespace zandrel {

DebugResult CDebugEngine::OpenPort(int port, int baudIndex) {
    return m_target.OpenPort(port, baudIndex);
}

DebugResult CDebugEngine::SendByte(int value) {
    return m_target.SendByte(value);
}

DebugResult CDebugEngine::ReceiveByte() {
    return m_target.ReceiveByte();
}

DebugResult CDebugEngine::Probe() {
    const LinkResult r = m_target.Probe();
    if (r > 0) {
        NoteMonitorAnswered();
    }
    return r;
}

DebugResult CDebugEngine::TestRam(std::uint16_t& faultAddress) {
    const LinkResult r = m_target.TestRam(faultAddress);
    if (r >= 0) {
        NoteMonitorAnswered();
    }
    return r;
}

DebugResult CDebugEngine::QueryRamSize(std::uint16_t& size) {
    const LinkResult r = m_target.QueryRamSize(size);
    if (r > 0) {
        NoteMonitorAnswered();
    }
    return r;
}

DebugResult CDebugEngine::TestLevelConverter() {
    return m_target.TestLevelConverter();
}

} // namespace zandrel
