#include "install/program_group.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

// The picture lives in a static library, whose resources are not registered by themselves.
// Outside the namespace: the registration function it declares is a global one.
static void RegisterIcon() {
    Q_INIT_RESOURCE(install_icon);
}

namespace zandrel {

namespace {
QString XdgHome(const char* variable, const QString& fallback) {
    const QString value = qEnvironmentVariable(variable);
    // Relative values are invalid and must be ignored.
    if (!value.isEmpty() && QDir::isAbsolutePath(value)) {
        return value;
    }
    return QDir::homePath() + QLatin1Char('/') + fallback;
}

// A file name made only of [a-z0-9-] from a group or item name.
QString Slug(const QString& name) {
    QString slug;
    for (QChar c : name.toLower()) {
        if ((c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
            (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('-')) {
            slug += c;
        }
    }
    return slug.isEmpty() ? QStringLiteral("zandrel") : slug;
}

QString Slash(const QString& directory) {
    return directory.endsWith(QLatin1Char('/')) ? directory : directory + QLatin1Char('/');
}

bool WriteFile(const QString& path, const QByteArray& content) {
    const QFileInfo existing(path);
    // A FIFO or device of that name is not ours to replace.
    if (existing.exists() && !existing.isFile()) {
        return false;
    }
    if (!QDir().mkpath(existing.absolutePath())) {
        return false;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return false;
    }
    file.write(content);
    return file.commit();
}

QString XmlEscaped(const QString& text) {
    return text.toHtmlEscaped();
}
} // namespace

QStringList ProgramGroup::Commands(const QString& group, const QString& directory) {
    return {
        QStringLiteral("[CreateGroup(") + group + QStringLiteral(")]"),
        QStringLiteral("[ShowGroup(") + group + QStringLiteral(",1)]"),
        QStringLiteral("[AddItem(") + directory + QStringLiteral("/zandrel,Zandrel)]"),
    };
}

QByteArray ProgramGroup::Request(const QStringList& commands) {
    QByteArray request;
    for (const QString& line : commands) {
        request += line.toUtf8();
        request += "\r\n";
    }
    request += '\0';
    return request;
}

QString ProgramGroup::ExecArgument(const QString& argument) {
    QString quoted = QStringLiteral("\"");
    for (QChar c : argument) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') ||
            c == QLatin1Char('\\')) {
            quoted += QLatin1Char('\\');
        } else if (c == QLatin1Char('%')) {
            quoted += QLatin1Char('%'); // %% is a literal percent sign, not a field code
        }
        quoted += c;
    }
    quoted += QLatin1Char('"');
    return quoted;
}

bool ProgramGroup::StringValue(const QString& text, QString& value) {
    value.clear();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('\\')) {
            value += QStringLiteral("\\\\");
        } else if (c == QLatin1Char('\n')) {
            value += QStringLiteral("\\n");
        } else if (c == QLatin1Char('\t')) {
            value += QStringLiteral("\\t");
        } else if (c == QLatin1Char('\r')) {
            value += QStringLiteral("\\r");
        } else if (c == QLatin1Char(' ') && (i == 0 || i == text.size() - 1)) {
            value += QStringLiteral("\\s"); // readers trim unescaped spaces at the ends
        } else if (c.unicode() < 0x20 || c.unicode() == 0x7F) {
            return false;
        } else {
            value += c;
        }
    }
    return true;
}

QString ProgramGroup::DataHome() {
    return XdgHome("XDG_DATA_HOME", QStringLiteral(".local/share"));
}

QString ProgramGroup::ConfigHome() {
    return XdgHome("XDG_CONFIG_HOME", QStringLiteral(".config"));
}

QString ProgramGroup::DesktopFile(const QString& item) {
    return QStringLiteral("applications/") + Slug(item) + QStringLiteral(".desktop");
}

QString ProgramGroup::DirectoryFile(const QString& group) {
    return QStringLiteral("desktop-directories/") + Slug(group) + QStringLiteral(".directory");
}

QString ProgramGroup::IconFile() {
    return QStringLiteral("icons/hicolor/48x48/apps/zandrel.png");
}

QString ProgramGroup::MenuFile(const QString& group) {
    return QStringLiteral("menus/applications-merged/") + Slug(group) + QStringLiteral(".menu");
}

bool ProgramGroup::Write(const QString& group, const QString& item, const QString& directory) {
    // The entry must name the program absolutely, whatever directory the menu starts it from.
    const QString dir = QFileInfo(directory).absoluteFilePath();
    QString exec;
    QString path;
    QString groupName;
    QString itemName;
    if (!StringValue(ExecArgument(Slash(dir) + QStringLiteral("zandrel")), exec) ||
        !StringValue(dir, path) || !StringValue(group, groupName) || !StringValue(item, itemName)) {
        return false;
    }
    // The menu shows the program's own picture, written where the user's icons live.
    const QString iconPath = DataHome() + QLatin1Char('/') + IconFile();
    QString icon;
    if (!StringValue(iconPath, icon)) {
        return false;
    }
    const QString desktopId = QFileInfo(DesktopFile(item)).fileName();
    const QString directoryId = QFileInfo(DirectoryFile(group)).fileName();

    const QString desktop = QStringLiteral("[Desktop Entry]\n"
                                           "Type=Application\n"
                                           "Version=1.0\n"
                                           "Name=") +
                            itemName +
                            QStringLiteral("\n"
                                           "Comment=Debugger für 8051-Mikrocontrollerboards\n"
                                           "Exec=") +
                            exec + QStringLiteral("\nPath=") + path + QStringLiteral("\nIcon=") +
                            icon + QStringLiteral("\nTerminal=false\n");
    const QString directoryEntry = QStringLiteral("[Desktop Entry]\n"
                                                  "Type=Directory\n"
                                                  "Version=1.0\n"
                                                  "Name=") +
                                   groupName + QStringLiteral("\n");
    const QString menu =
        QStringLiteral("<!DOCTYPE Menu PUBLIC \"-//freedesktop//DTD Menu 1.0//EN\"\n"
                       " \"http://www.freedesktop.org/standards/menu-spec/1.0/menu.dtd\">\n"
                       "<Menu>\n"
                       "  <Name>Applications</Name>\n"
                       "  <Menu>\n"
                       "    <Name>") +
        XmlEscaped(group) + QStringLiteral("</Name>\n    <Directory>") + XmlEscaped(directoryId) +
        QStringLiteral("</Directory>\n"
                       "    <Include>\n"
                       "      <Filename>") +
        XmlEscaped(desktopId) +
        QStringLiteral("</Filename>\n"
                       "    </Include>\n"
                       "  </Menu>\n"
                       "</Menu>\n");

    RegisterIcon();
    QFile picture(QStringLiteral(":/install/zandrel.png"));
    if (!picture.open(QIODevice::ReadOnly)) {
        return false;
    }
    const QString data = DataHome() + QLatin1Char('/');
    return WriteFile(iconPath, picture.readAll()) &&
           WriteFile(data + DesktopFile(item), desktop.toUtf8()) &&
           WriteFile(data + DirectoryFile(group), directoryEntry.toUtf8()) &&
           WriteFile(ConfigHome() + QLatin1Char('/') + MenuFile(group), menu.toUtf8());
}

} // namespace zandrel
