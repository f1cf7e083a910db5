#pragma once

#include "link/serial_channel.h"

#include <string>

namespace zandrel {

/// A serial port of this host. Port n is the path named by an entry "COMn" in the program
/// directory or else in the configuration folder (usually a symbolic link to a tty), else
/// /dev/ttyS0 to /dev/ttyS3.
class PosixSerialChannel : public SerialChannel {
public:
    /// programDir: the directory of the program; configDir: the configuration folder when it
    /// is another one, else empty; each with or without its trailing '/'.
    explicit PosixSerialChannel(std::string programDir, std::string configDir = {});
    ~PosixSerialChannel() override;

    PosixSerialChannel(const PosixSerialChannel&) = delete;
    PosixSerialChannel& operator=(const PosixSerialChannel&) = delete;

    /// Returns the device path of port 1..4 by the rule above, empty for any other port.
    std::string DevicePath(int port) const;

    /// Returns port - 1 as the device id, or -1 (port outside 1..4, device cannot be opened).
    int Open(int port) override;
    int Reopen() override;
    int Configure(int baudIndex) override;
    void Close() override;
    void FlushTransmit() override;
    void FlushReceive() override;
    int WriteByte(std::uint8_t value) override;
    int ReadByte(std::uint8_t& value) override;
    void ClearError() override;
    bool WaitReadable(std::uint32_t timeoutMs) override;
    int Fd() const override;
    bool HungUp() override;

private:
    int OpenPath(const std::string& path, int port);

    std::string m_programDir;
    std::string m_configDir;
    std::string m_lastPath;
    int m_lastPort = 0;
    int m_fd = -1;
    int m_deviceId = -1;
    bool m_error = false;
    bool m_hungUp = false;
};

} // namespace zandrel
