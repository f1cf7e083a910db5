#include "frame/busy_event_gate.h"

#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QWidget>

namespace zandrel {

BusyEventGate::~BusyEventGate() {
    End();
}

void BusyEventGate::Begin() {
    m_escape = false;
    if (!m_active && QCoreApplication::instance() != nullptr) {
        QCoreApplication::instance()->installEventFilter(this);
        m_active = true;
    }
}

void BusyEventGate::End() {
    if (m_active && QCoreApplication::instance() != nullptr) {
        QCoreApplication::instance()->removeEventFilter(this);
    }
    m_active = false;
}

void BusyEventGate::Pump() {
    if (m_active) {
        QCoreApplication::processEvents(QEventLoop::ExcludeSocketNotifiers);
    }
}

bool BusyEventGate::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress:
        if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            m_escape = true;
        }
        return true;
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::InputMethod:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
        return true;
    case QEvent::Close:
        // The window manager's close button would end the program in the middle of a command.
        if (auto* widget = qobject_cast<QWidget*>(watched);
            widget != nullptr && widget->isWindow()) {
            event->ignore();
            return true;
        }
        return false;
    default:
        return false;
    }
}

} // namespace zandrel
