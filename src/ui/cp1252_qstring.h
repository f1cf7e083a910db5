#pragma once

#include <QString>

#include <string>
#include <string_view>

namespace zandrel {

/// Code page 1252 bytes as a QString; every byte has its character.
QString Cp1252ToQString(std::string_view bytes);

/// A QString as code page 1252 bytes. A character the code page lacks becomes '?', as an
/// ANSI edit control would store it.
std::string QStringToCp1252(const QString& text);

/// Code page 1252 bytes up to the first NUL as a QString: what an edit control shows.
QString Cp1252CStringToQString(std::string_view bytes);

} // namespace zandrel
