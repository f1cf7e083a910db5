/*
 * Mirrors an MDI area's subwindows as actions appended to a menu. The menu's aboutToShow signal
 * runs the rebuild, so titles, order and the check mark are current whenever the menu opens. The
 * actions are kept in a list so that the next rebuild can find and remove exactly those, leaving
 * the menu's other entries alone.
 */
#include "frame/window_menu.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>

namespace zandrel {

CWindowMenu::CWindowMenu(QMenu* menu, QMdiArea* area) : QObject(menu), m_menu(menu), m_area(area) {
    connect(m_menu, &QMenu::aboutToShow, this, &CWindowMenu::Update);
}

void CWindowMenu::Update() {
    for (QAction* entry : m_entries) {
        m_menu->removeAction(entry);
        delete entry;
    }
    m_entries.clear();
    const QList<QMdiSubWindow*> windows = m_area->subWindowList();
    if (!windows.isEmpty()) {
        // The separator joins the list too, or separators would pile up with each rebuild.
        m_entries.push_back(m_menu->addSeparator());
    }
    int number = 0;
    for (QMdiSubWindow* window : windows) {
        ++number;
        // The first nine get their digit as the key; "&" in a title is no key.
        QString title = window->windowTitle();
        title.replace(QLatin1Char('&'), QStringLiteral("&&"));
        // A third window titled "a&b" becomes "&3 a&&b"; a tenth gets "10 " without a key.
        const QString text = number <= 9 ? QStringLiteral("&%1 %2").arg(number).arg(title)
                                         : QStringLiteral("%1 %2").arg(number).arg(title);
        auto* entry = new QAction(text, m_menu);
        entry->setCheckable(true);
        entry->setChecked(window == m_area->activeSubWindow());
        connect(entry, &QAction::triggered, this, [this, window] {
            if (window->isMinimized()) {
                window->showNormal();
            }
            m_area->setActiveSubWindow(window);
        });
        m_menu->addAction(entry);
        m_entries.push_back(entry);
    }
}

} // namespace zandrel
