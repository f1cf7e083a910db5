#include "views/help_wnd.h"

#include <QTextBrowser>
#include <QUrl>

// The manual lives in a resource of this static library; its registration must be asked for.
// Outside the namespace: the registration function it declares is a global one.
static void InitHelpResource() {
    Q_INIT_RESOURCE(help);
}

namespace zandrel {

CHelpWnd::CHelpWnd() {
    InitHelpResource();
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Hilfe"));
    m_browser = new QTextBrowser(this);
    m_browser->setOpenLinks(true);
    m_browser->setOpenExternalLinks(false);
    m_browser->setSource(QUrl(QStringLiteral("qrc:/help/hilfe.html")));
    setWidget(m_browser);
    resize(620, 480);
}

} // namespace zandrel
