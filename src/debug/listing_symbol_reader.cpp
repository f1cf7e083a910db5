/*
 * Reads labels with their addresses, kinds and, for variables, sizes from a linker listing into
 * the symbol table. One pass carries state from line to line: an area line sets the kind of the
 * labels below it, and a data label collects the .ds counts that follow it. Symbols are gathered
 * first and added to the table at the end, because a size is complete only after later lines have
 * been read. If the file gives no lines, the table stays untouched.
 */
#include "debug/symbol_file_text.h"
#include "debug/symbol_readers.h"

#include <algorithm>

namespace zandrel {

namespace {

// The linker's listing puts location, code bytes, cycles and the line number in the first 40
// columns and the source line behind them.
constexpr std::size_t kSourceColumn = 40;

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    return text;
}

bool IsNameChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '.' || c == '$';
}

// "main:" or "_main::" at the start of the source; an empty view if it holds no label. Local
// labels ("00101$") and the compiler's debug names carry a '$' and are left out.
std::string_view LabelOf(std::string_view source) {
    const std::size_t colon = source.find(':');
    if (colon == 0 || colon == std::string_view::npos || colon > 64) {
        return {};
    }
    const std::string_view name = source.substr(0, colon);
    // The colon test above has ruled out an empty name, so name[0] exists.
    if (!std::all_of(name.begin(), name.end(), IsNameChar) ||
        name.find('$') != std::string_view::npos || (name[0] >= '0' && name[0] <= '9')) {
        return {};
    }
    return name;
}

// The count of ".ds 2" or ".ds 0x10"; 0 if the statement is not one.
unsigned long ReservedBytes(std::string_view statement) {
    if (statement.substr(0, 3) != ".ds" || statement.size() < 5 ||
        (statement[3] != ' ' && statement[3] != '\t')) {
        return 0;
    }
    std::vector<std::string_view> words = SplitWords(statement.substr(4));
    if (words.empty()) {
        return 0;
    }
    std::string_view count = words[0];
    unsigned long value = 0;
    if (count.substr(0, 2) == "0x" || count.substr(0, 2) == "0X") {
        return ParseHexWord(count.substr(2), value) ? value : 0;
    }
    for (const char c : count) {
        // The limit is tested before each further digit, so value stays below 655360 and cannot
        // overflow; the caller caps the sum.
        if (c < '0' || c > '9' || value > 0xFFFF) {
            return 0;
        }
        value = value * 10 + static_cast<unsigned long>(c - '0');
    }
    return value;
}

} // namespace

SymbolReadResult ReadListingSymbols(const std::string& path, CSymbolTable& table) {
    SymbolReadResult result;
    const auto lines = ReadSymbolFileLines(path);
    if (!lines) {
        return result;
    }
    result.m_symbols = 0;
    SymbolKind kind = SymbolKind::kCode;
    std::vector<Symbol> found;
    bool sizing = false; // the last label was a variable whose .ds lines are still coming
    for (const std::string& line : *lines) {
        if (line.size() <= kSourceColumn || line.size() > 512 || line[kSourceColumn - 1] != ' ') {
            continue;
        }
        const std::string_view source = Trimmed(std::string_view(line).substr(kSourceColumn));
        if (source.substr(0, 6) == ".area " || source.substr(0, 6) == ".area\t") {
            const std::vector<std::string_view> words = SplitWords(source.substr(6));
            if (!words.empty()) {
                kind = KindOfArea(words[0], source);
            }
            sizing = false;
            continue;
        }
        // The location must be the only word in the first 12 columns; otherwise the line counts as
        // having none.
        const std::vector<std::string_view> front =
            SplitWords(std::string_view(line).substr(0, 12));
        unsigned long location = 0;
        const bool located = front.size() == 1 && ParseHexWord(front[0], location);
        const std::string_view label = LabelOf(source);
        std::string_view statement = source;
        if (!label.empty()) {
            // A new label ends the variable before it even if it is skipped itself, so that its
            // .ds bytes are not added to the wrong symbol.
            sizing = false;
            if (!located || location > 0xFFFF) {
                ++result.m_skipped;
                continue;
            }
            found.push_back({std::string(label), static_cast<std::uint16_t>(location), kind, ""});
            sizing = kind != SymbolKind::kCode && kind != SymbolKind::kBit;
            // Passes one colon or two, so that a count on the label's own line is seen: "_buf::
            // .ds 2" leaves ".ds 2".
            const std::size_t rest = source.find_first_not_of(':', label.size());
            statement =
                rest == std::string_view::npos ? std::string_view{} : Trimmed(source.substr(rest));
        }
        // A comment line leaves sizing on, so the .ds may still follow it; the first other
        // statement without a count ends it.
        if (!sizing || statement.empty() || statement[0] == ';') {
            continue;
        }
        const unsigned long bytes = ReservedBytes(statement);
        if (bytes == 0) {
            sizing = false;
            continue;
        }
        Symbol& last = found.back();
        // Several .ds lines add up, and the sum stops at FFFF instead of wrapping round in 16
        // bits.
        last.m_size =
            static_cast<std::uint16_t>(std::min<unsigned long>(last.m_size + bytes, 0xFFFF));
    }
    for (Symbol& s : found) {
        table.Add(std::move(s));
        ++result.m_symbols;
    }
    return result;
}

} // namespace zandrel
