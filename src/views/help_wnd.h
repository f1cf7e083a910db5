#pragma once

#include <QMdiSubWindow>

class QTextBrowser;

namespace zandrel {

/// The child window "Hilfe": the German manual that ships inside the program.
class CHelpWnd : public QMdiSubWindow {
    Q_OBJECT

public:
    CHelpWnd();

    QTextBrowser* Browser() const { return m_browser; }

private:
    QTextBrowser* m_browser = nullptr;
};

} // namespace zandrel
