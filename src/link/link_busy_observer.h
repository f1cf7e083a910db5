#pragma once

namespace zandrel {

/// Told when the link starts and ends a wait that may last a second or more (a reply with a
/// time-out of 1000 ms or more, a whole download, stepping out of a breakpoint, the 128 bytes
/// of the SFR block), so the GUI can show a wait cursor. Nested waits produce one pair of calls.
class LinkBusyObserver {
public:
    virtual ~LinkBusyObserver() = default;

    virtual void OnBusyBegin() = 0;
    virtual void OnBusyEnd() = 0;

    /// Called again and again while such a wait goes on (every kBusySliceMs at the latest), so
    /// the GUI can repaint. It must not use the link.
    virtual void OnBusyWait() {}

    /// Asked by a download between two records: true ends it there.
    virtual bool CancelRequested() { return false; }

    static constexpr unsigned kBusySliceMs = 50;
};

} // namespace zandrel
