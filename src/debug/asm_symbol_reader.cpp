#include "debug/symbol_file_text.h"
#include "debug/symbol_readers.h"

#include <regex>

SymbolReadResult ReadAsmSymbols(const std::string& path, CSymbolTable& table) {
    SymbolReadResult result;
    const auto lines = ReadSymbolFileLines(path);
    if (!lines) {
        return result;
    }
    result.m_symbols = 0;
    // "  3 main        008030 R" is a label, "    SUM     =  000030 " an equate; the
    // assembler's own SFR and bit names carry the flag L.
    static const std::regex entry(
        R"(^\s+(\d+\s+)?([A-Za-z_.$][\w.$]*)\s+(=\s+)?([0-9A-Fa-f]{4,8})\s*([A-Z]*)\s*$)");
    bool inTable = false;
    std::smatch m;
    for (const std::string& line : *lines) {
        if (line.rfind("Symbol Table", 0) == 0) {
            inTable = true;
            continue;
        }
        if (line.rfind("Area Table", 0) == 0) {
            inTable = false;
            continue;
        }
        if (!inTable || line.size() > 512 || !std::regex_match(line, m, entry)) {
            continue;
        }
        const std::string name = m[2].str();
        const std::string flags = m[5].str();
        const bool equate = m[3].matched;
        if (name.front() == '.' || name.find('$') != std::string::npos ||
            (equate && flags.find('L') != std::string::npos)) {
            continue;
        }
        const unsigned long value = std::stoul(m[4].str(), nullptr, 16);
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
