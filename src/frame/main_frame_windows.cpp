// The "&Fenster" menu and the help window.

#include "frame/main_frame.h"

#include "frame/window_menu.h"
#include "views/help_wnd.h"

#include <QAction>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>

namespace zandrel {

// Finds the menu by its title, so the text here has to match the one in the menu bar, and the menu
// bar must be filled before this is called.
void CMainFrame::AttachWindowList() {
    for (QAction* title : menuBar()->actions()) {
        if (title->menu() != nullptr && title->text() == QStringLiteral("&Fenster")) {
            m_windowMenu = new CWindowMenu(title->menu(), m_mdiArea);
        }
    }
}

void CMainFrame::OnWindowCascade() {
    m_mdiArea->cascadeSubWindows();
}

void CMainFrame::OnWindowTile() {
    m_mdiArea->tileSubWindows();
}

// While m_helpWnd is set, the existing window is only brought to the front.
void CMainFrame::OnHelpIndex() {
    if (m_helpWnd == nullptr) {
        m_helpWnd = new CHelpWnd;
        m_mdiArea->addSubWindow(m_helpWnd);
        m_helpWnd->show();
    }
    m_mdiArea->setActiveSubWindow(m_helpWnd);
}

} // namespace zandrel
