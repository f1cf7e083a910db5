#include "views/download_wnd_factory.h"

#include "views/download_wnd.h"

#include <QMdiArea>

#include <new>

namespace zandrel {

DownloadProgress* DownloadWndFactory::CreateProgress(int left, int top, int right, int bottom,
                                                     std::string_view title) {
    auto* window = new (std::nothrow) CDownloadWnd();
    if (window == nullptr) {
        return nullptr;
    }
    window->setWindowTitle(QString::fromUtf8(title.data(), static_cast<qsizetype>(title.size())));
    if (!window->Create(m_client, left, top, right, bottom)) {
        delete window;
        return nullptr;
    }
    return window;
}

void DownloadWndFactory::DestroyProgress(DownloadProgress* window) {
    delete dynamic_cast<CDownloadWnd*>(window);
}

} // namespace zandrel
