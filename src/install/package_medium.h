#pragma once

#include "install/file_entry.h"

#include <QString>

#include <span>

namespace zandrel {

/// The installation medium of an installed package: for an installer in <prefix>/bin/ the
/// package's data directory <prefix>/share/zandrel/, which holds every file the installer
/// copies (the program as a link to <prefix>/bin/zandrel). Empty for any other directory.
QString PackageMediumOf(const QString& installerDir);

/// The directory the installer copies from: workingDir while it holds at least one file of
/// the table, else the package's medium beside the installer, else workingDir all the same
/// (every file is then skipped, as on an empty medium).
QString MediumDir(const QString& workingDir, const QString& installerDir,
                  std::span<const FileEntry> table);

} // namespace zandrel
