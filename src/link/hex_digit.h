#pragma once

namespace zandrel {

/// The value 0..15 of one hexadecimal digit (either case), or -1 for any other character
/// (EOF included).
int HexDigitValue(int c);

} // namespace zandrel
