#pragma once

#include "emu/serial_line.h"

#include <csignal>
#include <cstdint>
#include <deque>
#include <utility>

class CEmulator;
class CPtyBridge;

/// Runs the board against the pseudo-terminal: paces the emulator to the crystal (or lets it
/// run flat out), hands the PC's bytes to the UART as frames at the PC's line speed, and hands
/// the UART's frames to the PC as a receiver at the PC's line speed reads them, so a baud-rate
/// mismatch garbles both directions. Without an emulator it is the loop-back plug: every byte
/// comes straight back, one frame time later.
class CBoardRunner {
public:
    /// `emulator` may be null for the loop-back mode.
    CBoardRunner(CEmulator* emulator, CPtyBridge& bridge, bool unthrottled);

    /// Runs until `stop` becomes non-zero (set from a signal handler). Returns 0.
    int Run(const volatile std::sig_atomic_t& stop);

    /// One round of work without waiting: bytes in, emulation up to `targetCycles`, bytes out.
    /// Exposed so tests can drive the bridge in emulated time.
    void Pump(double targetCycles);

private:
    /// Returns the PC's line speed, 0 while it has hung up.
    int TakeInput();
    void DeliverOutput(int baud);
    void RunLoopback(double now);

    CEmulator* m_emu;
    CPtyBridge& m_bridge;
    bool m_unthrottled;
    double m_cyclesPerSecond;
    std::deque<std::uint8_t> m_pending;
    // What the board transmitted, as it lies on the line towards the PC, and where the PC's
    // receiver continues to look for a start bit.
    CSerialLine m_toPc;
    double m_receiverFrom = 0;
    double m_lastBoardBit = 0;
    // Loop-back: bytes on their way back with the time their frame ends.
    std::deque<std::pair<double, std::uint8_t>> m_echo;
    double m_loopbackLineFree = 0;
    double m_now = 0;
};
