#pragma once

#include <string>
#include <vector>

/// One zandrel-board child process with its pseudo-terminal link COM1 in a private temporary
/// directory. The process is killed when the object goes, and with the test process.
class CBoardProcess {
public:
    CBoardProcess() = default;
    ~CBoardProcess();
    CBoardProcess(const CBoardProcess&) = delete;
    CBoardProcess& operator=(const CBoardProcess&) = delete;

    /// Starts zandrel-board with the given options plus --dir. Returns true once COM1 exists.
    bool Start(const std::vector<std::string>& options);
    /// Ends the process (SIGINT, then SIGKILL) and removes the directory.
    void Stop();

    /// The directory that holds COM1, with a trailing slash: the program directory to give
    /// CTargetLink.
    const std::string& Dir() const { return m_dir; }

private:
    int m_pid = -1;
    std::string m_dir;
};
