#pragma once

#include "link/rx_notify_observer.h"

#include <QObject>

#include <functional>

class QSocketNotifier;

namespace zandrel {

/// Watches the link's receive descriptor while the link asks for it and calls the handler when
/// bytes wait, from the main loop and from the nested loops of dialogs and message boxes. The
/// handler is not re-entered: while it runs (and shows a box, say) the watch rests.
class CommNotifier : public QObject, public RxNotifyObserver {
public:
    CommNotifier(QObject* parent, std::function<void()> handler);
    ~CommNotifier() override;

    void OnRxNotifyEnabled(int fd) override;
    void OnRxNotifyDisabled() override;

    /// Returns true while the link wants to hear of received bytes.
    bool IsWatching() const { return m_wanted; }
    /// Returns the descriptor watched, -1 when none.
    int Fd() const { return m_fd; }

private:
    void OnActivated();

    std::function<void()> m_handler;
    QSocketNotifier* m_notifier = nullptr;
    int m_fd = -1;
    bool m_wanted = false;
    bool m_inHandler = false;
};

} // namespace zandrel
