#include "ui/wait_cursor.h"

#include <QCursor>
#include <QGuiApplication>

namespace zandrel {

namespace {
int g_depth = 0;
} // namespace

void WaitCursor::Begin() {
    if (g_depth++ == 0) {
        // The window system takes the new cursor at once (the X11 platform flushes the
        // request itself), so it shows although no event is processed until End.
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    }
}

void WaitCursor::End() {
    if (g_depth == 0) {
        return;
    }
    if (--g_depth == 0) {
        QGuiApplication::restoreOverrideCursor();
    }
}

int WaitCursor::Depth() {
    return g_depth;
}

} // namespace zandrel
