#pragma once

#include <cstdint>

namespace zandrel {

/// The progress window of one download. Counts are data bytes of the HEX file.
class DownloadProgress {
public:
    virtual ~DownloadProgress() = default;

    /// Sets the number of data bytes the file holds.
    virtual void SetTotal(std::uint32_t total) = 0;

    /// Sets the number of data bytes the board has acknowledged so far.
    virtual void SetSent(std::uint32_t sent) = 0;

    /// Repaints the window at once, before returning.
    virtual void RepaintNow() = 0;
};

} // namespace zandrel
