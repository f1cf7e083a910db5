#include "pty_bridge.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace zandrel {

namespace {

struct SpeedPair {
    speed_t code;
    int baud;
};

const SpeedPair kSpeeds[] = {
    {B50, 50},       {B75, 75},         {B110, 110},       {B134, 134},       {B150, 150},
    {B200, 200},     {B300, 300},       {B600, 600},       {B1200, 1200},     {B1800, 1800},
    {B2400, 2400},   {B4800, 4800},     {B9600, 9600},     {B19200, 19200},   {B38400, 38400},
    {B57600, 57600}, {B115200, 115200}, {B230400, 230400}, {B460800, 460800}, {B921600, 921600},
};

} // namespace

CPtyBridge::~CPtyBridge() {
    Close();
}

int CPtyBridge::SpeedToBaud(unsigned speed) {
    for (const SpeedPair& p : kSpeeds) {
        if (p.code == speed) {
            return p.baud;
        }
    }
    return 0;
}

unsigned CPtyBridge::BaudToSpeed(int baud) {
    for (const SpeedPair& p : kSpeeds) {
        if (p.baud == baud) {
            return p.code;
        }
    }
    return B9600;
}

int CPtyBridge::Open(const std::string& linkPath, int baud, std::string& error) {
    Close();
    m_master = posix_openpt(O_RDWR | O_NOCTTY);
    if (m_master < 0 || grantpt(m_master) != 0 || unlockpt(m_master) != 0) {
        error = std::string("Pseudo-Terminal lässt sich nicht anlegen: ") + std::strerror(errno);
        Close();
        return -1;
    }
    char name[PATH_MAX];
    if (ptsname_r(m_master, name, sizeof name) != 0) {
        error = std::string("Pseudo-Terminal ohne Namen: ") + std::strerror(errno);
        Close();
        return -1;
    }
    m_slaveName = name;
    fcntl(m_master, F_SETFL, fcntl(m_master, F_GETFL) | O_NONBLOCK);
    fcntl(m_master, F_SETFD, FD_CLOEXEC);
    m_slave = open(name, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (m_slave < 0) {
        error = "„" + m_slaveName + "“ lässt sich nicht öffnen: " + std::strerror(errno);
        Close();
        return -1;
    }
    // Raw from the start: with the default line discipline the slave would echo the board's
    // own bytes back to it until the PC side sets the line up.
    termios tio{};
    if (tcgetattr(m_slave, &tio) == 0) {
        cfmakeraw(&tio);
        tio.c_cflag |= CLOCAL | CREAD;
        cfsetispeed(&tio, BaudToSpeed(baud));
        cfsetospeed(&tio, BaudToSpeed(baud));
        tcsetattr(m_slave, TCSANOW, &tio);
    }

    struct stat st {};
    if (lstat(linkPath.c_str(), &st) == 0 && !S_ISLNK(st.st_mode)) {
        error = "„" + linkPath + "“ gibt es schon, und es ist keine symbolische Verknüpfung";
        Close();
        return -1;
    }
    // A link left by a board that was killed is replaced in one step.
    std::string temporary = linkPath + ".neu" + std::to_string(getpid());
    unlink(temporary.c_str());
    if (symlink(m_slaveName.c_str(), temporary.c_str()) != 0) {
        error = "Verknüpfung „" + linkPath + "“ lässt sich nicht anlegen: " + std::strerror(errno);
        Close();
        return -1;
    }
    if (rename(temporary.c_str(), linkPath.c_str()) != 0) {
        error = "Verknüpfung „" + linkPath + "“ lässt sich nicht anlegen: " + std::strerror(errno);
        unlink(temporary.c_str());
        Close();
        return -1;
    }
    m_linkPath = linkPath;
    m_linked = true;
    return 0;
}

void CPtyBridge::Close() {
    if (m_linked) {
        char target[PATH_MAX];
        ssize_t n = readlink(m_linkPath.c_str(), target, sizeof target - 1);
        if (n >= 0) {
            target[n] = '\0';
            if (m_slaveName == target) {
                unlink(m_linkPath.c_str());
            }
        }
        m_linked = false;
    }
    if (m_slave >= 0) {
        close(m_slave);
        m_slave = -1;
    }
    if (m_master >= 0) {
        close(m_master);
        m_master = -1;
    }
}

int CPtyBridge::LineSpeed() const {
    termios tio{};
    if (m_slave < 0 || tcgetattr(m_slave, &tio) != 0) {
        return 0;
    }
    return SpeedToBaud(cfgetospeed(&tio));
}

bool CPtyBridge::IgnoresFramingErrors() const {
    termios tio{};
    if (m_slave < 0 || tcgetattr(m_slave, &tio) != 0) {
        return false;
    }
    return (tio.c_iflag & IGNPAR) != 0;
}

int CPtyBridge::Read(std::uint8_t* buffer, int size) {
    if (m_master < 0 || size <= 0) {
        return 0;
    }
    ssize_t n = read(m_master, buffer, static_cast<size_t>(size));
    return n > 0 ? static_cast<int>(n) : 0;
}

int CPtyBridge::Write(const std::uint8_t* bytes, int count) {
    if (m_master < 0 || count <= 0) {
        return 0;
    }
    ssize_t n = write(m_master, bytes, static_cast<size_t>(count));
    return n > 0 ? static_cast<int>(n) : 0;
}

} // namespace zandrel
