/*
 * Converts UART bytes to console text, carrying the column and a pending CR from one Feed to the
 * next. Feed sorts the bytes, Put breaks overlong lines, and m_out holds the current chunk's text.
 */
#include "logic/console_text.h"

#include <cstdio>

namespace zandrel {

std::string CConsoleText::Feed(std::string_view bytes) {
    m_out.clear();
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte == '\n' && m_afterCr) {
            m_afterCr = false; // the LF of a CR LF: the line ended at the CR
            continue;
        }
        m_afterCr = byte == '\r';
        if (byte == '\r' || byte == '\n') {
            EndLine(m_out);
        } else if (byte == '\b') {
            // The column is unsigned and must not wrap below 0; the backspace is passed on even
            // there.
            if (m_column > 0) {
                --m_column;
            }
            m_out += '\b';
        } else if (byte == '\t') {
            Put("\t");
        } else if (byte < 0x20 || byte == 0x7F) {
            char code[8];
            std::snprintf(code, sizeof code, "<%02X>", byte);
            Put(code);
        } else {
            Put(std::string_view(&c, 1));
        }
    }
    return m_out;
}

void CConsoleText::Put(std::string_view text) {
    // The break comes before the text, so a code stays whole: "<1B>" at column 997 would reach
    // 1001 and starts a new line.
    if (m_column + text.size() > kMaxLineLength) {
        EndLine(m_out);
    }
    m_out += text;
    m_column += text.size();
}

void CConsoleText::EndLine(std::string& out) {
    out += '\n';
    m_column = 0;
}

void CConsoleText::Clear() {
    m_column = 0;
    m_afterCr = false;
}

} // namespace zandrel
