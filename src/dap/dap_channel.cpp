#include "dap/dap_channel.h"

#include <cerrno>
#include <charconv>
#include <poll.h>
#include <unistd.h>

namespace zandrel {

namespace {
constexpr std::string_view kLengthField = "content-length:";
// A header longer than this is garbage, not a message still on its way.
constexpr std::size_t kMaxHeader = 4096;

std::string Lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return out;
}

// Finds the empty line that ends a header: CRLF lines as the protocol has them, bare LF
// lines as some clients send them. Returns the header's length and the first body byte.
bool HeaderEnd(std::string_view buffer, std::size_t& headerLength, std::size_t& bodyStart) {
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = buffer.find('\n', start);
        if (end == std::string_view::npos) {
            return false;
        }
        const std::size_t lineLength = end - start;
        if (lineLength == 0 || (lineLength == 1 && buffer[start] == '\r')) {
            headerLength = start;
            bodyStart = end + 1;
            return true;
        }
        start = end + 1;
    }
}

// Returns the Content-Length of a header block, or -1 when it has none or an unreadable one;
// -2 for one too large to hold.
long long LengthOf(std::string_view header) {
    std::size_t start = 0;
    while (start < header.size()) {
        std::size_t end = header.find('\n', start);
        if (end == std::string_view::npos) {
            end = header.size();
        }
        const std::string line = Lower(header.substr(start, end - start));
        if (line.starts_with(kLengthField)) {
            std::string_view value = std::string_view(line).substr(kLengthField.size());
            while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) {
                value.remove_prefix(1);
            }
            while (!value.empty() &&
                   (value.back() == ' ' || value.back() == '\t' || value.back() == '\r')) {
                value.remove_suffix(1);
            }
            long long length = -1;
            const auto [ptr, ec] =
                std::from_chars(value.data(), value.data() + value.size(), length);
            if (ec == std::errc::result_out_of_range && ptr == value.data() + value.size() &&
                !value.empty() && value.front() != '-') {
                return -2;
            }
            if (ec != std::errc() || ptr != value.data() + value.size() || length < 0) {
                return -1;
            }
            return length;
        }
        start = end + 1;
    }
    return -1;
}

// Where the next header may begin: the next Content-Length field, npos if none is in sight.
// The refused body may end anywhere, so the field need not start a line.
std::size_t NextHeader(std::string_view buffer) {
    return Lower(buffer).find(kLengthField);
}
} // namespace

CDapChannel::CDapChannel(int inFd, int outFd) : m_inFd(inFd), m_outFd(outFd) {}

bool CDapChannel::ReadAvailable() {
    char chunk[65536];
    for (;;) {
        pollfd p{m_inFd, POLLIN, 0};
        if (::poll(&p, 1, 0) <= 0 || (p.revents & (POLLIN | POLLHUP | POLLERR)) == 0) {
            return true;
        }
        const ssize_t n = ::read(m_inFd, chunk, sizeof chunk);
        if (n > 0) {
            m_buffer.append(chunk, static_cast<std::size_t>(n));
            if (m_resync) {
                Resync();
            }
            if (static_cast<std::size_t>(n) < sizeof chunk) {
                return true;
            }
            continue;
        }
        if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) {
            return true;
        }
        return false;
    }
}

void CDapChannel::Resync() {
    const std::size_t at = NextHeader(m_buffer);
    if (at != std::string::npos) {
        m_buffer.erase(0, at);
        m_resync = false;
        return;
    }
    // Keep only what may be the start of a field name cut by the read.
    const std::size_t keep = std::min(m_buffer.size(), kLengthField.size());
    m_buffer.erase(0, m_buffer.size() - keep);
}

CDapChannel::Next CDapChannel::NextMessage(std::string& body, std::string& error) {
    if (m_resync) {
        Resync();
        if (m_resync) {
            return Next::kNone;
        }
    }
    std::size_t headerLength = 0;
    std::size_t bodyStart = 0;
    if (!HeaderEnd(m_buffer, headerLength, bodyStart)) {
        if (m_buffer.size() > kMaxHeader) {
            m_buffer.clear();
            m_resync = true;
            error = "Kopfzeile ohne Ende verworfen";
            return Next::kBadHeader;
        }
        return Next::kNone;
    }
    const long long length = LengthOf(std::string_view(m_buffer).substr(0, headerLength));
    if (length == -1) {
        m_buffer.erase(0, bodyStart);
        error = "Nachricht ohne gültige Content-Length verworfen";
        return Next::kBadHeader;
    }
    if (length == -2 || static_cast<unsigned long long>(length) > kMaxBody) {
        // Waiting for such a body would leave the adapter deaf: the bytes up to the next
        // header are dropped instead, whatever the length claimed.
        m_buffer.erase(0, bodyStart);
        m_resync = true;
        error = "Nachricht zu lang (Content-Length " +
                (length == -2 ? std::string("übergroß") : std::to_string(length)) + ") verworfen";
        return Next::kBadHeader;
    }
    const std::size_t size = static_cast<std::size_t>(length);
    if (m_buffer.size() - bodyStart < size) {
        return Next::kNone;
    }
    body.assign(m_buffer, bodyStart, size);
    m_buffer.erase(0, bodyStart + size);
    return Next::kMessage;
}

bool CDapChannel::Send(std::string_view body) {
    std::string frame = "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n";
    frame.append(body);
    std::string_view rest = frame;
    while (!rest.empty()) {
        const ssize_t n = ::write(m_outFd, rest.data(), rest.size());
        if (n > 0) {
            rest.remove_prefix(static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd p{m_outFd, POLLOUT, 0};
            if (::poll(&p, 1, 5000) <= 0) {
                return false;
            }
            continue;
        }
        return false;
    }
    return true;
}

} // namespace zandrel
