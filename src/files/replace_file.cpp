#include "files/replace_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>

namespace zandrel {

std::int16_t ReplaceRegularFile(const std::string& path, std::span<const std::uint8_t> bytes,
                                const FileCalls& calls) {
    std::string target = path;
    struct stat old {};
    const bool exists = ::stat(path.c_str(), &old) == 0;
    if (exists) {
        // A FIFO would block the exit, a write-protected file is the user's to keep.
        if (!S_ISREG(old.st_mode) || ::access(path.c_str(), W_OK) != 0) {
            return -1;
        }
        char resolved[PATH_MAX];
        if (::realpath(path.c_str(), resolved) != nullptr) {
            target = resolved;
        }
    }
    const std::string temp = target + ".tmp" + std::to_string(::getpid());
    ::unlink(temp.c_str()); // left behind by a run that died
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        return -1;
    }
    bool ok = !exists || ::fchmod(fd, old.st_mode & 07777) == 0;
    ok = ok && WriteAll(calls, fd, bytes.data(), bytes.size());
    ok = ok && calls.m_fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    ok = ok && ::rename(temp.c_str(), target.c_str()) == 0;
    if (!ok) {
        ::unlink(temp.c_str());
        return -1;
    }
    // The rename itself reaches the disk with the directory.
    const std::size_t slash = target.rfind('/');
    const std::string dir = slash == std::string::npos ? "." : target.substr(0, slash + 1);
    const int dirFd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return 1;
}

} // namespace zandrel
