#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace zandrel {

/// The menu group of the installed program: a freedesktop menu directory holding one entry
/// that starts the program in its own directory.
class ProgramGroup {
public:
    /// The three group commands for group and directory: "[CreateGroup(group)]",
    /// "[ShowGroup(group,1)]", "[AddItem(directory/zandrel,Zandrel)]".
    static QStringList Commands(const QString& group, const QString& directory);

    /// The commands as one request: each line ended by CR LF, then a NUL byte.
    static QByteArray Request(const QStringList& commands);

    /// One argument of a desktop entry's Exec key, quoted so that no character in it can
    /// change the command (field codes included); before the string escaping of the file.
    static QString ExecArgument(const QString& argument);

    /// text as a value of type string of a desktop entry file, into value.
    /// Returns false for a control character that the format cannot carry.
    static bool StringValue(const QString& text, QString& value);

    /// Writes the group under the user's XDG data and configuration directories
    /// (XDG_DATA_HOME, XDG_CONFIG_HOME, or their defaults below the home directory).
    /// Returns true if every file was written.
    static bool Write(const QString& group, const QString& item, const QString& directory);

    /// The user's XDG data directory (absolute).
    static QString DataHome();
    /// The user's XDG configuration directory (absolute).
    static QString ConfigHome();
    /// The file names written for group and item, relative to their XDG directories.
    static QString DesktopFile(const QString& item);
    static QString DirectoryFile(const QString& group);
    static QString MenuFile(const QString& group);
    /// The program's picture for the entry, under the user's data directory.
    static QString IconFile();
};

} // namespace zandrel
