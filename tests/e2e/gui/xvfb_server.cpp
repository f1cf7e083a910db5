#include "xvfb_server.h"

#include <fcntl.h>
#include <poll.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace zandrel {

namespace {
constexpr int kStartTimeoutMs = 30000;
} // namespace

XvfbServer::~XvfbServer() {
    Stop();
}

bool XvfbServer::Start() {
    Stop();
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        return false;
    }
    // Xvfb writes the number of the display it took to this descriptor once it is ready.
    const bool started = m_process.Start({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen",
                                          "0", "1024x768x24", "-nolisten", "tcp", "-noreset"},
                                         "/dev/null", fds[1]);
    close(fds[1]);
    if (!started) {
        close(fds[0]);
        return false;
    }
    std::string number;
    pollfd pfd{fds[0], POLLIN, 0};
    while (poll(&pfd, 1, kStartTimeoutMs) > 0) {
        char c;
        const ssize_t n = read(fds[0], &c, 1);
        if (n <= 0 || c == '\n') {
            break;
        }
        number += c;
    }
    close(fds[0]);
    if (number.empty()) {
        Stop();
        return false;
    }
    m_display = QStringLiteral(":") + QString::fromStdString(number);
    return true;
}

void XvfbServer::Stop() {
    m_process.Stop();
    m_display.clear();
}

} // namespace zandrel
