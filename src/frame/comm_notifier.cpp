#include "frame/comm_notifier.h"

#include <QPointer>
#include <QSocketNotifier>

namespace zandrel {

CommNotifier::CommNotifier(QObject* parent, std::function<void()> handler)
    : QObject(parent), m_handler(std::move(handler)) {}

CommNotifier::~CommNotifier() = default;

void CommNotifier::OnRxNotifyEnabled(int fd) {
    if (m_notifier != nullptr && m_fd != fd) {
        // May be called from inside the notifier's own signal: let the loop delete it.
        m_notifier->setEnabled(false);
        m_notifier->deleteLater();
        m_notifier = nullptr;
    }
    m_fd = fd;
    m_wanted = true;
    if (m_notifier == nullptr) {
        m_notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
        connect(m_notifier, &QSocketNotifier::activated, this, [this] { OnActivated(); });
    }
    m_notifier->setEnabled(!m_inHandler);
}

void CommNotifier::OnRxNotifyDisabled() {
    m_wanted = false;
    if (m_notifier != nullptr) {
        m_notifier->setEnabled(false);
    }
}

void CommNotifier::OnActivated() {
    if (m_inHandler || !m_wanted) {
        return;
    }
    m_inHandler = true;
    if (m_notifier != nullptr) {
        m_notifier->setEnabled(false);
    }
    QPointer<CommNotifier> self(this);
    m_handler();
    if (!self) {
        return;
    }
    m_inHandler = false;
    if (m_notifier != nullptr && m_wanted) {
        m_notifier->setEnabled(true);
    }
}

} // namespace zandrel
