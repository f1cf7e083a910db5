#pragma once

#include "debug/cycle_counts.h"
#include "debug/debug_target.h"
#include "sim/sim_options.h"
#include "sim/sim_stop.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zandrel {

/// The simulator behind the engine: every board operation answered by the machine in this
/// process as the monitor would answer it, reports through the simulator's descriptor, and
/// the simulator's own operations beside (step back, cycles, the program's UART).
/// The breakpoint table keeps the engine's bookkeeping; nothing is patched, so the saved bytes
/// are the program's and a breakpoint lifted writes them back as the monitor does.
/// The simulator itself stays out of this header: its emulator's names would meet the engine's.
class CSimulator;

class CSimTarget : public DebugTarget {
public:
    explicit CSimTarget(const SimOptions& options);
    ~CSimTarget() override;

    CSimulator& Simulator() { return *m_sim; }

    TargetCapabilities Capabilities() const override;

    LinkResult OpenPort(int port, int baudIndex) override;
    bool IsOpen() const override { return true; }
    LinkResult SendByte(int value) override;
    LinkResult ReceiveByte() override;
    int ReportFd() const override;
    void DisableRxNotify() override;
    /// No line can fail: the machine is in this process.
    bool LineFailed() const override { return false; }
    void SetBusyObserver(LinkBusyObserver*) override {}

    LinkResult Probe() override { return 1; }
    LinkResult TestRam(std::uint16_t& faultAddress) override;
    LinkResult QueryRamSize(std::uint16_t& size) override;
    LinkResult TestLevelConverter() override;

    LinkResult StartPlain(RxNotifyObserver* observer) override;
    LinkResult Restart(RxNotifyObserver* observer) override;
    LinkResult Stop(std::uint16_t& pc) override;
    bool StopMetBreakpoint() const override { return m_stopMetBreakpoint; }
    LinkResult Continue(RxNotifyObserver* observer, std::uint16_t pc) override;
    LinkResult SingleStep(std::uint16_t& pc) override;
    LinkResult ReadBreakReport(std::uint16_t& pc) override;
    bool IsProgramRunning() const override { return m_programRuns; }

    LinkResult SetBreakpoint(std::uint16_t address) override;
    LinkResult RemoveBreakpoint(int index) override;
    LinkResult RemoveAllBreakpoints() override;
    void ForgetBreakpoints() override;
    const CBreakpointTable& BreakpointTable() const override { return m_table; }

    LinkResult ReadRegisters(TargetRegisters& registers) override;
    LinkResult WriteRegisters(const TargetRegisters& registers) override;
    LinkResult ReadSfrBlock(SfrBlock& block) override;
    LinkResult WriteSfr(std::uint8_t address, std::uint8_t value) override;
    LinkResult ReadMemory(MemorySpace space, std::uint16_t address, std::uint8_t& value) override;
    LinkResult WriteMemory(MemorySpace space, std::uint16_t address, std::uint8_t value) override;

    LinkResult DownloadFile(const std::string& path, DownloadProgressFactory* progress) override;

    bool DropBreakpoint(int index) override;
    void ReplaceSavedBytes(int index, const std::array<std::uint8_t, 3>& saved) override;

    LinkResult StepBack(std::uint16_t& pc) override;
    LinkResult SaveMachine(const std::string& path) override;
    LinkResult LoadMachine(const std::string& path, std::uint16_t& pc) override;
    LinkResult ReadCycleCounts(CycleCounts& counts) override;
    LinkResult ResetStopwatch() override;
    LinkResult SendProgramInput(std::string_view bytes) override;
    /// What the program sent through its UART since the last call.
    std::string TakeProgramOutput() override;
    LinkResult SetDataWatches(std::span<const MemoryWatch> watches) override;
    std::vector<WatchHit> DataHits() const override;

    LinkResult ReverseContinue(std::uint16_t& pc) override;
    LinkResult StepBackLine(const std::function<long(std::uint16_t)>& lineOf,
                            std::uint16_t& pc) override;
    /// Bounds the runs from now on (see CSimulator::SetRunLimits).
    void SetRunLimits(std::uint64_t maxCycles, bool stopAtEnd);
    /// Plays the stimulus file text into the inputs from now on (the history starts anew
    /// there). Returns an empty text, or the German message with the file's line.
    std::string LoadStimuli(const std::string& text);
    /// What the stimuli could not do as written, taken once.
    std::vector<std::string> TakeStimulusWarnings();
    /// Why and where the last run, step or step back ended.
    SimStop LastStop() const;

private:
    LinkResult Run(RxNotifyObserver* observer, std::uint16_t pc, bool breakpoints);
    void Stopped();

    std::unique_ptr<CSimulator> m_sim;
    CBreakpointTable m_table{CBreakpointTable::kEveryAddress};
    RxNotifyObserver* m_observer = nullptr;
    bool m_programRuns = false;
    bool m_stopMetBreakpoint = false;
};

} // namespace zandrel
