/*
 * Converts between code page 1252 bytes and QString one character at a time, through the mapping
 * functions of files/cp1252.h.
 */
#include "ui/cp1252_qstring.h"

#include "files/cp1252.h"

#include <QList>

namespace zandrel {

QString Cp1252ToQString(std::string_view bytes) {
    QString text;
    text.reserve(static_cast<qsizetype>(bytes.size()));
    for (const char c : bytes) {
        const char32_t codePoint = Cp1252ToUnicode(static_cast<unsigned char>(c));
        text.append(QString::fromUcs4(&codePoint, 1));
    }
    return text;
}

std::string QStringToCp1252(const QString& text) {
    std::string bytes;
    // UCS-4 joins a surrogate pair into one code point, so such a character gives one byte, not
    // two.
    for (const char32_t codePoint : text.toUcs4()) {
        const int byte = UnicodeToCp1252(codePoint);
        bytes.push_back(byte < 0 ? '?' : static_cast<char>(byte));
    }
    return bytes;
}

QString Cp1252CStringToQString(std::string_view bytes) {
    // Without a NUL, find returns npos and substr keeps the whole text.
    return Cp1252ToQString(bytes.substr(0, bytes.find('\0')));
}

} // namespace zandrel
