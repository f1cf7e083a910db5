#pragma once

#include <QObject>

#include <vector>

class QAction;
class QMdiArea;
class QMenu;

namespace zandrel {

/// The list of open child windows at the end of the "&Fenster" menu, made anew each time the
/// menu opens: "&1 Quelltext - p.c" and so on, the active one checked; choosing one makes it
/// active (and shows it again if it was minimized).
class CWindowMenu : public QObject {
    Q_OBJECT

public:
    CWindowMenu(QMenu* menu, QMdiArea* area);

    /// Rebuilds the list (the menu does it before it shows).
    void Update();
    /// The entries as they stand: a separator and one per window, or none.
    const std::vector<QAction*>& Entries() const { return m_entries; }

private:
    QMenu* m_menu;
    QMdiArea* m_area;
    std::vector<QAction*> m_entries;
};

} // namespace zandrel
