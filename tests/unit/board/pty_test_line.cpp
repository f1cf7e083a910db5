#include "pty_test_line.h"

#include "pty_bridge.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace zandrel {

PtyTestLine::~PtyTestLine() {
    Close();
}

bool PtyTestLine::Open(const std::string& path, int baud) {
    Close();
    m_fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    return m_fd >= 0 && SetBaud(baud);
}

bool PtyTestLine::SetBaud(int baud) {
    termios tio{};
    if (tcgetattr(m_fd, &tio) != 0) {
        return false;
    }
    cfmakeraw(&tio);
    tio.c_cflag |= CLOCAL | CREAD;
    cfsetispeed(&tio, CPtyBridge::BaudToSpeed(baud));
    cfsetospeed(&tio, CPtyBridge::BaudToSpeed(baud));
    return tcsetattr(m_fd, TCSANOW, &tio) == 0;
}

void PtyTestLine::Close() {
    if (m_fd >= 0) {
        close(m_fd);
        m_fd = -1;
    }
}

void PtyTestLine::Write(const std::string& bytes) {
    if (m_fd >= 0 && !bytes.empty()) {
        ssize_t n = write(m_fd, bytes.data(), bytes.size());
        (void)n;
    }
}

std::string PtyTestLine::ReadAvailable() {
    std::string out;
    char buffer[256];
    ssize_t n;
    while (m_fd >= 0 && (n = read(m_fd, buffer, sizeof buffer)) > 0) {
        out.append(buffer, static_cast<size_t>(n));
    }
    return out;
}

} // namespace zandrel
