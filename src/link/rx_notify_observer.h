#pragma once

namespace zandrel {

/// Told by the link when it wants to hear of received bytes (the GUI watches the descriptor
/// and calls its handler when it becomes readable) and when it no longer does. Enabling may
/// come again while enabled, with another descriptor after the port was re-opened. The link
/// tells its observer before it closes the port (re-open, destruction), so the observer must
/// outlive the link or be switched off first.
class RxNotifyObserver {
public:
    virtual ~RxNotifyObserver() = default;

    /// From now on call the handler whenever fd is readable.
    virtual void OnRxNotifyEnabled(int fd) = 0;

    /// Stop watching; the descriptor may be closed soon.
    virtual void OnRxNotifyDisabled() = 0;
};

} // namespace zandrel
