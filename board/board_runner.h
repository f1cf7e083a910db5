#pragma once

#include "emu/serial_line.h"

#include <chrono>
#include <csignal>
#include <cstdint>
#include <deque>
#include <utility>

namespace zandrel {

class CConsoleInput;
class CEmulator;
class CPtyBridge;
class CStimulusPlayer;
class CTracer;

/// Runs the board against the pseudo-terminal: paces the emulator to the crystal (or lets it
/// run flat out), hands the PC's bytes to the UART as frames at the PC's line speed, and hands
/// the UART's frames to the PC as a receiver at the PC's line speed reads them, so a baud-rate
/// mismatch garbles both directions. Without an emulator it is the loop-back plug: every byte
/// comes straight back, one frame time later.
class CBoardRunner {
public:
    /// `emulator` may be null for the loop-back mode. `fixedWake` keeps the old pacing, a
    /// round every millisecond, for comparing against it.
    CBoardRunner(CEmulator* emulator, CPtyBridge& bridge, bool unthrottled, bool fixedWake = false);

    /// Runs until `stop` becomes non-zero (set from a signal handler). A non-zero `reset` (a
    /// signal) or "r" and Enter on `console` (may be null) presses the reset button. Returns 0.
    int Run(const volatile std::sig_atomic_t& stop, volatile std::sig_atomic_t& reset,
            CConsoleInput* console);

    /// One round of work without waiting: bytes in, emulation up to `targetCycles`, bytes out.
    /// Exposed so tests can drive the bridge in emulated time.
    void Pump(double targetCycles);

    /// Traces every instruction into `tracer` while it is active (null: no trace).
    void SetTracer(CTracer* tracer) { m_tracer = tracer; }
    /// Plays `player` into the board's inputs at its cycles (null: none); warnings go to stderr.
    void SetStimuli(CStimulusPlayer* player) { m_stimuli = player; }

    /// The reset button: the controller restarts the monitor; the line and what is on it
    /// towards the board stay.
    void Reset();
    /// Power off and on: every RAM cell (code RAM, data RAM, internal RAM) is cleared, then
    /// the controller restarts the monitor.
    void PowerCycle();
    /// The value of Run's reset flag that asks for a power cycle instead of the reset button.
    static constexpr int kPowerCycle = 2;

    /// Emulated time up to which the board may sleep before it must look at the line again:
    /// the end of a frame under way, a byte the PC's receiver still has to settle, or, while
    /// the line was busy lately, a step that grows with the quiet time since. Exposed for tests.
    double WakeCycle() const;

private:
    /// Returns the PC's line speed, 0 while it has hung up.
    int TakeInput();
    /// Emulates up to `targetCycles`, stopping at each stimulus on the way.
    void RunTo(double targetCycles);
    /// Emulates up to the cycle `end` (no stimulus falls due before it).
    void RunStretch(std::uint64_t end);
    void DeliverOutput(int baud);
    void RunLoopback(double now);
    /// Waits until `wakeCycles` of emulated time (on the clock `base` anchors at `begin`), input
    /// from the PC, input at the console or a signal.
    void Wait(double wakeCycles, double base, std::chrono::steady_clock::time_point begin,
              CConsoleInput* console, volatile std::sig_atomic_t& reset);

    CEmulator* m_emu;
    CPtyBridge& m_bridge;
    bool m_unthrottled;
    bool m_fixedWake;
    CTracer* m_tracer = nullptr;
    CStimulusPlayer* m_stimuli = nullptr;
    double m_cyclesPerSecond;
    // When a byte last crossed the line in either direction (its frame's end), for the
    // back-off of WakeCycle.
    double m_lastActivity = -1e18;
    std::deque<std::uint8_t> m_pending;
    // What the board transmitted, as it lies on the line towards the PC, and where the PC's
    // receiver continues to look for a start bit.
    CSerialLine m_toPc;
    double m_receiverFrom = 0;
    double m_lastBoardBit = 0;
    int m_lastPcBaud = 0;
    // Machine cycles of instructions run (waiting loops skipped do not count).
    std::uint64_t m_executed = 0;
    // Loop-back: bytes on their way back with the time their frame ends.
    std::deque<std::pair<double, std::uint8_t>> m_echo;
    double m_loopbackLineFree = 0;
    double m_now = 0;
    double m_lastElapsed = 0; ///< wall-clock seconds at the last round, for the monitor's pace
};

} // namespace zandrel
