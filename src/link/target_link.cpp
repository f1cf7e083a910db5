#include "link/target_link.h"

#include "link/baud_table.h"
#include "link/hex_record_reader.h"
#include "link/link_busy_observer.h"
#include "link/link_busy_scope.h"
#include "link/monitor_bytes.h"
#include "link/posix_serial_channel.h"
#include "link/rx_notify_observer.h"
#include "link/serial_channel.h"
#include "link/steady_tick_clock.h"
#include "link/tick_clock.h"
#include "link/transfer_hex_file.h"

namespace zandrel {

using namespace monitor_bytes;

namespace {
// Program memory, and external data from 8000h where it is the same RAM, hold the code the
// breakpoints patch.
constexpr bool IsCodeRam(MemorySpace space, std::uint16_t address) {
    return space == MemorySpace::Program ||
           (space == MemorySpace::ExternalData && address >= CTargetLink::kProgramStart);
}
} // namespace

CTargetLink::CTargetLink(SerialChannel& channel, TickClock& clock)
    : m_channel(&channel), m_clock(&clock) {}

CTargetLink::CTargetLink(const std::string& programDir, const std::string& configDir)
    : m_ownChannel(std::make_unique<PosixSerialChannel>(programDir, configDir)),
      m_ownClock(std::make_unique<SteadyTickClock>()), m_channel(m_ownChannel.get()),
      m_clock(m_ownClock.get()) {}

CTargetLink::~CTargetLink() {
    if (m_open != 0) {
        DisableRxNotify();
        m_channel->Close();
    }
}

// ---- Serial primitives ----

LinkResult CTargetLink::OpenPort(int port, int baudIndex) {
    m_lineLost = false;
    m_awaitingReply = false;
    m_commandMayHang = false;
    m_reportLineFailed = false;
    m_retryPort = 0;
    m_programRuns = false;
    if (m_open != 0) {
        // The descriptor goes away with the port; nobody may watch it any longer.
        DisableRxNotify();
        m_channel->Close();
    }
    if (port < 1 || port > 4 || baudIndex < 1 || baudIndex > kBaudIndexCount) {
        m_open = 0;
        return 0;
    }
    const LinkResult opened = TakeDevice(m_channel->Open(port), port, baudIndex);
    if (opened != 1) {
        // The device may be away only for now (a board being restarted): the next command
        // tries these settings again instead of leaving the line dead until the next open.
        m_retryPort = static_cast<std::int16_t>(port);
        m_retryBaudIndex = static_cast<std::int16_t>(baudIndex);
    }
    return opened;
}

LinkResult CTargetLink::TakeDevice(int id, int port, int baudIndex) {
    m_deviceId = static_cast<std::int16_t>(id);
    const int configured = id >= 0 ? m_channel->Configure(baudIndex) : -1;
    if (id >= 0 && configured >= 0) {
        m_channel->FlushTransmit();
        m_channel->FlushReceive();
        m_open = 1;
        m_port = static_cast<std::int16_t>(port);
        m_baudIndex = static_cast<std::int16_t>(baudIndex);
        return 1;
    }
    if (id >= 0) {
        m_channel->Close();
    }
    m_open = 0;
    return 0;
}

LinkResult CTargetLink::SendByte(int value) {
    ReviveLine();
    // Clears what an earlier read left behind, so the reads of this command start clean.
    m_channel->ClearError();
    if (m_open == 0) {
        return link_code::kLineClosed;
    }
    m_awaitingReply = true;
    return m_channel->WriteByte(static_cast<std::uint8_t>(value & 0xFF)) == 1 ? 1
                                                                              : link_code::kNoByte;
}

LinkResult CTargetLink::ReceiveByte() {
    ReviveLine();
    if (m_open == 0) {
        return link_code::kLineClosed;
    }
    std::uint8_t byte = 0;
    if (m_channel->ReadByte(byte) != 1) {
        return link_code::kNoByte;
    }
    m_awaitingReply = false;
    return byte;
}

LinkResult CTargetLink::ReceiveByteWait(std::uint32_t timeoutMs) {
    if (m_open == 0) {
        return link_code::kLineClosed;
    }
    BusyScope busy(*this, timeoutMs >= kRecordTimeoutMs);
    const std::uint32_t t0 = m_clock->NowMs();
    std::uint8_t byte = 0;
    int last = 0;
    for (;;) {
        if (static_cast<std::uint32_t>(m_clock->NowMs() - t0) >= timeoutMs) {
            break;
        }
        if (last != 0) {
            break;
        }
        last = m_channel->ReadByte(byte);
        if (last == 0) {
            const std::uint32_t elapsed = m_clock->NowMs() - t0;
            if (elapsed < timeoutMs) {
                std::uint32_t wait = timeoutMs - elapsed;
                // A long wait goes in slices, so the window keeps repainting in between.
                const bool sliced = m_busyDepth > 0 && m_busyObserver != nullptr;
                if (sliced && wait > LinkBusyObserver::kBusySliceMs) {
                    wait = LinkBusyObserver::kBusySliceMs;
                }
                if (!m_channel->WaitReadable(wait) && sliced) {
                    m_busyObserver->OnBusyWait();
                    // A byte that came while the window repainted is not lost to the clock.
                    last = m_channel->ReadByte(byte);
                }
            }
        }
    }
    if (last == 1) {
        m_awaitingReply = false;
        return byte;
    }
    if (m_awaitingReply) {
        m_commandMayHang = true;
        m_replyMissedAtMs = m_clock->NowMs();
    }
    return link_code::kNoByte;
}

void CTargetLink::EnableRxNotify(RxNotifyObserver* observer) {
    m_reportLineFailed = false;
    ReviveLine();
    m_channel->FlushReceive();
    m_channel->FlushTransmit();
    if (m_rxObserver != nullptr && m_rxObserver != observer) {
        m_rxObserver->OnRxNotifyDisabled();
    }
    m_rxObserver = nullptr;
    const int fd = m_open != 0 ? m_channel->Fd() : -1;
    if (observer != nullptr && fd >= 0) {
        m_rxObserver = observer;
        observer->OnRxNotifyEnabled(fd);
    }
}

void CTargetLink::DisableRxNotify() {
    if (m_rxObserver != nullptr) {
        RxNotifyObserver* observer = m_rxObserver;
        m_rxObserver = nullptr;
        observer->OnRxNotifyDisabled();
    }
}

void CTargetLink::ReviveLine() {
    // A device that went away (an adapter unplugged, the virtual board restarted) comes back
    // under the same COMn name. One quiet re-open per command; when it fails the command
    // meets a closed link and says so as it always does.
    if (m_open == 0 && m_retryPort != 0) {
        if (TakeDevice(m_channel->Open(m_retryPort), m_retryPort, m_retryBaudIndex) == 1) {
            m_retryPort = 0;
        }
        return;
    }
    if (m_open != 0 ? !m_channel->HungUp() : !m_lineLost) {
        return;
    }
    RxNotifyObserver* observer = m_rxObserver;
    DisableRxNotify();
    m_channel->Close();
    m_programRuns = false;
    // The same device path as before: a COMn entry that is gone for now means "not yet
    // back", not another port.
    const bool opened = TakeDevice(m_channel->Reopen(), m_port, m_baudIndex) == 1;
    m_lineLost = !opened;
    const int fd = m_channel->Fd();
    if (opened && observer != nullptr && fd >= 0) {
        m_rxObserver = observer;
        observer->OnRxNotifyEnabled(fd);
    }
}

int CTargetLink::GetFd() const {
    return m_open != 0 ? m_channel->Fd() : -1;
}

void CTargetLink::FlushReceive() {
    WaitOutDroppedCommand();
    m_channel->FlushReceive();
}

void CTargetLink::WaitOutDroppedCommand() {
    static constexpr int kMaxSettleTurns = 64;
    if (!m_commandMayHang || m_open == 0) {
        return;
    }
    m_commandMayHang = false;
    // The monitor's clock starts at the last byte it got, which may still have been on the
    // line when the reply was given up.
    const std::uint32_t baud = BaudOfIndex(m_baudIndex) != 0 ? BaudOfIndex(m_baudIndex) : 1200;
    const auto lineMs =
        static_cast<std::uint32_t>((kLongestCommandBytes * 10U * 1000U + baud - 1) / baud);
    const std::uint32_t settle = kMonitorDropMs + lineMs + kReplyTimeoutMs / 5;
    // A line that keeps reporting (an error, a hang-up) ends the wait early: the next command
    // then meets that line on its own.
    for (int turns = 0; turns < kMaxSettleTurns; ++turns) {
        const std::uint32_t elapsed = m_clock->NowMs() - m_replyMissedAtMs;
        if (elapsed >= settle) {
            break;
        }
        // Whatever comes meanwhile is the dropped command's late reply: the flush takes it.
        if (m_channel->WaitReadable(settle - elapsed)) {
            m_channel->FlushReceive();
            m_channel->ClearError();
        }
    }
}

LinkResult CTargetLink::ExpectAck(std::uint8_t ack) {
    return ReceiveByteWait(kReplyTimeoutMs) == ack ? 1 : link_code::kNoAnswer;
}

LinkResult CTargetLink::ReceiveAddress(std::uint16_t& address) {
    const LinkResult high = ReceiveByteWait(kReplyTimeoutMs);
    if (high < 0) {
        return link_code::kNoAnswer;
    }
    const LinkResult low = ReceiveByteWait(kReplyTimeoutMs);
    if (low < 0) {
        return link_code::kNoAnswer;
    }
    address = static_cast<std::uint16_t>(high * 256 + low);
    return 1;
}

bool CTargetLink::DownloadCancelRequested() {
    return m_busyObserver != nullptr && m_busyObserver->CancelRequested();
}

void CTargetLink::BeginBusy() {
    if (m_busyDepth++ == 0 && m_busyObserver != nullptr) {
        m_busyObserver->OnBusyBegin();
    }
}

void CTargetLink::EndBusy() {
    if (--m_busyDepth == 0 && m_busyObserver != nullptr) {
        m_busyObserver->OnBusyEnd();
    }
}

// ---- Probe and tests ----

LinkResult CTargetLink::Probe() {
    FlushReceive();
    SendByte(kCmdProbe);
    return ExpectAck(kAckK);
}

LinkResult CTargetLink::TestRam(std::uint16_t& faultAddress) {
    FlushReceive();
    SendByte(kCmdTestRam);
    const LinkResult first = ReceiveByteWait(kRamTestTimeoutMs);
    const LinkResult second = ReceiveByteWait(kReplyTimeoutMs);
    if (first < 0) {
        return link_code::kNoAnswer;
    }
    if (first == kAckU) {
        return 1;
    }
    if (second < 0) {
        return link_code::kNoAnswer;
    }
    faultAddress = static_cast<std::uint16_t>(first * 256 + second);
    return 0;
}

LinkResult CTargetLink::QueryRamSize(std::uint16_t& size) {
    FlushReceive();
    SendByte(kCmdRamSize);
    const LinkResult r = ReceiveByteWait(kRamTestTimeoutMs);
    if (r < 0) {
        return link_code::kNoAnswer;
    }
    size = static_cast<std::uint16_t>(((r - 0x80) & 0xFF) * 256);
    return 1;
}

LinkResult CTargetLink::TestLevelConverter() {
    FlushReceive();
    SendByte(kLevelTestByte);
    return ReceiveByteWait(kReplyTimeoutMs) == kLevelTestByte ? 1 : 0;
}

// ---- Breakpoints ----

LinkResult CTargetLink::SetBreakpoint(std::uint16_t address) {
    if (m_breakpoints.Count() >= CBreakpointTable::kMaxBreakpoints) {
        return link_code::kTooManyBreakpoints;
    }
    FlushReceive();
    SendByte(kCmdSetBreakpoint);
    SendByte(High(address));
    SendByte(Low(address));
    std::array<std::uint8_t, 3> saved{};
    for (auto& byte : saved) {
        const LinkResult r = ReceiveByteWait(kReplyTimeoutMs);
        if (r < 0) {
            return link_code::kNoAnswer;
        }
        byte = static_cast<std::uint8_t>(r);
    }
    return static_cast<LinkResult>(m_breakpoints.Append(address, saved));
}

LinkResult CTargetLink::RemoveBreakpoint(int index) {
    if (index < 0 || index >= m_breakpoints.Count()) {
        return link_code::kNoAnswer;
    }
    const BreakpointSlot slot = m_breakpoints.Slot(index);
    const std::uint16_t address = m_breakpoints.Address(index);
    FlushReceive();
    SendByte(kCmdRemoveBreakpoint);
    SendByte(High(address));
    SendByte(Low(address));
    for (const std::uint8_t byte : slot.m_saved) {
        SendByte(byte);
    }
    if (ExpectAck(kAckU) < 0) {
        return link_code::kNoAnswer;
    }
    m_breakpoints.RemoveAt(index);
    return 1;
}

LinkResult CTargetLink::RemoveAllBreakpoints() {
    const int count = m_breakpoints.Count();
    for (int i = 0; i < count; ++i) {
        const LinkResult r = RemoveBreakpoint(0);
        if (r < 0) {
            return r;
        }
    }
    return 1;
}

void CTargetLink::ForgetBreakpoints() {
    m_breakpoints.Clear();
}

int CTargetLink::GetBreakpointCount() const {
    return m_breakpoints.Count();
}

std::uint16_t CTargetLink::GetBreakpointAddress(int index) const {
    return m_breakpoints.Address(index);
}

// ---- Registers, SFRs, memory ----

LinkResult CTargetLink::ReadRegisters(TargetRegisters& registers) {
    FlushReceive();
    SendByte(kCmdReadRegisters);
    LinkResult r = 0;
    const auto next = [&]() {
        r = ReceiveByteWait(kReplyTimeoutMs);
        return r >= 0;
    };
    if (!next()) {
        return link_code::kNoAnswer;
    }
    registers.m_a = static_cast<std::uint8_t>(r);
    if (!next()) {
        return link_code::kNoAnswer;
    }
    registers.m_b = static_cast<std::uint8_t>(r);
    if (!next()) {
        return link_code::kNoAnswer;
    }
    registers.m_sp = static_cast<std::uint8_t>(r);
    if (!next()) {
        return link_code::kNoAnswer;
    }
    const LinkResult dph = r;
    if (!next()) {
        return link_code::kNoAnswer;
    }
    registers.m_dptr = static_cast<std::uint16_t>(dph * 256 + r);
    if (!next()) {
        return link_code::kNoAnswer;
    }
    registers.m_psw = static_cast<std::uint8_t>(r);
    for (auto& reg : registers.m_r) {
        if (!next()) {
            return link_code::kNoAnswer;
        }
        reg = static_cast<std::uint8_t>(r);
    }
    return 1;
}

LinkResult CTargetLink::WriteRegisters(const TargetRegisters& registers) {
    FlushReceive();
    SendByte(kCmdWriteRegisters);
    SendByte(registers.m_a);
    SendByte(registers.m_b);
    SendByte(registers.m_sp);
    SendByte(High(registers.m_dptr));
    SendByte(Low(registers.m_dptr));
    SendByte(registers.m_psw);
    for (const std::uint8_t reg : registers.m_r) {
        SendByte(reg);
    }
    return ExpectAck(kAckU);
}

LinkResult CTargetLink::ReadSfrBlock(SfrBlock& block) {
    FlushReceive();
    const LinkResult probe = Probe();
    if (probe < 0) {
        return probe;
    }
    // 128 reply bytes take half a second at 2400 Bd, a whole one at 1200 Bd.
    BusyScope busy(*this, true);
    SendByte(kCmdReadSfrBlock);
    for (auto& byte : block) {
        const LinkResult r = ReceiveByteWait(kReplyTimeoutMs);
        if (r < 0) {
            break;
        }
        byte = static_cast<std::uint8_t>(r);
    }
    return ExpectAck(kAckU);
}

LinkResult CTargetLink::WriteSfr(std::uint8_t address, std::uint8_t value) {
    FlushReceive();
    SendByte(kCmdWriteSfr);
    SendByte(address);
    SendByte(value);
    return ExpectAck(kAckU);
}

LinkResult CTargetLink::ReadMemory(MemorySpace space, std::uint16_t address, std::uint8_t& value) {
    switch (space) {
    case MemorySpace::InternalData:
        FlushReceive();
        SendByte(kCmdReadInternal);
        SendByte(Low(address));
        break;
    case MemorySpace::ExternalData:
    case MemorySpace::Program:
        FlushReceive();
        // From 0x8000 up external data and code are the same RAM; the monitor reads it as code.
        SendByte(space == MemorySpace::ExternalData && address < 0x8000 ? kCmdReadExternal
                                                                        : kCmdReadCode);
        SendByte(High(address));
        SendByte(Low(address));
        break;
    default:
        return link_code::kNoAnswer;
    }
    const LinkResult r = ReceiveByteWait(kReplyTimeoutMs);
    if (r < 0) {
        return link_code::kNoAnswer;
    }
    value = static_cast<std::uint8_t>(r);
    // Under a planted breakpoint the board holds the monitor's patch; the user's program is
    // what the table saved.
    if (IsCodeRam(space, address)) {
        m_breakpoints.SavedByte(address, value);
    }
    return 1;
}

LinkResult CTargetLink::WriteMemory(MemorySpace space, std::uint16_t address, std::uint8_t value) {
    switch (space) {
    case MemorySpace::InternalData:
        FlushReceive();
        SendByte(kCmdWriteInternal);
        SendByte(Low(address));
        SendByte(value);
        break;
    case MemorySpace::ExternalData:
        // A byte under a patch belongs to the saved bytes: the patch stays planted and the
        // new byte reaches the board when the breakpoint is lifted.
        if (IsCodeRam(space, address) && m_breakpoints.SetSavedByte(address, value)) {
            return 1;
        }
        FlushReceive();
        SendByte(kCmdWriteExternal);
        SendByte(High(address));
        SendByte(Low(address));
        SendByte(value);
        break;
    default:
        return link_code::kNoAnswer;
    }
    return ExpectAck(kAckU);
}

// ---- Object files ----

LinkResult CTargetLink::DownloadFile(const std::string& path, DownloadProgressFactory* progress) {
    BusyScope busy(*this, true);
    m_programRuns = false;
    FlushReceive();
    DownloadProgress* window =
        progress != nullptr ? progress->CreateProgress(10, 10, 210, 150, "Download") : nullptr;
    const LinkResult result = TransferHexFile(window, *this, path);
    if (window != nullptr) {
        progress->DestroyProgress(window);
    }
    ForgetBreakpoints();
    return result;
}

LinkResult CTargetLink::CheckHexFile(const std::string& path, std::uint32_t& total) {
    std::FILE* file = HexRecordReader::OpenObjectFile(path);
    if (file == nullptr) {
        return 0;
    }
    std::uint32_t count = 0;
    const int ok = HexRecordReader(file).CountDataBytes(count);
    std::fclose(file);
    if (ok != 1) {
        return 0;
    }
    total = count;
    return 1;
}

std::uint32_t CTargetLink::RecordAckTimeoutMs(std::size_t bytesOnLine) const {
    const std::uint32_t inEffect = BaudOfIndex(m_baudIndex);
    const std::uint32_t baud = inEffect != 0 ? inEffect : BaudOfIndex(1);
    // Ten bit times per 8N1 frame, rounded up to whole milliseconds.
    const auto bits = static_cast<std::uint32_t>(bytesOnLine) * 10U * 1000U;
    return kRecordTimeoutMs + (bits + baud - 1) / baud;
}

} // namespace zandrel
