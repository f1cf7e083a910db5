#include "debug/symbol_file_text.h"
#include "debug/symbol_readers.h"

#include <set>

namespace zandrel {

namespace {

bool IsFlags(std::string_view word) {
    for (const char c : word) {
        if (c < 'A' || c > 'Z') {
            return false;
        }
    }
    return true;
}

bool IsHex(std::string_view word) {
    unsigned long value = 0;
    return word.size() <= 4 && ParseHexWord(word, value);
}

// "   3 PROGRAM1   size   30   flags   28": the areas whose flags lack the absolute bit (08h).
// A label's value in such an area is an offset that the linker has yet to move.
std::set<std::string> RelocatableAreas(const std::vector<std::string>& lines) {
    std::set<std::string> areas;
    bool inAreas = false;
    for (const std::string& line : lines) {
        if (line.rfind("Area Table", 0) == 0) {
            inAreas = true;
            continue;
        }
        const std::vector<std::string_view> w = SplitWords(line);
        unsigned long flags = 0;
        if (inAreas && w.size() == 6 && IsHex(w[0]) && w[4] == "flags" &&
            ParseHexWord(w[5], flags) && (flags & 0x08) == 0) {
            areas.insert(std::string(w[0]));
        }
    }
    return areas;
}

} // namespace

SymbolReadResult ReadAsmSymbols(const std::string& path, CSymbolTable& table) {
    SymbolReadResult result;
    const auto lines = ReadSymbolFileLines(path);
    if (!lines) {
        return result;
    }
    result.m_symbols = 0;
    const std::set<std::string> relocatable = RelocatableAreas(*lines);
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
        if (words.size() >= 3 && words[1] != "=" && IsHex(words[0])) {
            if (relocatable.count(std::string(words[0])) > 0) {
                continue;
            }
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
