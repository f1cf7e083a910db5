#pragma once

#include "child_process.h"

#include <string>
#include <vector>

namespace zandrel {

/// zandrel-board as a child process of the test, with its pseudo-terminal link in a
/// directory. The board ends when the object goes, whatever the test did.
class CBoardProcess {
public:
    CBoardProcess() = default;
    ~CBoardProcess();
    CBoardProcess(const CBoardProcess&) = delete;
    CBoardProcess& operator=(const CBoardProcess&) = delete;

    /// Starts zandrel-board with the given options, its link linkName in dir; an empty dir
    /// gets a fresh temporary directory, which Stop removes. Returns true once the link points
    /// at the board's pseudo-terminal and the board has said so; false (with the board's
    /// output in Output()) if it ended or did not get there within a generous time.
    bool Start(const std::vector<std::string>& options, const std::string& dir = {},
               const std::string& linkName = "COM1");
    /// Ends the board (SIGTERM, SIGKILL if it lingers), waits for it and removes its
    /// temporary directory.
    void Stop();
    /// Returns true while the board process lives.
    bool IsRunning() { return m_process.IsRunning(); }
    /// The board's process id (for reading its CPU time).
    pid_t Pid() const { return m_process.Pid(); }
    /// Sends the board a signal (SIGUSR1 presses its reset button).
    bool Signal(int signal) { return m_process.Signal(signal); }

    /// Returns what the board printed so far.
    std::string Output() const;
    /// The directory that holds the link, with a trailing slash: the program directory to
    /// give CTargetLink.
    const std::string& Dir() const { return m_dir; }

private:
    CChildProcess m_process;
    std::string m_dir;
    std::string m_logPath;
    bool m_ownsDir = false;
};

} // namespace zandrel
