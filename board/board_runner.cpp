#include "board_runner.h"

#include "console_input.h"
#include "emu/emulator.h"
#include "emu/stimulus_player.h"
#include "pty_bridge.h"
#include "stimulus_run.h"
#include "tracer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <poll.h>

namespace zandrel {

namespace {

// Loop-back timing runs on a clock of microseconds.
constexpr double kLoopbackTicksPerSecond = 1e6;
// How far emulated time may lag behind the wall clock before it gives up catching up (a
// suspended process should not come back with a burst of seconds of emulation).
constexpr double kMaxLagSeconds = 0.25;
// Emulated cycles per round when running unthrottled.
constexpr double kUnthrottledSlice = 50000;
// The longest sleep while nothing moves on the line: a program that starts to transmit on its
// own is heard this late at worst (its bytes keep their emulated times).
constexpr double kIdleSeconds = 0.05;
// Unthrottled, a CPU that only waits gets its next slice this much later, unless the PC sends.
constexpr double kUnthrottledWaitSeconds = 0.001;
// Where the monitor's EPROM ends and the program's code begins.
constexpr std::uint16_t kUserCodeStart = 0x8000;
// Machine cycles the program runs between two looks for a waiting loop.
constexpr std::uint64_t kRunStretch = 1000;
// Bytes from the PC held back while the UART's line model is full.
constexpr std::size_t kMaxPending = 8192;

} // namespace

CBoardRunner::CBoardRunner(CEmulator* emulator, CPtyBridge& bridge, bool unthrottled,
                           bool fixedWake)
    : m_emu(emulator), m_bridge(bridge), m_unthrottled(unthrottled), m_fixedWake(fixedWake),
      m_cyclesPerSecond(emulator ? emulator->CyclesPerSecond() : kLoopbackTicksPerSecond) {
    if (m_emu) {
        m_now = static_cast<double>(m_emu->Cycles());
    }
}

int CBoardRunner::TakeInput() {
    std::uint8_t buffer[256];
    int n;
    while (m_pending.size() < kMaxPending && (n = m_bridge.Read(buffer, sizeof buffer)) > 0) {
        m_pending.insert(m_pending.end(), buffer, buffer + n);
    }
    // Read after the bytes, so it is at least as new as the settings they were sent with.
    const int baud = m_bridge.LineSpeed();
    if (baud == 0) { // hung up: nothing goes out on the line
        m_pending.clear();
        return baud;
    }
    if (!m_emu) {
        while (!m_pending.empty()) {
            double start = m_loopbackLineFree > m_now ? m_loopbackLineFree : m_now;
            m_loopbackLineFree = start + 10.0 * kLoopbackTicksPerSecond / baud;
            m_echo.emplace_back(m_loopbackLineFree, m_pending.front());
            m_pending.pop_front();
        }
        return baud;
    }
    while (!m_pending.empty() && m_emu->InjectReceive(m_pending.front(), baud) == 0) {
        m_pending.pop_front();
        m_lastActivity = std::max(m_lastActivity, m_emu->ReceiveLineEnd());
    }
    m_lastPcBaud = baud;
    return baud;
}

void CBoardRunner::DeliverOutput(int baud) {
    const double now = static_cast<double>(m_emu->Cycles());
    UartTxByte tx;
    while (m_emu->TakeTransmitted(tx)) {
        if (tx.mode == 0 || tx.bitCycles <= 0) { // mode 0 is a shift register, not a line
            continue;
        }
        const bool ninth = tx.mode >= 2;
        const double start = static_cast<double>(tx.endCycle) - tx.bitCycles * (ninth ? 11 : 10);
        m_toPc.Send(tx.data, tx.bitCycles, start > 0 ? start : 0, ninth, tx.ninthBit);
        m_lastBoardBit = tx.bitCycles;
    }
    if (baud == 0) {
        m_toPc.Clear();
        m_receiverFrom = now;
        return;
    }
    const double pcBit = m_cyclesPerSecond / baud;
    CSerialLine::Received frame;
    while (m_toPc.Receive(m_receiverFrom, pcBit, 8, frame)) {
        // The PC's receiver may still be sampling into a frame the board has not finished.
        const bool settled =
            frame.doneTime <= m_toPc.LineEnd() || frame.doneTime + 11 * m_lastBoardBit <= now;
        if (frame.doneTime > now || !settled) {
            break;
        }
        m_receiverFrom = frame.doneTime;
        std::uint8_t byte = frame.data;
        if (frame.stopBit == 0) {
            // A framing error reaches a raw POSIX reader as a NUL unless IGNPAR drops it.
            if (m_bridge.IgnoresFramingErrors()) {
                continue;
            }
            byte = 0;
        }
        m_bridge.Write(&byte, 1);
        m_lastActivity = std::max(m_lastActivity, frame.doneTime);
    }
    m_toPc.DiscardBefore(m_receiverFrom - 1);
}

void CBoardRunner::RunLoopback(double now) {
    while (!m_echo.empty() && (m_unthrottled || m_echo.front().first <= now)) {
        m_bridge.Write(&m_echo.front().second, 1);
        m_echo.pop_front();
    }
}

void CBoardRunner::RunTo(double targetCycles) {
    const double current = static_cast<double>(m_emu->Cycles());
    if (!(targetCycles > current)) {
        return;
    }
    const auto end =
        static_cast<std::uint64_t>(current) + static_cast<std::uint64_t>(targetCycles - current);
    if (m_stimuli == nullptr) {
        RunStretch(end);
        return;
    }
    while (m_emu->Cycles() < end) {
        ApplyStimuli(*m_emu, *m_stimuli, stderr);
        const std::uint64_t before = m_emu->Cycles();
        RunStretch(std::min(end, m_stimuli->NextEventCycle()));
        if (m_emu->Cycles() == before) {
            break; // stopped at A5h
        }
    }
    ApplyStimuli(*m_emu, *m_stimuli, stderr);
}

void CBoardRunner::RunStretch(std::uint64_t end) {
    if (m_emu->Cycles() >= end) {
        return;
    }
    if (m_tracer != nullptr && m_tracer->active()) {
        m_executed += CTracer::Run(*m_emu, m_tracer, end - m_emu->Cycles()).cycles;
        return;
    }
    if (m_fixedWake) {
        m_executed += m_emu->Run(end - m_emu->Cycles()).cycles;
        return;
    }
    // A waiting loop is skipped whole; between the skips the program runs in short stretches,
    // so a loop it enters again after an event is found soon.
    while (m_emu->Cycles() < end) {
        m_emu->SkipIdleLoop(end);
        const std::uint64_t now = m_emu->Cycles();
        if (now >= end) {
            break;
        }
        const RunResult result = m_emu->Run(std::min<std::uint64_t>(end - now, kRunStretch));
        m_executed += result.cycles;
        if (result.reason == StopReason::kReservedOpcode) {
            break;
        }
    }
}

void CBoardRunner::Pump(double targetCycles) {
    if (!m_emu) {
        m_now = targetCycles;
        TakeInput();
        RunLoopback(targetCycles);
        return;
    }
    const int baud = TakeInput();
    RunTo(targetCycles);
    DeliverOutput(baud);
}

void CBoardRunner::Reset() {
    if (m_emu) {
        m_emu->Reset();
    }
}

void CBoardRunner::PowerCycle() {
    if (!m_emu) {
        return;
    }
    // Cleared rather than random, so that a test knows what the board holds afterwards.
    for (std::uint32_t a = 0; a < 0x10000; ++a) {
        m_emu->SetXdata(static_cast<std::uint16_t>(a), 0);
    }
    for (int a = 0; a < m_emu->IramSize(); ++a) {
        m_emu->SetIram(static_cast<std::uint8_t>(a), 0);
    }
    m_emu->Reset();
}

double CBoardRunner::WakeCycle() const {
    if (!m_emu) {
        return m_echo.empty() ? m_now + kIdleSeconds * m_cyclesPerSecond : m_echo.front().first;
    }
    const double now = static_cast<double>(m_emu->Cycles());
    double wake = now + kIdleSeconds * m_cyclesPerSecond;
    const std::uint64_t tx = m_emu->NextTransmittedEnd();
    if (tx != CUart::kNever) {
        wake = std::min(wake, static_cast<double>(tx));
    }
    if (m_stimuli != nullptr && !m_stimuli->Finished()) {
        wake = std::min(wake, static_cast<double>(m_stimuli->NextEventCycle()));
    }
    if (m_lastPcBaud > 0) {
        // A frame the PC's receiver has found but not yet handed on.
        CSerialLine::Received frame;
        if (m_toPc.Receive(m_receiverFrom, m_cyclesPerSecond / m_lastPcBaud, 8, frame)) {
            const bool settled = frame.doneTime <= m_toPc.LineEnd();
            wake = std::min(wake, settled ? frame.doneTime : frame.doneTime + 11 * m_lastBoardBit);
        }
    }
    // A frame the program starts from now on ends a frame time later at the earliest, so looking
    // once a frame time misses none; after a quiet spell the look-outs thin out.
    const double baud = m_emu->UartBaudRate();
    const double frameCycles =
        10 * (baud > 0 ? m_cyclesPerSecond / baud : m_cyclesPerSecond / 1000);
    double step = frameCycles;
    if (m_pending.empty() && now > m_lastActivity) {
        step = std::max(step, (now - m_lastActivity) / 4);
    }
    wake = std::min(wake, now + step);
    return std::max(wake, now + 1);
}

void CBoardRunner::Wait(double wakeCycles, double base, std::chrono::steady_clock::time_point begin,
                        CConsoleInput* console, volatile std::sig_atomic_t& reset) {
    using Clock = std::chrono::steady_clock;
    double seconds = 0;
    if (wakeCycles > 0) {
        const double at = (wakeCycles - base) / m_cyclesPerSecond;
        seconds = at - std::chrono::duration<double>(Clock::now() - begin).count();
        seconds = std::clamp(seconds, 0.0, 1.0);
    }
    pollfd fds[2] = {
        {m_bridge.MasterFd(), static_cast<short>(m_pending.size() < kMaxPending ? POLLIN : 0), 0},
        {console ? console->fd() : -1, POLLIN, 0}};
    const double whole = std::floor(seconds);
    timespec timeout{static_cast<time_t>(whole), static_cast<long>((seconds - whole) * 1e9)};
    if (ppoll(fds, 2, &timeout, nullptr) > 0 && (fds[1].revents & (POLLIN | POLLHUP | POLLERR))) {
        for (const std::string& line : console->ReadLines()) {
            if (CConsoleInput::IsReset(line)) {
                reset = 1;
            } else if (CConsoleInput::IsPowerCycle(line)) {
                reset = kPowerCycle;
            } else if (!line.empty()) {
                std::printf("„%s“ kenne ich nicht; r und Enter drückt die Reset-Taste, p und "
                            "Enter schaltet aus und ein\n",
                            line.c_str());
                std::fflush(stdout);
            }
        }
    }
}

int CBoardRunner::Run(const volatile std::sig_atomic_t& stop, volatile std::sig_atomic_t& reset,
                      CConsoleInput* console) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point begin = Clock::now();
    double base = m_emu ? static_cast<double>(m_emu->Cycles()) : 0;
    while (!stop) {
        if (reset) {
            const bool power = reset == kPowerCycle;
            reset = 0;
            if (m_emu) { // the loop-back plug has no controller to reset
                if (power) {
                    PowerCycle();
                    std::printf("Aus- und eingeschaltet: der Speicher ist leer, der Monitor "
                                "startet neu\n");
                } else {
                    Reset();
                    std::printf("Reset-Taste gedrückt: der Monitor startet neu\n");
                }
                std::fflush(stdout);
            }
        }
        const double elapsed = std::chrono::duration<double>(Clock::now() - begin).count();
        double target = base + elapsed * m_cyclesPerSecond;
        const double lastElapsed = m_lastElapsed;
        m_lastElapsed = elapsed;
        bool flatOut = false;
        if (m_emu) {
            const double current = static_cast<double>(m_emu->Cycles());
            const bool lineIdle =
                m_pending.empty() && m_emu->ReceiveLineEnd() <= static_cast<double>(current);
            if (m_unthrottled && m_emu->Pc() < kUserCodeStart && lineIdle) {
                // The monitor waits for the PC's next byte in the PC's time even unthrottled:
                // it drops a command whose next byte does not come in time, and the PC sends
                // in real time. Bytes on their way still come at the emulated line rate.
                const double real = (elapsed - lastElapsed) * m_cyclesPerSecond;
                target = current + std::clamp(real, 1.0, kUnthrottledSlice);
            } else if (m_unthrottled) {
                target = current + kUnthrottledSlice;
            } else if (target - current > kMaxLagSeconds * m_cyclesPerSecond) {
                base += target - current - kMaxLagSeconds * m_cyclesPerSecond;
                target = current + kMaxLagSeconds * m_cyclesPerSecond;
            }
            // Up to now first: the PC's bytes, read next, arrived just now.
            if (!m_unthrottled && !m_fixedWake) {
                RunTo(target);
            }
            const std::uint64_t executed = m_executed;
            Pump(target);
            // Flat out only while instructions run; a stopped CPU (reserved opcode) or one that
            // only waits in a loop or in idle waits for the PC.
            flatOut = m_unthrottled && m_executed > executed;
        } else {
            Pump(target);
            flatOut = m_unthrottled && !m_echo.empty();
        }
        if (m_fixedWake) {
            pollfd pfd{m_bridge.MasterFd(), POLLIN, 0};
            poll(&pfd, 1, flatOut ? 0 : 1);
            continue;
        }
        double wake = 0;
        if (!flatOut) {
            wake = WakeCycle();
            if (m_unthrottled) { // emulated time keeps no pace: look again in a millisecond
                wake = base + (elapsed + kUnthrottledWaitSeconds) * m_cyclesPerSecond;
            }
        }
        Wait(wake, base, begin, console, reset);
    }
    return 0;
}

} // namespace zandrel
