#pragma once

#include "link/download_progress_factory.h"

class QMdiArea;

namespace zandrel {

/// Makes the download windows of the link's downloads inside the main window's client area.
class DownloadWndFactory : public DownloadProgressFactory {
public:
    explicit DownloadWndFactory(QMdiArea* client) : m_client(client) {}

    /// Returns a shown CDownloadWnd with those outer edges, or nullptr.
    DownloadProgress* CreateProgress(int left, int top, int right, int bottom,
                                     std::string_view title) override;
    /// Destroys the window at once.
    void DestroyProgress(DownloadProgress* window) override;

private:
    QMdiArea* m_client;
};

} // namespace zandrel
