#pragma once

#include "frame/file_open_dialog.h"

#include <QString>

namespace zandrel {

/// Stands in for the file-open dialog while it exists: every run records the request and
/// "chooses" the path set last (an empty path cancels).
class PickedFile : public FileOpenDialog {
public:
    PickedFile() { FileOpenDialog::Install(this); }
    ~PickedFile() override { FileOpenDialog::Install(nullptr); }
    PickedFile(const PickedFile&) = delete;
    PickedFile& operator=(const PickedFile&) = delete;

    void Choose(const QString& path) { m_path = path; }

    bool Run(const FileOpenRequest& request, QString& path) override {
        m_last = request;
        ++m_runs;
        if (m_path.isEmpty()) {
            return false;
        }
        path = m_path;
        return true;
    }

    int Runs() const { return m_runs; }
    const FileOpenRequest& Last() const { return m_last; }

private:
    QString m_path;
    FileOpenRequest m_last;
    int m_runs = 0;
};

} // namespace zandrel
