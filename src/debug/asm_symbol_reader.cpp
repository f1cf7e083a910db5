#include "debug/symbol_file_text.h"
#include "debug/symbol_readers.h"

namespace zandrel {

namespace {

bool IsDecimal(std::string_view word) {
    for (const char c : word) {
        if (c < '0' || c > '9') {
            return false;
        }
    }
    return !word.empty();
}

bool IsFlags(std::string_view word) {
    for (const char c : word) {
        if (c < 'A' || c > 'Z') {
            return false;
        }
    }
    return true;
}

} // namespace

SymbolReadResult ReadAsmSymbols(const std::string& path, CSymbolTable& table) {
    SymbolReadResult result;
    const auto lines = ReadSymbolFileLines(path);
    if (!lines) {
        return result;
    }
    result.m_symbols = 0;
    bool inTable = false;
    for (const std::string& line : *lines) {
        if (line.rfind("Symbol Table", 0) == 0) {
            inTable = true;
            continue;
        }
        if (line.rfind("Area Table", 0) == 0) {
            inTable = false;
            continue;
        }
        if (!inTable || line.empty() || line[0] != ' ' || line.size() > 512) {
            continue;
        }
        // "  3 main        008030 R" is a label, "    SUM     =  000030 " an equate; the
        // assembler's own SFR and bit names carry the flag L.
        std::vector<std::string_view> words = SplitWords(line);
        if (words.size() >= 3 && IsDecimal(words[0])) {
            words.erase(words.begin());
        }
        if (words.size() < 2) {
            continue;
        }
        const std::string name(words[0]);
        std::size_t at = 1;
        const bool equate = words[at] == "=";
        if (equate) {
            ++at;
        }
        unsigned long value = 0;
        if (at >= words.size() || words[at].size() < 4 || !ParseHexWord(words[at], value)) {
            continue;
        }
        const std::string_view flags = at + 1 < words.size() ? words[at + 1] : std::string_view();
        if (at + 2 < words.size() || !IsFlags(flags)) {
            continue;
        }
        if (name.front() == '.' || name.find('$') != std::string::npos ||
            (equate && flags.find('L') != std::string_view::npos)) {
            continue;
        }
        if (value > 0xFFFF) {
            ++result.m_skipped;
            continue;
        }
        table.Add({name, static_cast<std::uint16_t>(value),
                   equate ? SymbolKind::kNumber : SymbolKind::kCode, ""});
        ++result.m_symbols;
    }
    return result;
}

} // namespace zandrel
