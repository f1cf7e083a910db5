#pragma once

#include "mcs51/chip_type.h"

#include <string>
#include <vector>

#include <sys/types.h>

namespace zandrel {

/// zandrel-board started for one debugging session: its link lies in a directory of its own,
/// so no session touches the COMn links of the program directory, and the board ends with the
/// session (or with the adapter, should that die first).
class CVirtualBoard {
public:
    CVirtualBoard() = default;
    ~CVirtualBoard();
    CVirtualBoard(const CVirtualBoard&) = delete;
    CVirtualBoard& operator=(const CVirtualBoard&) = delete;

    /// Starts boardPath for the controller and baud rate, with the
    /// extra options after them. Returns an empty text once the board's link is there, else
    /// the German message (with the board's own words when it said any); the board is then
    /// gone again.
    std::string Start(const std::string& boardPath, ChipType chip, int baud,
                      const std::vector<std::string>& extra);
    /// Ends the board (SIGTERM, SIGKILL if it lingers) and removes its directory.
    void Stop();

    bool IsRunning();
    /// The directory that holds the link COM1, with a trailing '/'; empty while stopped.
    const std::string& Dir() const { return m_dir; }
    /// The read end of the board's output, -1 while stopped.
    int OutputFd() const { return m_outputFd; }
    /// Takes the complete lines the board printed since the last call.
    std::vector<std::string> TakeOutputLines();

private:
    void ReadOutput();

    pid_t m_pid = -1;
    int m_outputFd = -1;
    std::string m_dir;
    std::string m_output; // not yet taken
};

} // namespace zandrel
