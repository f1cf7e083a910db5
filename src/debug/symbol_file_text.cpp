#include "debug/symbol_file_text.h"

#include "debug/bounded_file.h"
#include "link/hex_digit.h"

namespace zandrel {

std::optional<std::vector<std::string>> ReadSymbolFileLines(const std::string& path) {
    std::string text;
    if (bounded_file::Read(path, text) != bounded_file::Result::kRead) {
        return std::nullopt;
    }
    std::vector<std::string> lines;
    std::string_view rest = text;
    while (!rest.empty()) {
        const std::size_t end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        lines.emplace_back(line);
    }
    return lines;
}

std::vector<std::string_view> SplitWords(std::string_view line) {
    std::vector<std::string_view> words;
    std::size_t at = 0;
    while (at < line.size()) {
        while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) {
            ++at;
        }
        std::size_t end = at;
        while (end < line.size() && line[end] != ' ' && line[end] != '\t') {
            ++end;
        }
        if (end > at) {
            words.push_back(line.substr(at, end - at));
        }
        at = end;
    }
    return words;
}

bool ParseHexWord(std::string_view text, unsigned long& value) {
    if (text.empty() || text.size() > 8) {
        return false;
    }
    value = 0;
    for (const char c : text) {
        const int d = HexDigitValue(static_cast<unsigned char>(c));
        if (d < 0) {
            return false;
        }
        value = value * 16 + static_cast<unsigned long>(d);
    }
    return true;
}

SymbolKind KindOfArea(std::string_view name, std::string_view attributes) {
    if (attributes.find("CODE") != std::string_view::npos) {
        return SymbolKind::kCode;
    }
    if (attributes.find("XDATA") != std::string_view::npos) {
        return SymbolKind::kXdata;
    }
    if (attributes.find("BIT") != std::string_view::npos || name == "BSEG") {
        return SymbolKind::kBit;
    }
    if (name == "ISEG" || name == "SSEG") {
        return SymbolKind::kIdata;
    }
    return SymbolKind::kData;
}

} // namespace zandrel
