#pragma once

#include <cstdint>
#include <string>

namespace zandrel {

/// The board's end of the serial line: a pseudo-terminal whose slave side stands in for the
/// PC's COM port, reachable through a symbolic link (COM1 -> /dev/pts/N). The bridge keeps the
/// slave open itself, so the PC side may close and re-open it at will without the master
/// seeing a hang-up, and so the line settings the PC makes (its baud rate above all) stay
/// readable here.
class CPtyBridge {
public:
    CPtyBridge() = default;
    ~CPtyBridge();
    CPtyBridge(const CPtyBridge&) = delete;
    CPtyBridge& operator=(const CPtyBridge&) = delete;

    /// Creates the pseudo-terminal in raw mode at `baud` and the link at `linkPath` (an old
    /// symbolic link there is replaced, anything else is left alone). Returns 0, or -1 with a
    /// German message in `error`.
    int Open(const std::string& linkPath, int baud, std::string& error);
    /// Removes the link (only while it still points at our terminal) and closes the terminal.
    void Close();

    bool IsOpen() const { return m_master >= 0; }
    int MasterFd() const { return m_master; }
    const std::string& SlaveName() const { return m_slaveName; }
    const std::string& LinkPath() const { return m_linkPath; }

    /// Bits per second the PC side has set on the line; 0 after B0 (hang up) or when unknown.
    int LineSpeed() const;
    /// True when the PC side asked to drop bytes with framing errors (IGNPAR).
    bool IgnoresFramingErrors() const;

    /// Reads what the PC has sent; returns the number of bytes (0 when none). Errors of the
    /// master, such as EIO while nobody holds the slave, count as "nothing".
    int Read(std::uint8_t* buffer, int size);
    /// Sends bytes to the PC without blocking; returns how many were taken (the rest are
    /// lost, as on a line nobody is listening to).
    int Write(const std::uint8_t* bytes, int count);

    /// Converts a termios speed constant to bits per second (0 for B0 and unknown values).
    static int SpeedToBaud(unsigned speed);
    /// Converts bits per second to the termios speed constant (B9600 for rates it does not know).
    static unsigned BaudToSpeed(int baud);

private:
    int m_master = -1;
    int m_slave = -1;
    std::string m_slaveName;
    std::string m_linkPath;
    bool m_linked = false;
};

} // namespace zandrel
