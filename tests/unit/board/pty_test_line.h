#pragma once

#include <string>

namespace zandrel {

/// The PC's end of the line in the board tests: opens the COMn link like zandrel does (raw,
/// 8N1, non-blocking) and sets a baud rate.
class PtyTestLine {
public:
    ~PtyTestLine();
    bool Open(const std::string& path, int baud);
    bool SetBaud(int baud);
    void Close();
    void Write(const std::string& bytes);
    /// Whatever has arrived by now.
    std::string ReadAvailable();
    int fd() const { return m_fd; }

private:
    int m_fd = -1;
};

} // namespace zandrel
