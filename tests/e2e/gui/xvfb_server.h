#pragma once

#include "child_process.h"

#include <QString>

namespace zandrel {

/// A private X server (Xvfb) for tests that need a real window system: the cursor that the
/// server shows, for instance, which the offscreen platform does not have.
class XvfbServer {
public:
    XvfbServer() = default;
    ~XvfbServer();
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    /// Starts Xvfb on a free display. Returns true once it accepts clients; the display name
    /// (":N") is then in Display().
    bool Start();
    /// Ends the server and waits for it.
    void Stop();
    const QString& Display() const { return m_display; }

private:
    CChildProcess m_process;
    QString m_display;
};

} // namespace zandrel
