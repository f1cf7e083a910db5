#include "debug/listing_addresses.h"
#include "debug/symbol_file_text.h"
#include "debug/symbol_readers.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>

namespace zandrel {

namespace {

// "G$ticks$0_0$0" -> scope "G", name "ticks"; nullopt for a malformed name.
struct CdbName {
    std::string m_scope;
    std::string m_name;
};

std::optional<CdbName> SplitName(std::string_view text) {
    const std::size_t first = text.find('$');
    if (first == std::string_view::npos || first == 0) {
        return std::nullopt;
    }
    const std::size_t second = text.find('$', first + 1);
    if (second == std::string_view::npos || second == first + 1) {
        return std::nullopt;
    }
    return CdbName{std::string(text.substr(0, first)),
                   std::string(text.substr(first + 1, second - first - 1))};
}

// The space letters of the symbol records; R (registers) and Z (none) have no address here,
// I and J are the controller's own registers, which the definition file names.
std::optional<SymbolKind> KindOfSpace(char space) {
    switch (space) {
    case 'C':
    case 'D':
        return SymbolKind::kCode;
    case 'E':
        return SymbolKind::kData;
    case 'B':
    case 'G':
        return SymbolKind::kIdata;
    case 'A':
    case 'F':
        return SymbolKind::kXdata;
    case 'H':
        return SymbolKind::kBit;
    default:
        return std::nullopt;
    }
}

// "G$ticks$0_0$0({2}SI:U),E,0,0": the size in braces; a function's is its pointer's, so 0.
std::uint16_t SizeOfRecord(std::string_view body) {
    const std::size_t open = body.find("({");
    const std::size_t close = body.find('}', open == std::string_view::npos ? 0 : open);
    unsigned long size = 0;
    if (open == std::string_view::npos || close == std::string_view::npos ||
        body.substr(close + 1, 2) == "DF" || close - open - 2 > 5) {
        return 0;
    }
    for (const char c : body.substr(open + 2, close - open - 2)) {
        if (c < '0' || c > '9') {
            return 0;
        }
        size = size * 10 + static_cast<unsigned long>(c - '0');
    }
    return size > 0xFFFF ? 0 : static_cast<std::uint16_t>(size);
}

} // namespace

SymbolReadResult ReadCdbSymbols(const std::string& path, CSymbolTable& table) {
    SymbolReadResult result;
    auto lines = ReadSymbolFileLines(path);
    if (!lines) {
        return result;
    }
    result.m_symbols = 0;
    // A bit at bit address 0 has no L: record; the relocated listing beside has its address.
    if (const auto listing =
            ReadSymbolFileLines(std::filesystem::path(path).replace_extension(".rst").string())) {
        std::string text;
        for (const std::string& line : *lines) {
            text += line + "\n";
        }
        std::string listingText;
        for (const std::string& line : *listing) {
            listingText += line + "\n";
        }
        const std::string records = ListingAddressRecords(listingText, text);
        for (std::size_t start = 0; start < records.size();) {
            const std::size_t end = records.find('\n', start);
            lines->push_back(records.substr(start, end - start));
            start = end + 1;
        }
    }
    // Spaces come from the S: and F: records, addresses from the L: records (after them).
    std::map<std::string, char> spaces;
    std::map<std::string, std::uint16_t> sizes;
    std::map<std::string, unsigned long> ends; // a function's last code byte
    struct Linked {
        CdbName m_name;
        unsigned long m_address;
    };
    std::vector<Linked> linked;
    for (const std::string& line : *lines) {
        if (line.size() < 3 || line[1] != ':') {
            if (!line.empty()) {
                ++result.m_skipped;
            }
            continue;
        }
        const std::string_view body = std::string_view(line).substr(2);
        if (line[0] == 'S' || line[0] == 'F') {
            const auto name = SplitName(body);
            const std::size_t close = body.find("),");
            if (!name || close == std::string_view::npos || close + 2 >= body.size()) {
                ++result.m_skipped;
                continue;
            }
            // A function lives in code whatever space its F: record names: SDCC writes Z there
            // for one whose module was compiled on its own, after an S: record that says C.
            const std::string key = name->m_scope + "$" + name->m_name;
            spaces[key] = line[0] == 'F' ? 'C' : body[close + 2];
            if (line[0] == 'S') {
                sizes[key] = SizeOfRecord(body);
            }
        } else if (line[0] == 'L') {
            const std::size_t colon = body.rfind(':');
            const auto name = SplitName(body.substr(0, colon));
            unsigned long address = 0;
            if (colon == std::string_view::npos || !name ||
                !ParseHexWord(body.substr(colon + 1), address) || address > 0xFFFF) {
                ++result.m_skipped;
                continue;
            }
            // Globals (G) and file-scope names (F<module>); line records (C, A), function ends
            // (XG, XF) and locals (L<function>) are not names of the session's tables.
            if (name->m_scope == "G" || (name->m_scope[0] == 'F' && name->m_scope.size() > 1)) {
                linked.push_back({*name, address});
            } else if (name->m_scope == "XG" || (name->m_scope.rfind("XF", 0) == 0)) {
                ends[name->m_scope.substr(1) + "$" + name->m_name] = address;
            }
        }
    }
    for (const Linked& l : linked) {
        const auto space = spaces.find(l.m_name.m_scope + "$" + l.m_name.m_name);
        if (space == spaces.end()) {
            continue;
        }
        const auto kind = KindOfSpace(space->second);
        if (!kind) {
            continue;
        }
        const std::string module = l.m_name.m_scope == "G" ? "" : l.m_name.m_scope.substr(1);
        Symbol symbol{l.m_name.m_name, static_cast<std::uint16_t>(l.m_address), *kind, module};
        const std::string key = l.m_name.m_scope + "$" + l.m_name.m_name;
        if (const auto end = ends.find(key); end != ends.end() && end->second >= l.m_address) {
            symbol.m_size = static_cast<std::uint16_t>(
                std::min<unsigned long>(end->second - l.m_address + 1, 0xFFFF));
        } else if (const auto size = sizes.find(key); size != sizes.end()) {
            symbol.m_size = size->second;
        }
        table.Add(std::move(symbol));
        ++result.m_symbols;
    }
    return result;
}

} // namespace zandrel
