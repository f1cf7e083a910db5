#pragma once

#include "link/download_progress.h"

#include <string_view>

namespace zandrel {

/// Makes and destroys the progress window of a download; the GUI implements it.
class DownloadProgressFactory {
public:
    virtual ~DownloadProgressFactory() = default;

    /// Returns a new progress window with the given outer edges in pixels, inside the main
    /// window's client area, and the title (UTF-8), or nullptr when none can be made (the
    /// download then goes on without a window).
    virtual DownloadProgress* CreateProgress(int left, int top, int right, int bottom,
                                             std::string_view title) = 0;

    /// Destroys a window that CreateProgress returned.
    virtual void DestroyProgress(DownloadProgress* window) = 0;
};

} // namespace zandrel
