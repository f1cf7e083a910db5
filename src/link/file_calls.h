#pragma once

#include <cstddef>
#include <string>

namespace zandrel {

/// The system calls through which the programs read and write their files, so that a test
/// can play a disk that fails (a full disk, a read error) without one.
struct FileCalls {
    long (*m_read)(int fd, void* data, std::size_t size);
    long (*m_write)(int fd, const void* data, std::size_t size);
    int (*m_fsync)(int fd);
};

/// Returns the calls of this host.
const FileCalls& SystemFileCalls();

/// Opens path with flags (plus O_CLOEXEC) and mode, without blocking on a FIFO or a device:
/// anything but a regular file is refused. Returns the descriptor, blocking again, or -1
/// with errno set (EINVAL for a file that is not a regular one).
int OpenRegularFile(const std::string& path, int flags, int mode = 0);

/// Reads up to size bytes through calls, again after EINTR and short reads, until the end.
/// Returns the bytes read, or -1 on an error.
long ReadAll(const FileCalls& calls, int fd, void* data, std::size_t size);

/// Writes all size bytes through calls, again after EINTR and short writes.
/// Returns true when every byte was taken.
bool WriteAll(const FileCalls& calls, int fd, const void* data, std::size_t size);

} // namespace zandrel
