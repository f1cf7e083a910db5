#pragma once

#include "link/download_progress.h"

#include <QMdiSubWindow>

#include <cstdint>

class QMdiArea;
class QPainter;

namespace zandrel {

/// The window "Download": the data bytes of the file, those the board has acknowledged, and a
/// bar. It lives for one download only; the transfer fills the counters and repaints it.
class CDownloadWnd : public QMdiSubWindow, public DownloadProgress {
    Q_OBJECT

public:
    // Written by the transfer. Kept in 32 bits: a full 32 KB program would not fit 16.
    std::int32_t m_total = 1;
    std::int32_t m_sent = 0;

    CDownloadWnd();
    ~CDownloadWnd() override;

    CDownloadWnd(const CDownloadWnd&) = delete;
    CDownloadWnd& operator=(const CDownloadWnd&) = delete;

    /// Creates the window in client with the given outer edges. Returns true when it exists.
    bool Create(QMdiArea* client, int left, int top, int right, int bottom);

    /// Returns the width in pixels of the bar's blue part: sent / total of 160, truncated;
    /// 0 for a total of 0 (a file whose records carry no data).
    static int FillWidth(std::int32_t total, std::int32_t sent);

    // DownloadProgress.
    void SetTotal(std::uint32_t total) override;
    void SetSent(std::uint32_t sent) override;
    void RepaintNow() override;

    /// Draws the counters and the bar (the client area's paint handler).
    void OnPaint(QPainter& painter);

    /// The client area the window paints.
    QWidget* Client() const { return m_client; }

private:
    QWidget* m_client = nullptr;
};

} // namespace zandrel
