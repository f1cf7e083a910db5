#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace zandrel {

/// Turns what a program sends through its UART into text for the console, chunk by chunk as
/// it arrives: CR, LF and CR LF each end a line (a CR LF split between two chunks too), a
/// tab stays a tab, a backspace stays '\b' (the console takes back the character before it),
/// every other control character and DEL shows as its code in angle brackets ("<1B>"), the
/// rest are code page 1252 bytes as they came. A line that grows past kMaxLineLength
/// characters goes on in a new one, so that a program that never ends its lines cannot make
/// one line without bound.
class CConsoleText {
public:
    static constexpr std::size_t kMaxLineLength = 1000;

    /// Returns the text for bytes: lines end with '\n'.
    std::string Feed(std::string_view bytes);
    /// A console emptied: the next byte starts a line.
    void Clear();

private:
    void Put(std::string_view text);
    void EndLine(std::string& out);

    std::string m_out;
    std::size_t m_column = 0;
    bool m_afterCr = false;
};

} // namespace zandrel
