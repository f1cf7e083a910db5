#include "frame/file_open_dialog.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSortFilterProxyModel>

namespace zandrel {

namespace {
FileOpenDialog* g_installed = nullptr;

// Qt's own name filters cannot take every character an extension may hold (umlauts,
// parentheses), so Qt lists every file and this model keeps those of the chosen entry.
class PatternFilter : public QSortFilterProxyModel {
public:
    explicit PatternFilter(QObject* parent) : QSortFilterProxyModel(parent) {}

    void SetPatterns(const QStringList& patterns) {
        m_patterns.clear();
        for (const QString& pattern : patterns) {
            m_patterns.push_back(
                QRegularExpression(QRegularExpression::wildcardToRegularExpression(pattern),
                                   QRegularExpression::CaseInsensitiveOption));
        }
        invalidateFilter();
    }

protected:
    bool filterAcceptsRow(int row, const QModelIndex& parent) const override {
        const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
        if (files == nullptr) {
            return true;
        }
        const QModelIndex index = files->index(row, 0, parent);
        if (files->isDir(index)) {
            return true;
        }
        const QString name = files->fileName(index);
        for (const QRegularExpression& pattern : m_patterns) {
            if (pattern.match(name).hasMatch()) {
                return true;
            }
        }
        return false;
    }

private:
    std::vector<QRegularExpression> m_patterns;
};

// A typed pattern lists its files, as the system's own open dialog does it; any other typed
// name is taken as it is, existing or not.
class OpenDialog : public QFileDialog {
public:
    OpenDialog(QWidget* owner, PatternFilter*& filter) : QFileDialog(owner) {
        m_filter = new PatternFilter(this);
        filter = m_filter;
    }

    void accept() override {
        const auto* edit = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        const QString typed = edit != nullptr ? edit->text().trimmed() : QString();
        if (typed.contains(QLatin1Char('*')) || typed.contains(QLatin1Char('?'))) {
            m_filter->SetPatterns(typed.split(QLatin1Char(';'), Qt::SkipEmptyParts));
            return;
        }
        QFileDialog::accept();
    }

private:
    PatternFilter* m_filter = nullptr;
};

bool RunQtDialog(const FileOpenRequest& request, QString& path) {
    const std::unique_ptr<QFileDialog> dialog = FileOpenDialog::BuildQtDialog(request);
    if (dialog->exec() != QDialog::Accepted) {
        return false;
    }
    const QStringList chosen = dialog->selectedFiles();
    if (chosen.isEmpty()) {
        return false;
    }
    path = QFileInfo(chosen.front()).absoluteFilePath();
    return true;
}
} // namespace

std::unique_ptr<QFileDialog> FileOpenDialog::BuildQtDialog(const FileOpenRequest& request) {
    PatternFilter* filter = nullptr;
    std::unique_ptr<QFileDialog> dialog = std::make_unique<OpenDialog>(request.m_owner, filter);
    dialog->setWindowTitle(request.m_save ? QStringLiteral("Speichern unter")
                                          : QString::fromUtf8("Öffnen"));
    dialog->setAcceptMode(request.m_save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // A typed name that does not exist goes to the open command, which has its own message.
    dialog->setFileMode(QFileDialog::AnyFile);
    // The Qt dialog keeps the program's light grey and German texts of its own.
    dialog->setOption(QFileDialog::DontUseNativeDialog, true);
    dialog->setOption(QFileDialog::ReadOnly, false);
    dialog->setOption(QFileDialog::DontConfirmOverwrite, true);
    // The descriptions already name their patterns; the patterns Qt matches follow them.
    dialog->setOption(QFileDialog::HideNameFilterDetails, true);
    dialog->setLabelText(QFileDialog::LookIn, QStringLiteral("Suchen in:"));
    dialog->setLabelText(QFileDialog::FileName, QStringLiteral("Dateiname:"));
    dialog->setLabelText(QFileDialog::FileType, QStringLiteral("Dateityp:"));
    dialog->setLabelText(QFileDialog::Accept, request.m_save ? QStringLiteral("Speichern")
                                                             : QString::fromUtf8("Öffnen"));
    dialog->setLabelText(QFileDialog::Reject, QStringLiteral("Abbrechen"));

    dialog->setProxyModel(filter);
    const QStringList names = NameFilters(request.m_filter);
    const std::vector<QStringList> patterns = FilterPatterns(request.m_filter);
    dialog->setNameFilters(names);
    // The entry shown in the type box picks the files, however it was chosen.
    if (auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"))) {
        QObject::connect(types, &QComboBox::currentIndexChanged, filter, [filter, patterns](int i) {
            if (i >= 0 && static_cast<std::size_t>(i) < patterns.size()) {
                filter->SetPatterns(patterns[static_cast<std::size_t>(i)]);
            }
        });
    }
    if (!names.isEmpty()) {
        dialog->selectNameFilter(names.front());
        filter->SetPatterns(patterns.front());
    }
    dialog->selectFile(request.m_initialName);
    return dialog;
}

void FileOpenDialog::Install(FileOpenDialog* dialog) {
    g_installed = dialog;
}

bool FileOpenDialog::Show(const FileOpenRequest& request, QString& path) {
    if (g_installed != nullptr) {
        return g_installed->Run(request, path);
    }
    return RunQtDialog(request, path);
}

std::vector<QStringList> FileOpenDialog::FilterPatterns(const QString& filter) {
    const QStringList parts = filter.split(QLatin1Char('|'));
    std::vector<QStringList> entries;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].isEmpty() && parts[i + 1].isEmpty()) {
            break;
        }
        QStringList patterns = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (QString& pattern : patterns) {
            // "*.*" means every file, also one without a dot in its name.
            if (pattern == QStringLiteral("*.*")) {
                pattern = QStringLiteral("*");
            }
        }
        entries.push_back(patterns);
    }
    return entries;
}

QStringList FileOpenDialog::NameFilters(const QString& filter) {
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].isEmpty() && parts[i + 1].isEmpty()) {
            break;
        }
        // Qt matches nothing itself: the pattern would not survive its parser for every
        // extension; the dialog's own model picks the files.
        filters.push_back(parts[i] + QStringLiteral(" (*)"));
    }
    return filters;
}

} // namespace zandrel
