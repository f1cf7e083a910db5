#include "board_process.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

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

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const QByteArray log = m_logPath.toLocal8Bit();
    posix_spawn_file_actions_addopen(&actions, 1, log.constData(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    const int rc = posix_spawn(&m_pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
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
