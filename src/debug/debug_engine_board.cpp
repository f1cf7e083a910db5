// The engine's pass-through of the line and the board's tests: each is the target's command,
// and an answer of the monitor after a start without debugging tells of a reset board.

#include "debug/debug_engine.h"

namespace zandrel {

LinkResult CDebugEngine::OpenPort(int port, int baudIndex) {
    return m_target.OpenPort(port, baudIndex);
}

LinkResult CDebugEngine::SendByte(int value) {
    return m_target.SendByte(value);
}

LinkResult CDebugEngine::ReceiveByte() {
    return m_target.ReceiveByte();
}

LinkResult CDebugEngine::Probe() {
    const LinkResult r = m_target.Probe();
    if (r > 0) {
        NoteMonitorAnswered();
    }
    return r;
}

LinkResult CDebugEngine::TestRam(std::uint16_t& faultAddress) {
    const LinkResult r = m_target.TestRam(faultAddress);
    if (r >= 0) {
        NoteMonitorAnswered();
    }
    return r;
}

LinkResult CDebugEngine::QueryRamSize(std::uint16_t& size) {
    const LinkResult r = m_target.QueryRamSize(size);
    if (r > 0) {
        NoteMonitorAnswered();
    }
    return r;
}

LinkResult CDebugEngine::TestLevelConverter() {
    return m_target.TestLevelConverter();
}

} // namespace zandrel
