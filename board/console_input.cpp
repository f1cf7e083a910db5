#include "console_input.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace zandrel {

namespace {

constexpr std::size_t kMaxLine = 256;

std::string Trimmed(const std::string& s) {
    const auto first = s.find_first_not_of(" \t\r");
    if (first == std::string::npos) {
        return {};
    }
    const auto last = s.find_last_not_of(" \t\r");
    return s.substr(first, last - first + 1);
}

} // namespace

CConsoleInput::CConsoleInput(int fd) : m_fd(fd) {
    // A background job that reads its terminal is stopped by SIGTTIN: leave it alone then.
    if (m_fd >= 0 && isatty(m_fd) && tcgetpgrp(m_fd) != getpgrp()) {
        m_fd = -1;
    }
    if (m_fd >= 0) {
        const int flags = fcntl(m_fd, F_GETFL);
        if (flags < 0 || fcntl(m_fd, F_SETFL, flags | O_NONBLOCK) != 0) {
            m_fd = -1;
        }
    }
}

std::vector<std::string> CConsoleInput::ReadLines() {
    std::vector<std::string> lines;
    while (m_fd >= 0) {
        char buffer[256];
        const ssize_t n = read(m_fd, buffer, sizeof buffer);
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
            break;
        }
        if (n <= 0) { // end of input, or a terminal we may no longer read
            m_fd = -1;
            break;
        }
        for (ssize_t i = 0; i < n; ++i) {
            if (buffer[i] != '\n') {
                if (m_partial.size() < kMaxLine) {
                    m_partial += buffer[i];
                }
                continue;
            }
            lines.push_back(Trimmed(m_partial));
            m_partial.clear();
        }
    }
    return lines;
}

} // namespace zandrel
