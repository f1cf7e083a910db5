#pragma once

#include <string>
#include <vector>

namespace zandrel {

/// The board's reset button at its terminal: lines typed on standard input, where "r" and
/// Enter asks for a reset. Input that ends or fails (a closed pipe, /dev/null, a terminal the
/// board runs in the background of) is no longer watched, so it never keeps the board awake.
class CConsoleInput {
public:
    /// Watches `fd`; a terminal only while the board is its foreground job.
    explicit CConsoleInput(int fd);

    /// The descriptor to wait on, -1 when nothing is watched.
    int fd() const { return m_fd; }

    /// Reads what is there without blocking; returns the lines completed by it, trimmed.
    std::vector<std::string> ReadLines();
    /// True for the line that presses the reset button: "r".
    static bool IsReset(const std::string& line) { return line == "r" || line == "R"; }
    /// True for the line that switches the board off and on: "p".
    static bool IsPowerCycle(const std::string& line) { return line == "p" || line == "P"; }

private:
    int m_fd;
    std::string m_partial;
};

} // namespace zandrel
