/*
 * Reads and writes single bytes of the board's code memory by command and answer over the serial
 * line, and hands two breakpoint edits on to m_breakpoints.
 */
#include "link/monitor_bytes.h"
#include "link/target_link.h"

namespace zandrel {

using namespace monitor_bytes;

LinkResult CTargetLink::ReadBoardCode(std::uint16_t address, std::uint8_t& value) {
    FlushReceive();
    SendByte(kCmdReadCode);
    SendByte(High(address));
    SendByte(Low(address));
    // A negative result means no byte came; a data byte of 0 is a valid answer. value stays
    // untouched on a timeout.
    const LinkResult r = ReceiveByteWait(kReplyTimeoutMs);
    if (r < 0) {
        return link_code::kNoAnswer;
    }
    value = static_cast<std::uint8_t>(r);
    return 1;
}

LinkResult CTargetLink::WriteBoardCode(std::uint16_t address, std::uint8_t value) {
    // Refused before anything is sent, with the same code as a silent board.
    if (address < kProgramStart) {
        return link_code::kNoAnswer; // the monitor's EPROM
    }
    FlushReceive();
    SendByte(kCmdWriteExternal);
    SendByte(High(address));
    SendByte(Low(address));
    SendByte(value);
    return ExpectAck(kAckU);
}

bool CTargetLink::DropBreakpoint(int index) {
    return m_breakpoints.RemoveAt(index);
}

void CTargetLink::ReplaceSavedBytes(int index, const std::array<std::uint8_t, 3>& saved) {
    m_breakpoints.ReplaceSaved(index, saved);
}

} // namespace zandrel
