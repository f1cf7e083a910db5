#pragma once

#include <QEvent>
#include <QObject>
#include <QWidget>

namespace zandrel {

/// Counts the paint events of one widget while it exists, so a test can tell whether a change
/// repainted at once.
class PaintCounter : public QObject {
public:
    /// Qt drops the filter from the widget by itself when the counter goes.
    explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
    PaintCounter(const PaintCounter&) = delete;
    PaintCounter& operator=(const PaintCounter&) = delete;

    int m_paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            ++m_paints;
        }
        return false;
    }
};

} // namespace zandrel
