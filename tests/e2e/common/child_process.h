#pragma once

#include <csignal>
#include <string>
#include <vector>

#include <sys/types.h>

namespace zandrel {

/// A program a test runs beside itself. It never outlives the test, not even a test that is
/// killed (a time-out, a crash): it is ended when the object goes or the test process dies.
class CChildProcess {
public:
    CChildProcess() = default;
    ~CChildProcess();
    CChildProcess(const CChildProcess&) = delete;
    CChildProcess& operator=(const CChildProcess&) = delete;

    /// Starts args[0] (looked up in PATH when it names no directory) with the other arguments,
    /// its input from /dev/null and its output and errors into outputPath. The descriptor
    /// keepFd, if any, stays open in the child. Returns false if there is no process; a
    /// program that cannot be run ends at once with status 127.
    bool Start(const std::vector<std::string>& args, const std::string& outputPath = "/dev/null",
               int keepFd = -1);
    /// Returns true while the process lives.
    bool IsRunning();
    /// The process id, -1 when none was started.
    pid_t Pid() const { return m_pid; }
    /// Sends the process a signal; false if there is none.
    bool Signal(int signal);
    /// Waits up to timeoutMs for the process to end. Returns true with its wait status.
    bool Wait(int timeoutMs, int& status);
    /// Ends the process with signal, with SIGKILL if it is still there after timeoutMs, and
    /// waits for it.
    void Stop(int signal = SIGTERM, int timeoutMs = 10000);

private:
    pid_t m_pid = -1;
};

} // namespace zandrel
