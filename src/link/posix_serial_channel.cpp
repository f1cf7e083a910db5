#include "link/posix_serial_channel.h"

#include "link/baud_table.h"

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <linux/serial.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>
#include <utility>

namespace zandrel {

namespace {
speed_t SpeedOf(int baudIndex) {
    switch (BaudOfIndex(baudIndex)) {
    case 1200:
        return B1200;
    case 2400:
        return B2400;
    case 4800:
        return B4800;
    case 9600:
        return B9600;
    case 19200:
        return B19200;
    case 57600:
        return B57600;
    case 115200:
        return B115200;
    default:
        return B0;
    }
}
// Every record waits for its acknowledgement, so a driver that holds received bytes back
// (a USB adapter's latency timer) costs each record that time. Drivers without the setting,
// and ptys, refuse it; the port works the same, only slower to answer.
void RequestLowLatency(int fd) {
    serial_struct serial{};
    if (::ioctl(fd, TIOCGSERIAL, &serial) == 0 && (serial.flags & ASYNC_LOW_LATENCY) == 0) {
        serial.flags |= ASYNC_LOW_LATENCY;
        ::ioctl(fd, TIOCSSERIAL, &serial);
    }
}
} // namespace

PosixSerialChannel::PosixSerialChannel(std::string programDir, std::string configDir)
    : m_programDir(std::move(programDir)), m_configDir(std::move(configDir)) {
    for (std::string* dir : {&m_programDir, &m_configDir}) {
        if (!dir->empty() && dir->back() != '/') {
            *dir += '/';
        }
    }
}

PosixSerialChannel::~PosixSerialChannel() {
    Close();
}

std::string PosixSerialChannel::DevicePath(int port) const {
    if (port < 1 || port > 4) {
        return {};
    }
    const std::string name = "COM" + std::to_string(port);
    for (const std::string* dir : {&m_programDir, &m_configDir}) {
        struct stat st {};
        if (!dir->empty() && ::lstat((*dir + name).c_str(), &st) == 0) {
            return *dir + name;
        }
    }
    return "/dev/ttyS" + std::to_string(port - 1);
}

int PosixSerialChannel::Open(int port) {
    Close();
    const std::string path = DevicePath(port);
    if (path.empty()) {
        return -1;
    }
    return OpenPath(path, port);
}

int PosixSerialChannel::Reopen() {
    Close();
    if (m_lastPath.empty()) {
        return -1;
    }
    return OpenPath(m_lastPath, m_lastPort);
}

int PosixSerialChannel::OpenPath(const std::string& path, int port) {
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return -1;
    }
    if (!::isatty(fd)) {
        ::close(fd);
        return -1;
    }
    RequestLowLatency(fd);
    m_fd = fd;
    m_deviceId = port - 1;
    m_error = false;
    m_hungUp = false;
    m_lastPath = path;
    m_lastPort = port;
    return m_deviceId;
}

int PosixSerialChannel::Configure(int baudIndex) {
    const speed_t speed = SpeedOf(baudIndex);
    if (m_fd < 0 || speed == B0) {
        return -1;
    }
    termios tio{};
    if (::tcgetattr(m_fd, &tio) != 0) {
        return -1;
    }
    ::cfmakeraw(&tio);
    tio.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | CSTOPB | CRTSCTS);
    tio.c_cflag |= CS8 | CLOCAL | CREAD;
    tio.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
    // With VMIN 1 a read that finds nothing fails with EAGAIN, so a read of 0 bytes can only
    // mean that the far end hung up.
    tio.c_cc[VMIN] = 1;
    tio.c_cc[VTIME] = 0;
    if (::cfsetispeed(&tio, speed) != 0 || ::cfsetospeed(&tio, speed) != 0) {
        return -1;
    }
    if (::tcsetattr(m_fd, TCSANOW, &tio) != 0) {
        return -1;
    }
    return 0;
}

void PosixSerialChannel::Close() {
    if (m_fd >= 0) {
        ::close(m_fd);
    }
    m_fd = -1;
    m_deviceId = -1;
    m_error = false;
    m_hungUp = false;
}

void PosixSerialChannel::FlushTransmit() {
    if (m_fd >= 0) {
        ::tcflush(m_fd, TCOFLUSH);
    }
}

void PosixSerialChannel::FlushReceive() {
    if (m_fd >= 0) {
        ::tcflush(m_fd, TCIFLUSH);
    }
}

int PosixSerialChannel::WriteByte(std::uint8_t value) {
    if (m_fd < 0) {
        return 0;
    }
    ssize_t n;
    do {
        n = ::write(m_fd, &value, 1);
    } while (n < 0 && errno == EINTR);
    return n == 1 ? 1 : 0;
}

int PosixSerialChannel::ReadByte(std::uint8_t& value) {
    if (m_fd < 0 || m_error) {
        return m_fd < 0 ? 0 : -1;
    }
    std::uint8_t byte = 0;
    ssize_t n;
    do {
        n = ::read(m_fd, &byte, 1);
    } while (n < 0 && errno == EINTR);
    if (n == 1) {
        value = byte;
        return 1;
    }
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        return 0;
    }
    // End of file, or EIO from a tty whose other side is gone.
    if (n == 0 || errno == EIO || errno == ENXIO || errno == ENODEV) {
        m_hungUp = true;
    }
    m_error = true;
    return -1;
}

void PosixSerialChannel::ClearError() {
    m_error = false;
}

bool PosixSerialChannel::WaitReadable(std::uint32_t timeoutMs) {
    if (m_fd < 0) {
        return false;
    }
    if (m_error) {
        return true;
    }
    pollfd pfd{m_fd, POLLIN, 0};
    const int timeout =
        timeoutMs > static_cast<std::uint32_t>(INT_MAX) ? INT_MAX : static_cast<int>(timeoutMs);
    const int n = ::poll(&pfd, 1, timeout);
    if (n <= 0) {
        return false;
    }
    if ((pfd.revents & POLLIN) == 0 && (pfd.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
        // Nothing more will come; the next read reports the error instead of spinning here.
        m_error = true;
    }
    if ((pfd.revents & (POLLHUP | POLLNVAL)) != 0) {
        m_hungUp = true;
    }
    return true;
}

bool PosixSerialChannel::HungUp() {
    if (m_fd < 0 || m_hungUp) {
        return m_hungUp;
    }
    pollfd pfd{m_fd, POLLIN, 0};
    if (::poll(&pfd, 1, 0) > 0 && (pfd.revents & (POLLHUP | POLLNVAL)) != 0) {
        m_hungUp = true;
    }
    return m_hungUp;
}

int PosixSerialChannel::Fd() const {
    return m_fd;
}

} // namespace zandrel
