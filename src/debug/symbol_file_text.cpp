#include "debug/symbol_file_text.h"

#include "link/hex_digit.h"

#include <fstream>
#include <sys/stat.h>

std::optional<std::vector<std::string>> ReadSymbolFileLines(const std::string& path) {
    struct stat st {};
    // Far beyond any program's symbols: a file this size is not one.
    constexpr off_t kMaxBytes = 64 * 1024 * 1024;
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > kMaxBytes) {
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        lines.push_back(std::move(line));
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
