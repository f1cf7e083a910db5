#include "debug/bounded_file.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zandrel {

namespace bounded_file {

Result Read(const std::string& path, std::string& text) {
    text.clear();
    // O_NONBLOCK: a FIFO put in the file's place must not block the open.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return Result::kMissing;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return Result::kMissing;
    }
    if (static_cast<std::uintmax_t>(st.st_size) > kMaxBytes) {
        ::close(fd);
        return Result::kTooLarge;
    }
    // Read to the bound, not to the size seen: the file may grow while it is read.
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n == 0) {
            break;
        }
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0 || text.size() + static_cast<std::size_t>(n) > kMaxBytes) {
            ::close(fd);
            text.clear();
            return n < 0 ? Result::kMissing : Result::kTooLarge;
        }
        text.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return Result::kRead;
}

} // namespace bounded_file

} // namespace zandrel
