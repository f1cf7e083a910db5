#pragma once

#include <string>
#include <string_view>

namespace zandrel {

/// The Unicode code point of a code page 1252 byte. The five bytes the code page leaves
/// undefined (81h, 8Dh, 8Fh, 90h, 9Dh) map to the C1 controls of the same value, so that
/// every byte survives a round trip.
char32_t Cp1252ToUnicode(unsigned char byte);

/// The code page 1252 byte of a code point. Returns 0..255, or -1 if it has none.
int UnicodeToCp1252(char32_t codePoint);

/// Code page 1252 bytes as UTF-8.
std::string Cp1252ToUtf8(std::string_view bytes);

/// UTF-8 as code page 1252 bytes into out. Returns false (out then holds no usable text) for
/// malformed UTF-8 or a character the code page lacks.
bool Utf8ToCp1252(std::string_view utf8, std::string& out);

/// The capital of a code page 1252 letter: a-z, the accented small letters and their kin
/// (à..þ except ÷, š, œ, ž, ÿ); every other byte, ß and µ included, stays.
unsigned char Cp1252ToUpper(unsigned char byte);

/// Cp1252ToUpper applied to every byte.
std::string Cp1252ToUpper(std::string_view bytes);

} // namespace zandrel
