#include "board_process.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <csignal>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {
// The CI machine may be slow and loaded: waits are generous, never part of what is checked.
constexpr int kStartTimeoutMs = 30000;
constexpr int kStopTimeoutMs = 10000;
} // namespace

BoardProcess::~BoardProcess() {
    Stop();
}

QString BoardProcess::BinDir() {
    const QByteArray dir = qgetenv("ZANDREL_BIN_DIR");
    return dir.isEmpty() ? QString() : QString::fromLocal8Bit(dir);
}

bool BoardProcess::Start(const QString& dir, const QStringList& options, const QString& linkName) {
    Stop();
    const QString program = BinDir() + QStringLiteral("/zandrel-board");
    m_logPath = dir + QStringLiteral("/board-") + linkName + QStringLiteral(".log");

    QList<QByteArray> args = {program.toLocal8Bit(),       QByteArrayLiteral("--unthrottled"),
                              QByteArrayLiteral("--dir"),  dir.toLocal8Bit(),
                              QByteArrayLiteral("--port"), linkName.toLocal8Bit()};
    for (const QString& option : options) {
        args.push_back(option.toLocal8Bit());
    }
    std::vector<char*> argv;
    for (QByteArray& arg : args) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);

    const QByteArray log = m_logPath.toLocal8Bit();
    const pid_t parent = getpid();
    m_pid = fork();
    if (m_pid == 0) {
        // The board goes with the test, even when the test is killed (a time-out, a crash):
        // an unthrottled board left behind would spin for ever.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent) {
            _exit(127);
        }
        const int out = open(log.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        const int in = open("/dev/null", O_RDONLY | O_CLOEXEC);
        if (out < 0 || in < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(out, 2) < 0) {
            _exit(127);
        }
        execv(argv[0], argv.data());
        _exit(127);
    }
    if (m_pid < 0) {
        m_pid = -1;
        return false;
    }

    // The board prints its line after the link points at its pseudo-terminal.
    const QString link = dir + QLatin1Char('/') + linkName;
    QDeadlineTimer deadline(kStartTimeoutMs);
    while (!deadline.hasExpired()) {
        if (!IsRunning()) {
            return false;
        }
        const QFileInfo info(link);
        if (info.isSymLink() && info.symLinkTarget().startsWith(QStringLiteral("/dev/")) &&
            Output().contains(QStringLiteral(" -> /dev/"))) {
            return true;
        }
        QThread::msleep(20);
    }
    return false;
}

bool BoardProcess::IsRunning() {
    if (m_pid <= 0) {
        return false;
    }
    int status = 0;
    if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
        m_pid = -1;
        return false;
    }
    return true;
}

void BoardProcess::Stop() {
    if (m_pid <= 0) {
        return;
    }
    kill(m_pid, SIGTERM);
    QDeadlineTimer deadline(kStopTimeoutMs);
    int status = 0;
    while (waitpid(m_pid, &status, WNOHANG) == 0) {
        if (deadline.hasExpired()) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, &status, 0);
            break;
        }
        QThread::msleep(10);
    }
    m_pid = -1;
}

QString BoardProcess::Output() const {
    QFile file(m_logPath);
    if (!file.open(QIODevice::ReadOnly)) {
        return QString();
    }
    return QString::fromUtf8(file.readAll());
}
