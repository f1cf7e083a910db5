#include "debug/symbol_file_text.h"
#include "debug/symbol_readers.h"

#include <regex>

namespace {

SymbolKind KindOfArea(const std::string& name, const std::string& attributes) {
    if (attributes.find("CODE") != std::string::npos) {
        return SymbolKind::kCode;
    }
    if (attributes.find("XDATA") != std::string::npos) {
        return SymbolKind::kXdata;
    }
    if (attributes.find("BIT") != std::string::npos || name == "BSEG") {
        return SymbolKind::kBit;
    }
    if (name == "ISEG" || name == "SSEG") {
        return SymbolKind::kIdata;
    }
    return SymbolKind::kData;
}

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
    static const std::regex area(
        R"(^\.?\s*(\S+)\s+[0-9A-Fa-f]{8}\s+[0-9A-Fa-f]{8}\s+=.*\((.*)\)\s*$)");
    static const std::regex symbol(R"(^([A-Z]:)?\s+([0-9A-Fa-f]{8})\s+(\S+)(\s+\S+)?\s*$)");
    SymbolKind kind = SymbolKind::kCode;
    bool inArea = false;
    std::smatch m;
    for (const std::string& line : *lines) {
        if (line.size() > 512) {
            ++result.m_skipped;
            continue;
        }
        if (std::regex_match(line, m, area)) {
            kind = KindOfArea(m[1].str(), m[2].str());
            inArea = true;
            continue;
        }
        if (!inArea || !std::regex_match(line, m, symbol)) {
            continue;
        }
        const std::string name = m[3].str();
        if (IsLinkerName(name)) {
            continue;
        }
        const unsigned long value = std::stoul(m[2].str(), nullptr, 16);
        if (value > 0xFFFF) {
            ++result.m_skipped;
            continue;
        }
        const std::string module =
            m[4].matched ? m[4].str().substr(m[4].str().find_first_not_of(' ')) : "";
        table.Add({name, static_cast<std::uint16_t>(value), kind, module});
        ++result.m_symbols;
    }
    return result;
}
