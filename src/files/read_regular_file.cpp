/*
 * Reads a whole file of limited size into memory and hands it over only after the complete read
 * has succeeded.
 */
#include "files/read_regular_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace zandrel {

ReadFileResult ReadRegularFile(const std::string& path, std::size_t maxSize, std::string& bytes,
                               const FileCalls& calls) {
    bytes.clear();
    const int fd = OpenRegularFile(path, O_RDONLY);
    if (fd < 0) {
        return errno == ENOENT ? ReadFileResult::kMissing : ReadFileResult::kNotOurs;
    }
    // One byte beyond the limit is requested, so an oversized file shows itself by got exceeding
    // maxSize, without asking for its size.
    std::string read(maxSize + 1, '\0');
    const long got = ReadAll(calls, fd, read.data(), read.size());
    ::close(fd);
    if (got < 0 || static_cast<std::size_t>(got) > maxSize) {
        return ReadFileResult::kNotOurs;
    }
    read.resize(static_cast<std::size_t>(got));
    bytes = std::move(read);
    return ReadFileResult::kRead;
}

} // namespace zandrel
