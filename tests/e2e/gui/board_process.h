#pragma once

#include <QString>
#include <QStringList>

#include <sys/types.h>

/// zandrel-board as a child process: the virtual board with its COMn link in a directory of
/// the test's choosing. The board is ended when the object goes, whatever the test did.
class BoardProcess {
public:
    BoardProcess() = default;
    ~BoardProcess();
    BoardProcess(const BoardProcess&) = delete;
    BoardProcess& operator=(const BoardProcess&) = delete;

    /// Starts the board unthrottled with its link `linkName` in dir, with the extra options
    /// given. Returns true once the link points at the board's pseudo-terminal; false (with
    /// the board's output in Output()) if it ended or did not get there within a generous
    /// time.
    bool Start(const QString& dir, const QStringList& options = {},
               const QString& linkName = QStringLiteral("COM1"));
    /// Ends the board (SIGTERM, SIGKILL if it lingers) and waits for it.
    void Stop();
    /// Returns true while the board process lives.
    bool IsRunning();

    /// Returns what the board printed so far.
    QString Output() const;
    /// Returns the directory of zandrel-board and the monitor images.
    static QString BinDir();

private:
    pid_t m_pid = -1;
    QString m_logPath;
};
