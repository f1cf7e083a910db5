#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace zandrel {

/// One end of a Debug Adapter Protocol conversation: messages framed by a Content-Length
/// header, read from one descriptor and written to another (stdin and stdout, or both the
/// same TCP socket). Header lines end in CRLF or a bare LF. Reading never blocks; writing
/// waits until the message is out.
class CDapChannel {
public:
    /// Bodies longer than this are refused and the channel picks up at the next header: a
    /// client cannot make the adapter wait for or hold more than this.
    static constexpr std::size_t kMaxBody = 4u << 20;

    CDapChannel(int inFd, int outFd);

    /// Result of NextMessage.
    enum class Next {
        kNone,      ///< no complete message is buffered
        kMessage,   ///< body holds one message's body
        kBadHeader, ///< a header without a usable Content-Length was dropped; error says why
    };

    /// Reads what the input descriptor holds now. Returns false once the input has ended or
    /// failed (the messages already buffered can still be taken).
    bool ReadAvailable();
    /// Takes the next framed message out of what was read.
    Next NextMessage(std::string& body, std::string& error);
    /// Sends one message body with its header. Returns false if the peer is gone.
    bool Send(std::string_view body);

    /// Adds bytes as if they had been read (for callers that read themselves).
    void Feed(std::string_view bytes) { m_buffer.append(bytes); }
    int InFd() const { return m_inFd; }

private:
    int m_inFd;
    int m_outFd;
    void Resync();

    std::string m_buffer;
    bool m_resync = false; // after a refused message: drop bytes up to the next header
};

} // namespace zandrel
