#pragma once

#include "debug/debug_target.h"
#include "mcs51/chip_type.h"

namespace zandrel {

class CTargetLink;

/// The board's resident monitor behind the serial link: each operation is the link's, byte
/// for byte, and reports come through the serial port's descriptor.
class CMonitorTarget : public DebugTarget {
public:
    /// Works on link, which must outlive the target.
    explicit CMonitorTarget(CTargetLink& link) : m_link(link) {}

    CTargetLink& Link() { return m_link; }

    /// The controller on the board: its internal RAM decides which SP the monitor can stack on
    /// (8031/8051 until set).
    void SetChip(ChipType chip) { m_chip = chip; }

    /// True when the monitor can work on a program with this SP: it borrows 8 bytes above it
    /// and never stacks below 07h, on bank 0, which it works in.
    static bool StackUsable(ChipType chip, std::uint8_t sp);

    TargetCapabilities Capabilities() const override;

    LinkResult OpenPort(int port, int baudIndex) override;
    bool IsOpen() const override;
    LinkResult SendByte(int value) override;
    LinkResult ReceiveByte() override;
    int ReportFd() const override;
    void DisableRxNotify() override;
    bool LineFailed() const override;
    void SetBusyObserver(LinkBusyObserver* observer) override;

    LinkResult Probe() override;
    LinkResult TestRam(std::uint16_t& faultAddress) override;
    LinkResult QueryRamSize(std::uint16_t& size) override;
    LinkResult TestLevelConverter() override;

    LinkResult StartPlain(RxNotifyObserver* observer) override;
    LinkResult Restart(RxNotifyObserver* observer) override;
    LinkResult Stop(std::uint16_t& pc) override;
    bool StopMetBreakpoint() const override;
    LinkResult Continue(RxNotifyObserver* observer, std::uint16_t pc) override;
    LinkResult SingleStep(std::uint16_t& pc) override;
    LinkResult ReadBreakReport(std::uint16_t& pc) override;
    std::string TakeProgramOutput() override;
    LinkResult StopAfterReport(std::uint16_t& pc) override;
    bool IsProgramRunning() const override;

    LinkResult SetBreakpoint(std::uint16_t address) override;
    LinkResult RemoveBreakpoint(int index) override;
    LinkResult RemoveAllBreakpoints() override;
    void ForgetBreakpoints() override;
    const CBreakpointTable& BreakpointTable() const override;

    LinkResult ReadRegisters(TargetRegisters& registers) override;
    LinkResult WriteRegisters(const TargetRegisters& registers) override;
    LinkResult ReadSfrBlock(SfrBlock& block) override;
    LinkResult WriteSfr(std::uint8_t address, std::uint8_t value) override;
    LinkResult ReadMemory(MemorySpace space, std::uint16_t address, std::uint8_t& value) override;
    LinkResult WriteMemory(MemorySpace space, std::uint16_t address, std::uint8_t value) override;

    LinkResult DownloadFile(const std::string& path, DownloadProgressFactory* progress) override;

    LinkResult ReadBoardCode(std::uint16_t address, std::uint8_t& value) override;
    LinkResult WriteBoardCode(std::uint16_t address, std::uint8_t value) override;
    bool DropBreakpoint(int index) override;
    void ReplaceSavedBytes(int index, const std::array<std::uint8_t, 3>& saved) override;

private:
    CTargetLink& m_link;
    ChipType m_chip = ChipType::k8051;
};

} // namespace zandrel
