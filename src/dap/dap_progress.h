#pragma once

#include "link/download_progress.h"
#include "link/download_progress_factory.h"
#include "link/link_busy_observer.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

namespace zandrel {

/// The client's progress reports (progressStart, progressUpdate, progressEnd) for a download
/// and for any other wait on the board that lasts over a second. Reports go out at once, not
/// after the response of the request that waits, and only to a client that asked for them.
class CDapProgress : public DownloadProgressFactory,
                     public DownloadProgress,
                     public LinkBusyObserver {
public:
    using Send = std::function<void(const std::string& event, nlohmann::json body)>;
    static constexpr std::chrono::milliseconds kWaitBeforeReport{1000};

    explicit CDapProgress(Send send) : m_send(std::move(send)) {}
    /// initialize's supportsProgressReporting.
    void SetEnabled(bool enabled) { m_enabled = enabled; }

    // DownloadProgressFactory: one download in progress at a time.
    DownloadProgress* CreateProgress(int left, int top, int right, int bottom,
                                     std::string_view title) override;
    void DestroyProgress(DownloadProgress* window) override;

    // DownloadProgress
    void SetTotal(std::uint32_t total) override { m_total = total; }
    void SetSent(std::uint32_t sent) override;
    void RepaintNow() override {}

    /// Whether the program goes on by single steps now; called after each request and each
    /// slice of steps. Steps that last over a second are reported until they end.
    void SetStepping(bool stepping);

    // LinkBusyObserver
    void OnBusyBegin() override;
    void OnBusyEnd() override;
    void OnBusyWait() override;

private:
    Send m_send;
    bool m_enabled = false;
    bool m_downloading = false;
    std::uint32_t m_total = 0;
    int m_percent = -1;
    bool m_busy = false;
    bool m_waitReported = false;
    std::chrono::steady_clock::time_point m_busySince;
    bool m_stepping = false;
    bool m_stepsReported = false;
    std::chrono::steady_clock::time_point m_steppingSince;
};

} // namespace zandrel
