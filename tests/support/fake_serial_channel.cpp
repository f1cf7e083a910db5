#include "support/fake_serial_channel.h"

#include <cstdio>
#include <fcntl.h>
#include <iterator>
#include <unistd.h>

namespace zandrel {

FakeSerialChannel::FakeSerialChannel(FakeClock& clock) : m_clock(clock) {
    if (::pipe2(m_pipe, O_NONBLOCK | O_CLOEXEC) != 0) {
        m_pipe[0] = m_pipe[1] = -1;
    }
}

FakeSerialChannel::~FakeSerialChannel() {
    for (const int fd : m_pipe) {
        if (fd >= 0) {
            ::close(fd);
        }
    }
}

void FakeSerialChannel::Answer(std::size_t afterSent, std::vector<int> reply, std::uint32_t delayMs,
                               std::uint32_t gapMs) {
    if (m_steps.empty()) {
        m_sentSinceStep = 0; // bytes sent before the step was queued do not count
    }
    m_steps.push_back(Step{afterSent, std::move(reply), delayMs, gapMs});
    FireSteps();
    SyncPipe();
}

void FakeSerialChannel::ArriveAfter(std::uint32_t delayMs, std::vector<int> bytes,
                                    std::uint32_t gapMs) {
    Schedule(bytes, m_clock.Time() + delayMs, gapMs);
    SyncPipe();
}

void FakeSerialChannel::AdvanceTime(std::uint64_t ms) {
    m_clock.Advance(ms);
    SyncPipe();
}

void FakeSerialChannel::FireSteps() {
    while (!m_steps.empty() && m_sentSinceStep >= m_steps.front().m_afterSent) {
        const Step step = std::move(m_steps.front());
        m_steps.pop_front();
        m_sentSinceStep = 0;
        Schedule(step.m_reply, m_clock.Time() + step.m_delayMs, step.m_gapMs);
    }
}

void FakeSerialChannel::Schedule(const std::vector<int>& bytes, std::uint64_t first,
                                 std::uint32_t gapMs) {
    std::uint64_t time = first;
    for (const int value : bytes) {
        // Keep the queue sorted by arrival; equal times keep their order.
        auto it = m_arrivals.end();
        while (it != m_arrivals.begin() && std::prev(it)->m_time > time) {
            --it;
        }
        m_arrivals.insert(it, Arrival{time, value});
        time += gapMs;
    }
}

bool FakeSerialChannel::ReadyNow() const {
    return m_error || (!m_arrivals.empty() && m_arrivals.front().m_time <= m_clock.Time());
}

void FakeSerialChannel::SyncPipe() {
    if (m_pipe[0] < 0) {
        return;
    }
    const bool ready = m_open && ReadyNow();
    if (ready && !m_pipeFull) {
        const char token = 1;
        m_pipeFull = ::write(m_pipe[1], &token, 1) == 1;
    } else if (!ready && m_pipeFull) {
        char token = 0;
        m_pipeFull = ::read(m_pipe[0], &token, 1) != 1;
    }
}

std::string FakeSerialChannel::Trace() const {
    std::string text;
    for (const auto& token : m_trace) {
        if (!text.empty()) {
            text += ' ';
        }
        text += token;
    }
    return text;
}

void FakeSerialChannel::ClearTrace() {
    m_trace.clear();
    m_sent.clear();
}

std::vector<std::uint8_t> FakeSerialChannel::TakeSent() {
    std::vector<std::uint8_t> sent = std::move(m_sent);
    ClearTrace();
    return sent;
}

std::size_t FakeSerialChannel::Readable() const {
    std::size_t n = 0;
    for (const auto& arrival : m_arrivals) {
        if (arrival.m_time > m_clock.Time()) {
            break;
        }
        ++n;
    }
    return n;
}

std::size_t FakeSerialChannel::InFlight() const {
    return m_arrivals.size() - Readable();
}

void FakeSerialChannel::Note(const std::string& token) {
    m_trace.push_back(token);
}

int FakeSerialChannel::Open(int port) {
    m_trace.push_back("open" + std::to_string(port));
    m_open = m_openResult >= 0;
    m_hungUp = false;
    SyncPipe();
    return m_openResult;
}

int FakeSerialChannel::Reopen() {
    m_trace.push_back("reopen");
    m_open = m_openResult >= 0;
    m_hungUp = false;
    SyncPipe();
    return m_openResult;
}

int FakeSerialChannel::Configure(int baudIndex) {
    m_trace.push_back("cfg" + std::to_string(baudIndex));
    return m_open ? m_configureResult : -1;
}

void FakeSerialChannel::Close() {
    if (m_open) {
        m_trace.push_back("close");
    }
    m_open = false;
    SyncPipe();
}

void FakeSerialChannel::FlushTransmit() {
    ++m_transmitFlushes;
    m_trace.push_back("T");
}

void FakeSerialChannel::FlushReceive() {
    ++m_receiveFlushes;
    m_trace.push_back("R");
    const std::uint64_t now = m_clock.Time();
    while (!m_arrivals.empty() && m_arrivals.front().m_time <= now) {
        m_arrivals.pop_front();
    }
    SyncPipe();
}

int FakeSerialChannel::WriteByte(std::uint8_t value) {
    if (!m_open || m_writeRefused) {
        return 0;
    }
    char hex[3];
    std::snprintf(hex, sizeof hex, "%02X", value);
    m_trace.emplace_back(hex);
    m_sent.push_back(value);
    ++m_sentSinceStep;
    FireSteps();
    if (m_sendHook) {
        m_sendHook(value);
    }
    SyncPipe();
    return 1;
}

int FakeSerialChannel::ReadByte(std::uint8_t& value) {
    if (!m_open) {
        return 0;
    }
    if (m_error) {
        return -1;
    }
    if (m_arrivals.empty() || m_arrivals.front().m_time > m_clock.Time()) {
        return 0;
    }
    const int next = m_arrivals.front().m_value;
    m_arrivals.pop_front();
    int result = 1;
    if (next < 0) {
        m_error = true;
        result = -1;
    } else {
        value = static_cast<std::uint8_t>(next);
    }
    SyncPipe();
    return result;
}

void FakeSerialChannel::ClearError() {
    ++m_clearErrorCalls;
    m_error = false;
    SyncPipe();
}

bool FakeSerialChannel::WaitReadable(std::uint32_t timeoutMs) {
    ++m_waitCalls;
    if (!m_open) {
        m_clock.Advance(timeoutMs); // time passes on a dead line too, so no wait spins
        return false;
    }
    if (ReadyNow()) {
        return true;
    }
    const std::uint64_t now = m_clock.Time();
    if (!m_arrivals.empty() && m_arrivals.front().m_time - now <= timeoutMs) {
        m_clock.Set(m_arrivals.front().m_time);
        SyncPipe();
        return true;
    }
    m_clock.Advance(timeoutMs);
    return false;
}

int FakeSerialChannel::Fd() const {
    return m_open ? m_pipe[0] : -1;
}

} // namespace zandrel
