#pragma once

#include "link/serial_channel.h"
#include "support/fake_clock.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace zandrel {

/// A scripted board on a fake line. It records everything the link does in a trace, answers
/// as scripted, and lets waiting advance its FakeClock, so time-outs cost no real time.
///
/// Trace tokens, separated by single spaces, in call order:
///   "81"      a byte sent (two upper-case hex digits)
///   "R" "T"   receive / transmit queue flushed
///   "open1"   Open(1); "reopen" Reopen(); "cfg4" Configure(4); "close" Close() of an open
///             device
///   "N+" "N-" notification switched on / off (FakeRxObserver writes these)
/// ClearError, reads and waits are counted, not traced.
///
/// Replies are bytes 0..255 or kError (the read reports a receive error, which stays until
/// ClearError). A byte is readable once the fake time reaches its arrival time. FlushReceive
/// drops the bytes that have arrived, not those still to come.
class FakeSerialChannel : public SerialChannel {
public:
    static constexpr int kError = -1;

    explicit FakeSerialChannel(FakeClock& clock);
    ~FakeSerialChannel() override;

    FakeSerialChannel(const FakeSerialChannel&) = delete;
    FakeSerialChannel& operator=(const FakeSerialChannel&) = delete;

    // Scripting.

    /// Queues one step of the script. Steps fire in order: a step fires once afterSent bytes
    /// have been sent after the later of two moments, the firing of the step before it and the
    /// queueing of this step (0 = at once). Its first byte then arrives delayMs later, each
    /// further byte gapMs after the one before. Example for Probe: Answer(1, {'K'}).
    /// Replies with no delay cost no fake time: only waits move the clock.
    void Answer(std::size_t afterSent, std::vector<int> reply, std::uint32_t delayMs = 0,
                std::uint32_t gapMs = 0);
    /// Bytes arriving at once, unasked (a stray byte, a breakpoint report).
    void Incoming(std::vector<int> bytes) { Answer(0, std::move(bytes)); }
    /// Bytes arriving delayMs from now, independent of the script.
    void ArriveAfter(std::uint32_t delayMs, std::vector<int> bytes, std::uint32_t gapMs = 0);
    /// Called after each byte taken, with the byte; may call Incoming/ArriveAfter (a mini board).
    void SetSendHook(std::function<void(std::uint8_t)> hook) { m_sendHook = std::move(hook); }
    /// Makes WriteByte refuse bytes (return 0) while set.
    void SetWriteRefused(bool refused) { m_writeRefused = refused; }
    /// Results of the next Open and Configure calls (defaults 0 and 0).
    void SetOpenResult(int result) { m_openResult = result; }
    void SetConfigureResult(int result) { m_configureResult = result; }
    /// Makes the device go away (HungUp() true) until the next Open.
    void HangUp() { m_hungUp = true; }
    /// Moves the fake time on (use this rather than the clock, so Fd() follows).
    void AdvanceTime(std::uint64_t ms);

    // Inspection.

    /// Returns the trace described above.
    std::string Trace() const;
    /// Forgets the trace and the sent bytes (counters stay).
    void ClearTrace();
    /// Returns every byte sent since the last ClearTrace.
    const std::vector<std::uint8_t>& Sent() const { return m_sent; }
    /// Returns and forgets the bytes sent (and the trace).
    std::vector<std::uint8_t> TakeSent();
    int ReceiveFlushes() const { return m_receiveFlushes; }
    int TransmitFlushes() const { return m_transmitFlushes; }
    int ClearErrorCalls() const { return m_clearErrorCalls; }
    int WaitCalls() const { return m_waitCalls; }
    /// Returns the script steps that have not fired yet.
    std::size_t PendingSteps() const { return m_steps.size(); }
    /// Returns the bytes that have arrived and not been read or flushed.
    std::size_t Readable() const;
    /// Returns the bytes scheduled but not arrived yet.
    std::size_t InFlight() const;
    bool IsOpen() const { return m_open; }
    bool HasError() const { return m_error; }
    /// Returns the notification state that FakeRxObserver last recorded.
    bool NotifyEnabled() const { return m_notifyEnabled; }
    /// Appends a token to the trace (FakeRxObserver uses it).
    void Note(const std::string& token);
    void SetNotifyEnabled(bool enabled) { m_notifyEnabled = enabled; }
    FakeClock& Clock() { return m_clock; }

    // SerialChannel.

    int Open(int port) override;
    /// Traced as "reopen"; the result is the one of Open.
    int Reopen() override;
    int Configure(int baudIndex) override;
    void Close() override;
    void FlushTransmit() override;
    void FlushReceive() override;
    int WriteByte(std::uint8_t value) override;
    int ReadByte(std::uint8_t& value) override;
    void ClearError() override;
    bool WaitReadable(std::uint32_t timeoutMs) override;
    /// A pipe's read end that is readable exactly while a byte or an error is waiting.
    int Fd() const override;
    bool HungUp() override { return m_open && m_hungUp; }

private:
    struct Step {
        std::size_t m_afterSent;
        std::vector<int> m_reply;
        std::uint32_t m_delayMs;
        std::uint32_t m_gapMs;
    };
    struct Arrival {
        std::uint64_t m_time;
        int m_value;
    };

    void FireSteps();
    void Schedule(const std::vector<int>& bytes, std::uint64_t first, std::uint32_t gapMs);
    bool ReadyNow() const;
    void SyncPipe();

    FakeClock& m_clock;
    std::deque<Step> m_steps;
    std::size_t m_sentSinceStep = 0;
    std::deque<Arrival> m_arrivals; // sorted by time
    std::vector<std::string> m_trace;
    std::vector<std::uint8_t> m_sent;
    std::function<void(std::uint8_t)> m_sendHook;
    bool m_writeRefused = false;
    int m_openResult = 0;
    int m_configureResult = 0;
    bool m_open = false;
    bool m_hungUp = false;
    bool m_error = false;
    bool m_notifyEnabled = false;
    int m_receiveFlushes = 0;
    int m_transmitFlushes = 0;
    int m_clearErrorCalls = 0;
    int m_waitCalls = 0;
    int m_pipe[2] = {-1, -1};
    bool m_pipeFull = false;
};

} // namespace zandrel
