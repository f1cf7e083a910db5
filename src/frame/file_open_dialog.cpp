#include "frame/file_open_dialog.h"

#include <QFileDialog>
#include <QFileInfo>

namespace {
FileOpenDialog* g_installed = nullptr;

bool RunQtDialog(const FileOpenRequest& request, QString& path) {
    QFileDialog dialog(request.m_owner);
    dialog.setWindowTitle(QString::fromUtf8("Öffnen"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    // The Qt dialog keeps the program's light grey and German texts of its own.
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setOption(QFileDialog::ReadOnly, false);
    // The descriptions already name their patterns; the patterns Qt matches follow them.
    dialog.setOption(QFileDialog::HideNameFilterDetails, true);
    dialog.setLabelText(QFileDialog::LookIn, QStringLiteral("Suchen in:"));
    dialog.setLabelText(QFileDialog::FileName, QStringLiteral("Dateiname:"));
    dialog.setLabelText(QFileDialog::FileType, QStringLiteral("Dateityp:"));
    dialog.setLabelText(QFileDialog::Accept, QString::fromUtf8("Öffnen"));
    dialog.setLabelText(QFileDialog::Reject, QStringLiteral("Abbrechen"));
    const QStringList filters = FileOpenDialog::NameFilters(request.m_filter);
    dialog.setNameFilters(filters);
    if (!filters.isEmpty()) {
        dialog.selectNameFilter(filters.front());
    }
    dialog.selectFile(request.m_initialName);
    if (dialog.exec() != QDialog::Accepted) {
        return false;
    }
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty()) {
        return false;
    }
    path = QFileInfo(chosen.front()).absoluteFilePath();
    return true;
}
} // namespace

void FileOpenDialog::Install(FileOpenDialog* dialog) {
    g_installed = dialog;
}

bool FileOpenDialog::Show(const FileOpenRequest& request, QString& path) {
    if (g_installed != nullptr) {
        return g_installed->Run(request, path);
    }
    return RunQtDialog(request, path);
}

QStringList FileOpenDialog::NameFilters(const QString& filter) {
    QStringList parts = filter.split(QLatin1Char('|'));
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].isEmpty() && parts[i + 1].isEmpty()) {
            break;
        }
        const QString& text = parts[i];
        QString pattern = parts[i + 1];
        // "*.*" means every file, also one without a dot in its name.
        pattern.replace(QStringLiteral("*.*"), QStringLiteral("*"));
        pattern.replace(QLatin1Char(';'), QLatin1Char(' '));
        filters.push_back(text + QStringLiteral(" (") + pattern + QStringLiteral(")"));
    }
    return filters;
}
