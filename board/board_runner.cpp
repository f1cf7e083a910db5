#include "board_runner.h"

#include "emu/emulator.h"
#include "pty_bridge.h"

#include <chrono>
#include <poll.h>

namespace {

// Loop-back timing runs on a clock of microseconds.
constexpr double kLoopbackTicksPerSecond = 1e6;
// How far emulated time may lag behind the wall clock before it gives up catching up (a
// suspended process should not come back with a burst of seconds of emulation).
constexpr double kMaxLagSeconds = 0.25;
// Emulated cycles per round when running unthrottled.
constexpr double kUnthrottledSlice = 50000;

} // namespace

CBoardRunner::CBoardRunner(CEmulator* emulator, CPtyBridge& bridge, bool unthrottled)
    : m_emu(emulator), m_bridge(bridge), m_unthrottled(unthrottled),
      m_cyclesPerSecond(emulator ? emulator->cyclesPerSecond() : kLoopbackTicksPerSecond) {
    if (m_emu) {
        m_now = static_cast<double>(m_emu->cycles());
    }
}

int CBoardRunner::TakeInput() {
    std::uint8_t buffer[256];
    int n;
    while (m_pending.size() < 8192 && (n = m_bridge.Read(buffer, sizeof buffer)) > 0) {
        m_pending.insert(m_pending.end(), buffer, buffer + n);
    }
    // Read after the bytes, so it is at least as new as the settings they were sent with.
    const int baud = m_bridge.lineSpeed();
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
    while (!m_pending.empty() && m_emu->injectReceive(m_pending.front(), baud) == 0) {
        m_pending.pop_front();
    }
    return baud;
}

void CBoardRunner::DeliverOutput(int baud) {
    const double now = static_cast<double>(m_emu->cycles());
    UartTxByte tx;
    while (m_emu->takeTransmitted(tx)) {
        if (tx.mode == 0 || tx.bitCycles <= 0) { // mode 0 is a shift register, not a line
            continue;
        }
        const bool ninth = tx.mode >= 2;
        const double start = static_cast<double>(tx.endCycle) - tx.bitCycles * (ninth ? 11 : 10);
        m_toPc.send(tx.data, tx.bitCycles, start > 0 ? start : 0, ninth, tx.ninthBit);
        m_lastBoardBit = tx.bitCycles;
    }
    if (baud == 0) {
        m_toPc.clear();
        m_receiverFrom = now;
        return;
    }
    const double pcBit = m_cyclesPerSecond / baud;
    CSerialLine::Received frame;
    while (m_toPc.receive(m_receiverFrom, pcBit, 8, frame)) {
        // The PC's receiver may still be sampling into a frame the board has not finished.
        const bool settled =
            frame.doneTime <= m_toPc.lineEnd() || frame.doneTime + 11 * m_lastBoardBit <= now;
        if (frame.doneTime > now || !settled) {
            break;
        }
        m_receiverFrom = frame.doneTime;
        std::uint8_t byte = frame.data;
        if (frame.stopBit == 0) {
            // A framing error reaches a raw POSIX reader as a NUL unless IGNPAR drops it.
            if (m_bridge.ignoresFramingErrors()) {
                continue;
            }
            byte = 0;
        }
        m_bridge.Write(&byte, 1);
    }
    m_toPc.discardBefore(m_receiverFrom - 1);
}

void CBoardRunner::RunLoopback(double now) {
    while (!m_echo.empty() && (m_unthrottled || m_echo.front().first <= now)) {
        m_bridge.Write(&m_echo.front().second, 1);
        m_echo.pop_front();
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
    const double current = static_cast<double>(m_emu->cycles());
    if (targetCycles > current) {
        m_emu->run(static_cast<std::uint64_t>(targetCycles - current));
    }
    DeliverOutput(baud);
}

int CBoardRunner::Run(const volatile std::sig_atomic_t& stop) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point begin = Clock::now();
    double base = m_emu ? static_cast<double>(m_emu->cycles()) : 0;
    while (!stop) {
        const double elapsed = std::chrono::duration<double>(Clock::now() - begin).count();
        double target = base + elapsed * m_cyclesPerSecond;
        int waitMs = 1;
        if (m_emu) {
            const double current = static_cast<double>(m_emu->cycles());
            if (m_unthrottled) {
                target = current + kUnthrottledSlice;
            } else if (target - current > kMaxLagSeconds * m_cyclesPerSecond) {
                base += target - current - kMaxLagSeconds * m_cyclesPerSecond;
                target = current + kMaxLagSeconds * m_cyclesPerSecond;
            }
            Pump(target);
            // Flat out only while the CPU runs; a stopped CPU (reserved opcode) waits.
            if (m_unthrottled && static_cast<double>(m_emu->cycles()) > current) {
                waitMs = 0;
            }
        } else {
            Pump(target);
            if (m_unthrottled) {
                waitMs = m_echo.empty() ? 1 : 0;
            }
        }
        pollfd pfd{m_bridge.masterFd(), POLLIN, 0};
        poll(&pfd, 1, waitMs);
    }
    return 0;
}
