#pragma once

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class QFileDialog;
class QWidget;

namespace zandrel {

/// One file-open dialog as the program asks for it.
struct FileOpenRequest {
    QWidget* m_owner = nullptr;
    QString m_initialName; // also the pattern the dialog starts on
    QString m_filter;      // "text|pattern|text|pattern||"
    bool m_save = false;   // a name to write to: "Speichern unter", no existing file needed
};

/// The one way the program asks the user for a file to open. The program uses the Qt dialog;
/// tests install their own to pick a file.
class FileOpenDialog {
public:
    virtual ~FileOpenDialog() = default;

    /// Returns true with the full path chosen, false when the user cancelled.
    virtual bool Run(const FileOpenRequest& request, QString& path) = 0;

    /// Makes dialog the one in use (not owned); nullptr returns to the Qt dialog.
    static void Install(FileOpenDialog* dialog);

    /// Runs the dialog in use. Returns true with the full path, false on cancel.
    static bool Show(const FileOpenRequest& request, QString& path);

    /// The filter notation "text|pattern|...||" as Qt's name filters: each description with
    /// "(*)" behind it, which the dialog hides; the dialog picks the files itself.
    static QStringList NameFilters(const QString& filter);

    /// The patterns of each entry of the filter notation ("*.*" as "*"), which the dialog
    /// matches against file names without regard to case.
    static std::vector<QStringList> FilterPatterns(const QString& filter);

    /// The program's Qt dialog for the request, not yet shown.
    static std::unique_ptr<QFileDialog> BuildQtDialog(const FileOpenRequest& request);
};

} // namespace zandrel
