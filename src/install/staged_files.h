#pragma once

#include <QByteArray>
#include <QList>

#include <sys/types.h>

namespace zandrel {

/// The new files of one installation, each written beside its final name and renamed into
/// place only when all of them are written: a full disk or any other error leaves every old
/// file as it was, and no half-written file takes a final name. A name in the target that is
/// a link, a directory, a FIFO or a device is never written through.
class StagedFiles {
public:
    StagedFiles() = default;
    /// Removes what was staged and not committed.
    ~StagedFiles();
    StagedFiles(const StagedFiles&) = delete;
    StagedFiles& operator=(const StagedFiles&) = delete;

    /// Creates a new file beside destination for its contents, with mode unless destination
    /// is a regular file already (then its own mode). Returns the descriptor (the caller
    /// closes it), or -1 when destination is no regular file or the file cannot be created.
    int Create(const QByteArray& destination, mode_t mode);
    /// Renames every staged file onto its destination. Returns the destinations that could
    /// not be replaced; their staged files are removed.
    QList<QByteArray> Commit();
    /// Removes every staged file; the destinations stay as they were.
    void Discard();

private:
    struct Entry {
        QByteArray m_staged;
        QByteArray m_destination;
    };
    QList<Entry> m_entries;
};

} // namespace zandrel
