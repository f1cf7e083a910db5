/*
 * Carries out the debugger's operations on a board by handing them to the serial link, whose
 * results go back to the caller unchanged. The running state, the breakpoint table and the
 * program's output are kept by the link; the one thing held here besides it is the chip type. Two
 * operations do more than forward: writing the registers and writing an SFR first test a new stack
 * pointer against that chip's internal RAM and refuse it before the link is called. SetChip
 * therefore has to come before those writes when the board does not carry the default 8051.
 */
#include "debug/monitor_target.h"

#include "debug/debug_result.h"
#include "link/target_link.h"

namespace zandrel {

TargetCapabilities CMonitorTarget::Capabilities() const {
    // Only the serial line is claimed here; the other capabilities keep the defaults of
    // TargetCapabilities.
    TargetCapabilities c;
    c.m_serialLine = true;
    return c;
}

LinkResult CMonitorTarget::OpenPort(int port, int baudIndex) {
    return m_link.OpenPort(port, baudIndex);
}

bool CMonitorTarget::IsOpen() const {
    return m_link.IsOpen();
}

LinkResult CMonitorTarget::SendByte(int value) {
    return m_link.SendByte(value);
}

LinkResult CMonitorTarget::ReceiveByte() {
    return m_link.ReceiveByte();
}

int CMonitorTarget::ReportFd() const {
    return m_link.GetFd();
}

void CMonitorTarget::DisableRxNotify() {
    m_link.DisableRxNotify();
}

bool CMonitorTarget::LineFailed() const {
    return m_link.ReportLineFailed();
}

void CMonitorTarget::SetBusyObserver(LinkBusyObserver* observer) {
    m_link.SetBusyObserver(observer);
}

LinkResult CMonitorTarget::Probe() {
    return m_link.Probe();
}

LinkResult CMonitorTarget::TestRam(std::uint16_t& faultAddress) {
    return m_link.TestRam(faultAddress);
}

LinkResult CMonitorTarget::QueryRamSize(std::uint16_t& size) {
    return m_link.QueryRamSize(size);
}

LinkResult CMonitorTarget::TestLevelConverter() {
    return m_link.TestLevelConverter();
}

LinkResult CMonitorTarget::StartPlain(RxNotifyObserver* observer) {
    return m_link.StartPlain(observer);
}

LinkResult CMonitorTarget::Restart(RxNotifyObserver* observer) {
    return m_link.Restart(observer);
}

LinkResult CMonitorTarget::Stop(std::uint16_t& pc) {
    return m_link.Stop(pc);
}

bool CMonitorTarget::StopMetBreakpoint() const {
    return m_link.StopMetBreakpoint();
}

LinkResult CMonitorTarget::Continue(RxNotifyObserver* observer, std::uint16_t pc) {
    return m_link.Continue(observer, pc);
}

LinkResult CMonitorTarget::SingleStep(std::uint16_t& pc) {
    return m_link.SingleStep(pc);
}

LinkResult CMonitorTarget::ReadBreakReport(std::uint16_t& pc) {
    return m_link.ReadBreakReport(pc);
}

std::string CMonitorTarget::TakeProgramOutput() {
    return m_link.TakeProgramOutput();
}

LinkResult CMonitorTarget::StopAfterReport(std::uint16_t& pc) {
    return m_link.StopAfterReport(pc);
}

bool CMonitorTarget::IsProgramRunning() const {
    return m_link.IsProgramRunning();
}

LinkResult CMonitorTarget::SetBreakpoint(std::uint16_t address) {
    return m_link.SetBreakpoint(address);
}

LinkResult CMonitorTarget::RemoveBreakpoint(int index) {
    return m_link.RemoveBreakpoint(index);
}

LinkResult CMonitorTarget::RemoveAllBreakpoints() {
    return m_link.RemoveAllBreakpoints();
}

void CMonitorTarget::ForgetBreakpoints() {
    m_link.ForgetBreakpoints();
}

const CBreakpointTable& CMonitorTarget::BreakpointTable() const {
    return m_link.GetBreakpointTable();
}

LinkResult CMonitorTarget::ReadRegisters(TargetRegisters& registers) {
    return m_link.ReadRegisters(registers);
}

// The 8051 raises SP before it stores a byte, so 8 borrowed bytes fill sp + 1 to sp + 8, and sp +
// 8 may be at most the last internal RAM address. With 128 bytes of RAM top is 7Fh and SP may be
// 07h to 77h; from 77h the last borrowed byte lands on 7Fh. With 256 bytes the upper limit is F7h.
// The sums are done in int, so they do not wrap at 8 bits.
bool CMonitorTarget::StackUsable(ChipType chip, std::uint8_t sp) {
    constexpr int kLowest = 0x07;
    constexpr int kBorrowed = 8; // the entry's return address, four saved registers, one call
    const int top = Describe(chip).m_internalRam - 1;
    return sp >= kLowest && sp <= top - kBorrowed;
}

LinkResult CMonitorTarget::WriteRegisters(const TargetRegisters& registers) {
    // The test comes before the link is called, so a refused SP leaves the other registers of the
    // set unwritten too.
    if (!StackUsable(m_chip, registers.m_sp)) {
        return debug_code::kUnusableStack;
    }
    return m_link.WriteRegisters(registers);
}

LinkResult CMonitorTarget::ReadSfrBlock(SfrBlock& block) {
    return m_link.ReadSfrBlock(block);
}

LinkResult CMonitorTarget::WriteSfr(std::uint8_t address, std::uint8_t value) {
    // SP is also an SFR, at 81h, so a single SFR write could move the stack just as WriteRegisters
    // does. It has to pass the same test; values for other addresses go to the link untested.
    constexpr std::uint8_t kSp = 0x81;
    if (address == kSp && !StackUsable(m_chip, value)) {
        return debug_code::kUnusableStack;
    }
    return m_link.WriteSfr(address, value);
}

LinkResult CMonitorTarget::ReadMemory(MemorySpace space, std::uint16_t address,
                                      std::uint8_t& value) {
    return m_link.ReadMemory(space, address, value);
}

LinkResult CMonitorTarget::WriteMemory(MemorySpace space, std::uint16_t address,
                                       std::uint8_t value) {
    return m_link.WriteMemory(space, address, value);
}

LinkResult CMonitorTarget::DownloadFile(const std::string& path,
                                        DownloadProgressFactory* progress) {
    return m_link.DownloadFile(path, progress);
}

LinkResult CMonitorTarget::ReadBoardCode(std::uint16_t address, std::uint8_t& value) {
    return m_link.ReadBoardCode(address, value);
}

LinkResult CMonitorTarget::WriteBoardCode(std::uint16_t address, std::uint8_t value) {
    return m_link.WriteBoardCode(address, value);
}

bool CMonitorTarget::DropBreakpoint(int index) {
    return m_link.DropBreakpoint(index);
}

void CMonitorTarget::ReplaceSavedBytes(int index, const std::array<std::uint8_t, 3>& saved) {
    m_link.ReplaceSavedBytes(index, saved);
}

} // namespace zandrel
