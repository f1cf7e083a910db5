#pragma once

#include "link/rx_notify_observer.h"
#include "support/fake_serial_channel.h"

namespace zandrel {

/// Records the link's notification switches into the fake channel's trace ("N+", "N-").
class FakeRxObserver : public RxNotifyObserver {
public:
    explicit FakeRxObserver(FakeSerialChannel& channel) : m_channel(channel) {}

    void OnRxNotifyEnabled(int fd) override {
        m_fd = fd;
        ++m_enables;
        m_channel.SetNotifyEnabled(true);
        m_channel.Note("N+");
    }
    void OnRxNotifyDisabled() override {
        m_fd = -1;
        ++m_disables;
        m_channel.SetNotifyEnabled(false);
        m_channel.Note("N-");
    }

    /// Returns the descriptor of the last enable, -1 after a disable.
    int Fd() const { return m_fd; }
    int Enables() const { return m_enables; }
    int Disables() const { return m_disables; }

private:
    FakeSerialChannel& m_channel;
    int m_fd = -1;
    int m_enables = 0;
    int m_disables = 0;
};

} // namespace zandrel
