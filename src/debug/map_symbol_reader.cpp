#include "debug/symbol_file_text.h"
#include "debug/symbol_readers.h"

namespace zandrel {

namespace {

bool IsLinkerName(const std::string& name) {
    return name.find('$') != std::string::npos || name.front() == '.' || name.rfind("l_", 0) == 0 ||
           name.rfind("s_", 0) == 0;
}

} // namespace

SymbolReadResult ReadMapSymbols(const std::string& path, CSymbolTable& table) {
    SymbolReadResult result;
    const auto lines = ReadSymbolFileLines(path);
    if (!lines) {
        return result;
    }
    result.m_symbols = 0;
    SymbolKind kind = SymbolKind::kCode;
    bool inArea = false;
    for (const std::string& line : *lines) {
        if (line.size() > 512) {
            ++result.m_skipped;
            continue;
        }
        // "DSEG    00000000    00000080 =    128. bytes (REL,CON)" starts an area.
        const std::size_t open = line.rfind(" bytes (");
        if (open != std::string::npos && line.back() == ')') {
            std::vector<std::string_view> words = SplitWords(line);
            if (!words.empty() && words.front() == ".") {
                words.erase(words.begin());
            }
            if (!words.empty()) {
                kind = KindOfArea(std::string(words.front()),
                                  line.substr(open + 8, line.size() - open - 9));
                inArea = true;
            }
            continue;
        }
        // "C:   00008099  _main    table_sum", the space letter only in some areas.
        if (!inArea || line.empty() || (line[0] != ' ' && !(line.size() > 1 && line[1] == ':'))) {
            continue;
        }
        std::vector<std::string_view> words = SplitWords(line);
        if (!words.empty() && words.front().size() == 2 && words.front()[1] == ':') {
            words.erase(words.begin());
        }
        unsigned long value = 0;
        if (words.size() < 2 || words.size() > 3 || words[0].size() != 8 ||
            !ParseHexWord(words[0], value)) {
            continue;
        }
        const std::string name(words[1]);
        if (IsLinkerName(name)) {
            continue;
        }
        if (value > 0xFFFF) {
            ++result.m_skipped;
            continue;
        }
        const std::string module = words.size() == 3 ? std::string(words[2]) : std::string();
        table.Add({name, static_cast<std::uint16_t>(value), kind, module});
        ++result.m_symbols;
    }
    return result;
}

} // namespace zandrel
