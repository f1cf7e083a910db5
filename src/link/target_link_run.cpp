// Execution control: start, stop, continue, single steps and the breakpoint report.
#include "link/link_busy_scope.h"
#include "link/monitor_bytes.h"
#include "link/rx_notify_observer.h"
#include "link/serial_channel.h"
#include "link/target_link.h"
#include "link/tick_clock.h"

#include <algorithm>

namespace zandrel {

using namespace monitor_bytes;
using link_code::kNoAnswer;

LinkResult CTargetLink::StartPlain(RxNotifyObserver* observer) {
    EnableRxNotify(observer);
    FlushReceive();
    SendByte(kCmdStartPlain);
    m_programRuns = true;
    return ExpectAck(kAckU);
}

LinkResult CTargetLink::Restart(RxNotifyObserver* observer) {
    EnableRxNotify(observer);
    FlushReceive();
    SendByte(kCmdRestart);
    // Once the byte is out the program may run, even if its "U" gets lost.
    m_programRuns = true;
    return ExpectAck(kAckU);
}

LinkResult CTargetLink::Stop(std::uint16_t& pc) {
    DisableRxNotify();
    const bool reportMayCome = m_programRuns;
    m_programRuns = false;
    m_stopMetBreakpoint = false;
    if (reportMayCome) {
        KeepWaitingOutput();
    }
    FlushReceive();
    SendByte(kCmdStop);
    std::uint16_t answer = 0;
    if (ReceiveAddress(answer) < 0) {
        return kNoAnswer;
    }
    if (!reportMayCome) {
        pc = answer;
        return 1;
    }
    return TakeStopAnswer(answer, pc);
}

LinkResult CTargetLink::StopAfterReport(std::uint16_t& pc) {
    // The report may have been the program's own three bytes: then it still runs, and what it
    // sends until the answer is its output.
    m_programRuns = true;
    return Stop(pc);
}

LinkResult CTargetLink::TakeStopAnswer(std::uint16_t firstTwo, std::uint16_t& pc) {
    // The PC is always the last two bytes. Before them may come a report the program sent
    // on reaching a breakpoint just before the 8Dh got there (0BBh, breakpoint + 3; the
    // monitor, stopped by then, answers with the breakpoint address), cut at its front by
    // the flush; before a whole report, or without one, what the program sent until the
    // monitor stopped it.
    std::array<int, kStopAnswerMax> got{};
    std::size_t n = 0;
    got[n++] = High(firstTwo);
    got[n++] = Low(firstTwo);
    while (n < got.size()) {
        const LinkResult r = ReceiveByteWait(kReplyTimeoutMs);
        if (r < 0) {
            break;
        }
        got[n++] = r;
    }
    if (n == got.size()) {
        return kNoAnswer; // more than output, a report and a PC: noise
    }
    const std::size_t before = n - 2;
    const auto answer = static_cast<std::uint16_t>(got[before] * 256 + got[before + 1]);
    const auto reportAddress = static_cast<std::uint16_t>(answer + 3);
    const std::array<int, 3> report = {kBreakReport, High(reportAddress), Low(reportAddress)};
    std::size_t reported = std::min<std::size_t>(before, report.size());
    while (reported > 0 && !std::equal(got.begin() + static_cast<std::ptrdiff_t>(before - reported),
                                       got.begin() + static_cast<std::ptrdiff_t>(before),
                                       report.end() - static_cast<std::ptrdiff_t>(reported))) {
        --reported;
    }
    if (reported < report.size() && reported != before) {
        reported = 0; // a cut report stands first: the flush took what came before it
    }
    const std::size_t output = before - reported;
    // A 0BBh outside the report leaves a cut answer and output alike: no PC to trust.
    if (std::find(got.begin(), got.begin() + static_cast<std::ptrdiff_t>(output), kBreakReport) !=
        got.begin() + static_cast<std::ptrdiff_t>(output)) {
        return kNoAnswer;
    }
    for (std::size_t i = 0; i < output; ++i) {
        KeepOutputByte(static_cast<std::uint8_t>(got[i]));
    }
    m_stopMetBreakpoint = reported > 0;
    pc = answer;
    return 1;
}

LinkResult CTargetLink::Continue(RxNotifyObserver* observer, std::uint16_t pc) {
    EnableRxNotify(observer);
    FlushReceive();
    std::uint16_t newPc = pc;
    bool lifted = false;
    const LinkResult r = StepOverBreakpoint(pc, StepOverMode::LeaveWindow, newPc, lifted);
    if (r < 0) {
        return r;
    }
    SendByte(kCmdContinue);
    SendByte(Low(newPc));
    SendByte(High(newPc));
    m_programRuns = true;
    return ExpectAck(kAckU);
}

LinkResult CTargetLink::SingleStep(std::uint16_t& pc) {
    FlushReceive();
    std::uint16_t newPc = pc;
    bool lifted = false;
    const LinkResult r = StepOverBreakpoint(pc, StepOverMode::OneStep, newPc, lifted);
    if (r != 1) {
        return r;
    }
    if (lifted) {
        pc = newPc;
        return 1;
    }
    return StepOnce(pc);
}

LinkResult CTargetLink::StepOnce(std::uint16_t& pc) {
    SendByte(kCmdStep);
    SendByte(Low(pc));
    SendByte(High(pc));
    return ReceiveAddress(pc);
}

LinkResult CTargetLink::ReadBreakReport(std::uint16_t& pc) {
    if (m_open == 0) {
        return 0;
    }
    std::uint8_t first = 0;
    const int got = m_channel->ReadByte(first);
    if (got < 0) {
        // A line that reports errors (its far end is gone) would keep the watcher firing
        // for ever; nothing more can arrive on it.
        DisableRxNotify();
        m_reportLineFailed = true;
        return 0;
    }
    // Only a running program reports; while it is stopped, or before anything was started,
    // the bytes are dropped, one per notification, and the PC stays.
    if (got == 0 || !m_programRuns) {
        return 0;
    }
    if (first != kBreakReport) {
        KeepOutputByte(first);
        return 0;
    }
    std::uint16_t returnAddress = 0;
    if (ReceiveAddress(returnAddress) < 0) {
        return 0;
    }
    // The monitor reports the return address of its 3-byte patch.
    pc = static_cast<std::uint16_t>(returnAddress - 3);
    m_programRuns = false;
    return 1;
}

void CTargetLink::KeepOutputByte(std::uint8_t byte) {
    // The program's own output on the line it shares with the monitor; kept for whoever
    // shows it, the oldest dropped where nobody takes it.
    constexpr std::size_t kMaxProgramOutput = 1 << 16;
    if (m_programOutput.size() >= kMaxProgramOutput) {
        m_programOutput.erase(0, kMaxProgramOutput / 2);
    }
    m_programOutput.push_back(static_cast<char>(byte));
}

void CTargetLink::KeepWaitingOutput() {
    // Only what has arrived already, up to a report: the report and what follows it go with
    // the flush, as before, and TakeStopAnswer expects them cut. Bounded, since a line that
    // never runs dry must not hold the Stop back.
    constexpr int kMaxWaiting = 4096;
    std::uint8_t byte = 0;
    for (int n = 0; n < kMaxWaiting && m_channel->ReadByte(byte) == 1 && byte != kBreakReport;
         ++n) {
        KeepOutputByte(byte);
    }
}

std::string CTargetLink::TakeProgramOutput() {
    std::string taken;
    taken.swap(m_programOutput);
    return taken;
}

LinkResult CTargetLink::StepOverBreakpoint(std::uint16_t pc, StepOverMode mode,
                                           std::uint16_t& newPc, bool& lifted) {
    newPc = pc;
    lifted = false;
    FlushReceive();
    int found = -1;
    const int count = m_breakpoints.Count();
    for (int i = 0; i < count; ++i) {
        if (InWindow(m_breakpoints.Address(i), pc)) {
            found = i;
        }
    }
    if (found < 0) {
        return 1;
    }
    const std::uint16_t address = m_breakpoints.Address(found);
    const std::array<std::uint8_t, 3> saved = m_breakpoints.Slot(found).m_saved;
    const LinkResult removed = RemoveBreakpoint(found);
    if (removed < 0) {
        return removed;
    }
    std::uint16_t current = pc;
    bool timedOut = false;
    if (mode == StepOverMode::OneStep) {
        if (StepOnce(current) < 0) {
            return link_code::kNoAnswer;
        }
    } else {
        BusyScope busy(*this, true);
        const std::uint32_t t0 = m_clock->NowMs();
        do {
            if (StepOnce(current) < 0) {
                return link_code::kNoAnswer;
            }
            if (static_cast<std::uint32_t>(m_clock->NowMs() - t0) > m_stepOutTimeout) {
                timedOut = true;
            }
        } while (InWindow(address, current) && !timedOut);
    }
    // A planting whose answer was lost has patched the board or done nothing; either way the
    // bytes saved before are the program's, and lifting with them later is right. Where the
    // command itself was lost on its way and the board still holds the program's bytes, it is
    // planted once more, so the breakpoint does not silently stop breaking.
    if (SetBreakpoint(address) < 0) {
        if (!HoldsProgramBytes(address, saved) || SetBreakpoint(address) < 0) {
            m_breakpoints.Append(address, saved);
        }
    }
    lifted = true;
    newPc = current;
    return timedOut ? -10 : 1;
}

bool CTargetLink::HoldsProgramBytes(std::uint16_t address,
                                    const std::array<std::uint8_t, 3>& saved) {
    // The patch begins with an LCALL: a first byte that is none tells at once. A program's own
    // LCALL there needs all three bytes, its target is not the monitor's.
    const std::size_t count = saved[0] == kOpLcall ? saved.size() : 1;
    for (std::size_t i = 0; i < count; ++i) {
        std::uint8_t byte = 0;
        if (ReadBoardCode(static_cast<std::uint16_t>(address + i), byte) <= 0 || byte != saved[i]) {
            return false;
        }
    }
    return true;
}

} // namespace zandrel
