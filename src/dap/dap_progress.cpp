/*
 * Turns downloads, waits on the link and runs of single steps into progress events sent through
 * m_send. The three are tracked separately, each under its own progressId, and a flag remembers a
 * reported start so that only that start gets an end. No timer runs here: a delayed report goes
 * out when a caller comes by after the threshold.
 */
#include "dap/dap_progress.h"

namespace zandrel {

namespace {
constexpr const char* kDownloadId = "download";
constexpr const char* kWaitId = "wait";
constexpr const char* kStepsId = "steps";
} // namespace

// Hands out this object itself, so the caller does not own the pointer. Null means reports are off
// or a download is already under way.
DownloadProgress* CDapProgress::CreateProgress(int, int, int, int, std::string_view title) {
    if (!m_enabled || m_downloading) {
        return nullptr;
    }
    m_downloading = true;
    m_total = 0;
    m_percent = 0;
    m_send("progressStart",
           {{"progressId", kDownloadId}, {"title", std::string(title)}, {"percentage", 0}});
    return this;
}

void CDapProgress::DestroyProgress(DownloadProgress*) {
    if (!m_downloading) {
        return;
    }
    m_downloading = false;
    m_send("progressEnd", {{"progressId", kDownloadId}});
}

void CDapProgress::SetSent(std::uint32_t sent) {
    if (!m_downloading || m_total == 0) {
        return;
    }
    // The product is formed in 64 bits because 100 * sent outgrows 32 bits. With a total of 3000,
    // 1499 gives 49 and 1500 gives 50.
    const int percent = static_cast<int>(std::min<std::uint64_t>(100, 100ull * sent / m_total));
    if (percent == m_percent) {
        return; // a report per whole percent, not per record
    }
    m_percent = percent;
    m_send("progressUpdate",
           {{"progressId", kDownloadId},
            {"percentage", percent},
            {"message", std::to_string(sent) + " von " + std::to_string(m_total) + " Bytes"}});
}

void CDapProgress::SetStepping(bool stepping) {
    const auto now = std::chrono::steady_clock::now();
    // Only the change into stepping sets the clock: calls at 0, 400 and 1100 ms report at the
    // third.
    if (stepping && !m_stepping) {
        m_steppingSince = now;
    }
    m_stepping = stepping;
    if (stepping && m_enabled && !m_stepsReported && now - m_steppingSince >= kWaitBeforeReport) {
        m_stepsReported = true;
        m_send("progressStart",
               {{"progressId", kStepsId}, {"title", "Schritt läuft (Einzelschritte)"}});
    }
    if (!stepping && m_stepsReported) {
        m_stepsReported = false;
        m_send("progressEnd", {{"progressId", kStepsId}});
    }
}

void CDapProgress::OnBusyBegin() {
    m_busy = true;
    m_waitReported = false;
    m_busySince = std::chrono::steady_clock::now();
}

void CDapProgress::OnBusyWait() {
    // A download reports itself; any other wait once it has lasted a while.
    if (!m_enabled || !m_busy || m_waitReported || m_downloading ||
        std::chrono::steady_clock::now() - m_busySince < kWaitBeforeReport) {
        return;
    }
    m_waitReported = true;
    m_send("progressStart", {{"progressId", kWaitId}, {"title", "Warten auf die Platine"}});
}

void CDapProgress::OnBusyEnd() {
    m_busy = false;
    if (m_waitReported) {
        m_waitReported = false;
        m_send("progressEnd", {{"progressId", kWaitId}});
    }
}

} // namespace zandrel
