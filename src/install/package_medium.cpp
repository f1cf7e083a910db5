#include "install/package_medium.h"

#include "install_dirs.h"

#include <QDir>
#include <QFileInfo>

namespace zandrel {

QString PackageMediumOf(const QString& installerDir) {
    const QString binDir = QString::fromLatin1(kInstallBinDir); // "bin/"
    const QString dir = QDir::cleanPath(installerDir) + QLatin1Char('/');
    if (!dir.endsWith(QLatin1Char('/') + binDir)) {
        return {};
    }
    const QString medium =
        dir.left(dir.size() - binDir.size()) + QString::fromLatin1(kInstallDataDir);
    return QFileInfo(medium).isDir() ? medium : QString();
}

QString MediumDir(const QString& workingDir, const QString& installerDir,
                  std::span<const FileEntry> table) {
    for (const FileEntry& entry : table) {
        if (entry.Name.isEmpty()) {
            break;
        }
        if (QFileInfo::exists(workingDir + QLatin1Char('/') + entry.Name)) {
            return workingDir;
        }
    }
    const QString medium = PackageMediumOf(installerDir);
    return medium.isEmpty() ? workingDir : medium;
}

} // namespace zandrel
