#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

namespace zandrel {

// A reader of desktop entry files written from the freedesktop rules, independent of the
// installer's writer: what a menu would make of the file.
class DesktopEntry {
public:
    /// Parses text; returns false (with a reason) for anything a strict reader refuses.
    bool Parse(const QByteArray& text, QString& error);

    /// The raw values of one group, keyed by name.
    QMap<QString, QString> Group(const QString& name) const { return m_groups.value(name); }

    /// The value of key in group after the string escapes are undone.
    static bool Unescape(const QString& raw, QString& value);

    /// The argument vector of an Exec value (already unescaped), or false.
    static bool SplitExec(const QString& exec, QStringList& argv, QString& error);

private:
    QMap<QString, QMap<QString, QString>> m_groups;
};

} // namespace zandrel
