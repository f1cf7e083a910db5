#include "xvfb_server.h"

#include <QByteArray>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {
constexpr int kStartTimeoutMs = 30000;
} // namespace

XvfbServer::~XvfbServer() {
    Stop();
}

bool XvfbServer::Start() {
    Stop();
    int fds[2];
    if (pipe(fds) != 0) {
        return false;
    }
    // Xvfb writes the number of the display it took to this descriptor once it is ready.
    const std::string writeFd = std::to_string(fds[1]);
    std::vector<std::string> args = {"Xvfb",        "-displayfd", writeFd, "-screen", "0",
                                     "1024x768x24", "-nolisten",  "tcp",   "-noreset"};
    std::vector<char*> argv;
    for (std::string& arg : args) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const int rc = posix_spawnp(&m_pid, "Xvfb", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (rc != 0) {
        m_pid = -1;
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
    if (m_pid > 0) {
        kill(m_pid, SIGTERM);
        int status = 0;
        while (waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
        }
        m_pid = -1;
    }
    m_display.clear();
}
