#pragma once

#include "emu/serial_line.h"
#include "emu/uart_tx_byte.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>

namespace zandrel {

class CEmulator;

class CStateReader;
class CStateWriter;

/// The serial port in modes 0 to 3. A frame starts on the next tick of the bit clock and is
/// timed whole from the baud rate in effect then (timer 1 with SMOD, timer 2 with RCLK/TCLK on the
/// 8052, the 80535's generator with ADCON bit 7): TI rises at the start of the stop bit, the frame
/// reaches the host when the stop bit ends. The receiver samples the RXD line model at its own
/// rate.
class CUart {
public:
    static constexpr std::uint64_t kNever = std::numeric_limits<std::uint64_t>::max();
    static constexpr int kQueueSize = 1024;

    void Reset(std::uint64_t now);

    /// A write to SBUF: starts a frame.
    void SbufWritten(CEmulator& cpu, std::uint8_t value);
    /// A write to SCON (REN, RI and the mode matter to the receiver).
    void SconWritten(CEmulator& cpu);
    /// A write to an SFR that sets the baud rate (TMOD, TCON, TH1, PCON, T2CON, RCAP2, ADCON).
    void RateChanged(CEmulator& cpu);

    /// Next cycle at which TI or RI rises; kNever if none.
    std::uint64_t NextEvent() const { return m_tiCycle < m_rxCycle ? m_tiCycle : m_rxCycle; }
    /// Raises TI and RI whose time has come.
    void Service(CEmulator& cpu, std::uint64_t now);

    /// The receive buffer (what reading SBUF gives).
    std::uint8_t ReceiveBuffer() const { return m_rxBuffer; }

    /// Transmitter and receiver bit lengths in machine cycles, 0 when their clock is stopped.
    double TxBitCycles(const CEmulator& cpu) const;
    double RxBitCycles(const CEmulator& cpu) const;

    bool TakeTransmitted(UartTxByte& out, std::uint64_t now);
    /// Cycle at which the oldest frame not yet taken ends; kNever if none is queued.
    std::uint64_t NextTransmittedEnd() const {
        return m_queueCount ? m_queue[static_cast<std::size_t>(m_queueHead)].endCycle : kNever;
    }
    std::uint64_t Lost() const { return m_lost; }

    /// Queues a host frame on RXD; returns 0, or -1 when the line is full.
    int Inject(CEmulator& cpu, std::uint8_t byte, double bitCycles);
    const CSerialLine& Line() const { return m_line; }

    /// Writes or reads back the state (emulator_state.cpp); load returns false when the
    /// buffer holds no valid state of this part.
    /// The host queue enters only with the frames still on the line at now: what the host
    /// has not yet taken, and the count of frames it lost, belong to the host.
    void Save(CStateWriter& out, std::uint64_t now) const;
    bool Load(CStateReader& in);

private:
    double BitCycles(const CEmulator& cpu, bool receiver) const;
    double NextBitClock(CEmulator& cpu, double now, double bc) const;
    void StartTx(CEmulator& cpu, double now);
    void ScheduleRx(CEmulator& cpu);

    // Transmitter
    bool m_txWaiting = false; ///< SBUF written while the baud clock was stopped
    std::uint8_t m_txData = 0;
    std::uint8_t m_txNinth = 0;
    double m_txLineFree = 0; ///< when the previous frame's stop bit ends
    double m_resetTime = 0;  ///< the fixed dividers count from here
    std::uint64_t m_tiCycle = kNever;

    // Receiver
    CSerialLine m_line;
    double m_rxFrom = 0; ///< the receiver waits for a falling edge from here on
    std::uint64_t m_rxCycle = kNever;
    CSerialLine::Received m_rxFrame{};
    /// How far a fruitless search for a start bit got, so that a frame queued later does not
    /// make the receiver search the whole line again. Valid for this rate and width while the
    /// receiver still waits from `from` or later.
    struct RxScan {
        bool valid = false;
        double from = 0;
        double bitCycles = 0;
        int dataBits = 0;
        double resume = 0;
    } m_rxScan;
    bool m_rxMode0 = false;
    std::uint8_t m_rxBuffer = 0;
    std::uint8_t m_lastScon = 0;

    // Host queue
    std::array<UartTxByte, kQueueSize> m_queue{};
    int m_queueHead = 0;
    int m_queueCount = 0;
    std::uint64_t m_lost = 0;
};

} // namespace zandrel
