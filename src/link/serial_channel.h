#pragma once

#include <cstdint>

namespace zandrel {

/// The host's serial port as the link needs it: open, line format, one byte at a time in each
/// direction without waiting, flushes per direction, a remembered receive error, and a
/// descriptor that becomes readable when bytes arrive.
class SerialChannel {
public:
    virtual ~SerialChannel() = default;

    /// Opens the device of port 1..4. Returns a non-negative device id, or -1.
    virtual int Open(int port) = 0;

    /// Sets raw 8N1 at the baud of index 1..7 (baud_table.h), no flow control.
    /// Returns 0, or -1 (also for an index outside 1..7 or a closed device).
    virtual int Configure(int baudIndex) = 0;

    /// Opens the device of the last successful Open again, by the same path (a device that
    /// went away may come back under it). Returns like Open; -1 if nothing was opened yet.
    virtual int Reopen() { return -1; }

    /// Closes the device; does nothing when it is closed.
    virtual void Close() = 0;

    /// Discards bytes written but not yet sent.
    virtual void FlushTransmit() = 0;

    /// Discards bytes received but not yet read.
    virtual void FlushReceive() = 0;

    /// Returns 1 if the byte was taken, 0 if not (full queue, error, closed); never waits.
    virtual int WriteByte(std::uint8_t value) = 0;

    /// Returns 1 and stores the byte, 0 if none is waiting, -1 on a receive error; never waits.
    /// After an error every read returns -1 until ClearError.
    virtual int ReadByte(std::uint8_t& value) = 0;

    /// Forgets the error a failed read left behind.
    virtual void ClearError() = 0;

    /// Returns true as soon as a read would not come back empty (a byte or an error is there),
    /// false when timeoutMs passed first. May return early; callers loop on their own clock.
    virtual bool WaitReadable(std::uint32_t timeoutMs) = 0;

    /// Returns the descriptor that becomes readable when bytes arrive, -1 while closed.
    virtual int Fd() const = 0;

    /// Returns true once the device went away (the far end hung up, an adapter was
    /// unplugged); nothing more can come through it until it is opened again.
    virtual bool HungUp() { return false; }
};

} // namespace zandrel
