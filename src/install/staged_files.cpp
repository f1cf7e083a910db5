/*
 * Keeps an installation's new files under temporary names until Commit renames them into place.
 * Create records each staged file, and Commit or Discard empties that list. The caller must have
 * written and closed the descriptors before Commit.
 */
#include "install/staged_files.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zandrel {

StagedFiles::~StagedFiles() {
    Discard();
}

int StagedFiles::Create(const QByteArray& destination, mode_t mode) {
    struct stat existing {};
    if (::lstat(destination.constData(), &existing) == 0) {
        if (!S_ISREG(existing.st_mode)) {
            errno = EINVAL;
            return -1; // a link would be followed out of the target, a FIFO would block
        }
        // An existing file's permission bits win over the caller's mode; the mask removes the file
        // type.
        mode = existing.st_mode & 07777;
    } else if (errno != ENOENT) {
        return -1;
    }
    const int slash = destination.lastIndexOf('/');
    // /opt/a.hex is staged as /opt/.a.hex. plus six generated characters; the same directory keeps
    // rename within one file system.
    QByteArray staged = destination.left(slash + 1) + '.' + destination.mid(slash + 1) + ".XXXXXX";
    // mkstemp creates with O_EXCL: it never opens what is there already, a link included.
    const int fd = ::mkostemp(staged.data(), O_CLOEXEC);
    if (fd < 0) {
        return -1;
    }
    if (::fchmod(fd, mode) != 0) {
        const int error = errno;
        ::close(fd);
        ::unlink(staged.constData());
        // close and unlink may change errno, which the caller reads.
        errno = error;
        return -1;
    }
    m_entries.append({staged, destination});
    return fd;
}

QList<QByteArray> StagedFiles::Commit() {
    QList<QByteArray> failed;
    for (const Entry& e : m_entries) {
        if (::rename(e.m_staged.constData(), e.m_destination.constData()) != 0) {
            ::unlink(e.m_staged.constData());
            failed.append(e.m_destination);
        }
    }
    m_entries.clear();
    return failed;
}

void StagedFiles::Discard() {
    for (const Entry& e : m_entries) {
        ::unlink(e.m_staged.constData());
    }
    // The destructor then finds nothing left to remove.
    m_entries.clear();
}

} // namespace zandrel
