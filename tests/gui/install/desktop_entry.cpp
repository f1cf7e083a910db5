#include "desktop_entry.h"

namespace zandrel {

bool DesktopEntry::Parse(const QByteArray& text, QString& error) {
    m_groups.clear();
    QString group;
    const QStringList lines = QString::fromUtf8(text).split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) {
            continue;
        }
        if (line.startsWith(QLatin1Char('['))) {
            if (!line.endsWith(QLatin1Char(']'))) {
                error = QStringLiteral("bad group line: ") + line;
                return false;
            }
            group = line.mid(1, line.size() - 2);
            if (m_groups.contains(group)) {
                error = QStringLiteral("group twice: ") + group;
                return false;
            }
            m_groups[group];
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (group.isEmpty() || eq <= 0) {
            error = QStringLiteral("bad line: ") + line;
            return false;
        }
        const QString key = line.left(eq).trimmed();
        for (QChar c : key) {
            if (!(c.isLetterOrNumber() || c == QLatin1Char('-'))) {
                error = QStringLiteral("bad key: ") + key;
                return false;
            }
        }
        if (m_groups[group].contains(key)) {
            error = QStringLiteral("key twice: ") + key;
            return false;
        }
        // Readers strip the blanks around the value.
        m_groups[group][key] = line.mid(eq + 1).trimmed();
    }
    return true;
}

bool DesktopEntry::Unescape(const QString& raw, QString& value) {
    value.clear();
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const QChar c = raw[i];
        if (c.unicode() < 0x20) {
            return false;
        }
        if (c != QLatin1Char('\\')) {
            value += c;
            continue;
        }
        if (++i == raw.size()) {
            return false;
        }
        switch (raw[i].unicode()) {
        case 's':
            value += QLatin1Char(' ');
            break;
        case 'n':
            value += QLatin1Char('\n');
            break;
        case 't':
            value += QLatin1Char('\t');
            break;
        case 'r':
            value += QLatin1Char('\r');
            break;
        case '\\':
            value += QLatin1Char('\\');
            break;
        default:
            return false;
        }
    }
    return true;
}

bool DesktopEntry::SplitExec(const QString& exec, QStringList& argv, QString& error) {
    static const QString kReserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    argv.clear();
    QString arg;
    bool inArg = false;
    for (qsizetype i = 0; i < exec.size(); ++i) {
        const QChar c = exec[i];
        if (c == QLatin1Char('%')) {
            if (i + 1 < exec.size() && exec[i + 1] == QLatin1Char('%')) {
                arg += c;
                inArg = true;
                ++i;
                continue;
            }
            error = QStringLiteral("field code in Exec");
            return false;
        }
        if (c == QLatin1Char(' ')) {
            if (inArg) {
                argv << arg;
                arg.clear();
                inArg = false;
            }
            continue;
        }
        if (c == QLatin1Char('"')) {
            inArg = true;
            for (++i; i < exec.size() && exec[i] != QLatin1Char('"'); ++i) {
                if (exec[i] == QLatin1Char('\\')) {
                    if (i + 1 == exec.size() || !QStringLiteral("\"`$\\").contains(exec[i + 1])) {
                        error = QStringLiteral("bad escape in quotes");
                        return false;
                    }
                    ++i;
                } else if (exec[i] == QLatin1Char('%')) {
                    if (i + 1 == exec.size() || exec[i + 1] != QLatin1Char('%')) {
                        error = QStringLiteral("field code in quotes");
                        return false;
                    }
                    ++i;
                }
                arg += exec[i];
            }
            if (i == exec.size()) {
                error = QStringLiteral("unterminated quote");
                return false;
            }
            continue;
        }
        if (kReserved.contains(c)) {
            error = QStringLiteral("reserved character outside quotes: ") + c;
            return false;
        }
        arg += c;
        inArg = true;
    }
    if (inArg) {
        argv << arg;
    }
    return true;
}

} // namespace zandrel
