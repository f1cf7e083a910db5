#include "dap/dap_channel.h"

#include <cerrno>
#include <charconv>
#include <poll.h>
#include <unistd.h>

namespace {
constexpr std::string_view kHeaderEnd = "\r\n\r\n";
constexpr std::string_view kLengthField = "content-length:";

std::string Lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return out;
}

// Returns the Content-Length of a header block, or -1 when it has none or an unreadable one.
long long LengthOf(std::string_view header) {
    std::size_t start = 0;
    while (start <= header.size()) {
        std::size_t end = header.find("\r\n", start);
        if (end == std::string_view::npos) {
            end = header.size();
        }
        const std::string line = Lower(header.substr(start, end - start));
        if (line.starts_with(kLengthField)) {
            std::string_view value = std::string_view(line).substr(kLengthField.size());
            while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) {
                value.remove_prefix(1);
            }
            while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) {
                value.remove_suffix(1);
            }
            long long length = -1;
            const auto [ptr, ec] =
                std::from_chars(value.data(), value.data() + value.size(), length);
            if (ec != std::errc() || ptr != value.data() + value.size() || length < 0) {
                return -1;
            }
            return length;
        }
        start = end + 2;
    }
    return -1;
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
            std::string_view bytes(chunk, static_cast<std::size_t>(n));
            if (m_skip > 0) {
                const std::size_t drop = std::min(m_skip, bytes.size());
                m_skip -= drop;
                bytes.remove_prefix(drop);
            }
            m_buffer.append(bytes);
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

CDapChannel::Next CDapChannel::NextMessage(std::string& body, std::string& error) {
    const std::size_t headerEnd = m_buffer.find(kHeaderEnd);
    if (headerEnd == std::string::npos) {
        // A header that never ends is garbage, not a message still on its way.
        if (m_buffer.size() > 4096) {
            m_buffer.clear();
            error = "Kopfzeile ohne Ende verworfen";
            return Next::kBadHeader;
        }
        return Next::kNone;
    }
    const long long length = LengthOf(std::string_view(m_buffer).substr(0, headerEnd));
    if (length < 0) {
        m_buffer.erase(0, headerEnd + kHeaderEnd.size());
        error = "Nachricht ohne gültige Content-Length verworfen";
        return Next::kBadHeader;
    }
    const std::size_t bodyStart = headerEnd + kHeaderEnd.size();
    if (static_cast<unsigned long long>(length) > kMaxBody) {
        const std::size_t have = m_buffer.size() - bodyStart;
        const std::size_t size = static_cast<std::size_t>(length);
        m_skip = have >= size ? 0 : size - have;
        m_buffer.erase(0, have >= size ? bodyStart + size : m_buffer.size());
        error = "Nachricht zu lang (" + std::to_string(length) + " Byte) verworfen";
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
