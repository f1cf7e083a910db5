#pragma once

#include <string>
#include <string_view>

namespace zandrel {

/// An object-file extension as the settings store it: the text in upper case by code page
/// 1252. Returns true when it has at most 3 characters, each of A-Z, 0-9,
/// ! # $ % & ( ) - ^ _ { } ~ or the code page's Ä Ö Ü ß; upper then holds it.
bool CheckExtension(std::string_view text, std::string& upper);

} // namespace zandrel
