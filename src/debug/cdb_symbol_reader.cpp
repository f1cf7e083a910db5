#include "debug/debug_info.h"
#include "debug/symbol_readers.h"

#include <algorithm>
#include <optional>
#include <set>
#include <tuple>

namespace zandrel {

namespace {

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

} // namespace

SymbolReadResult ReadCdbSymbols(const CDebugInfo& info, CSymbolTable& table) {
    SymbolReadResult result;
    result.m_symbols = 0;
    result.m_skipped = info.skippedRecords;
    // A function lives in code whatever space its records name (SDCC writes Z in the F:
    // record of one whose module was compiled on its own); it runs to its end label.
    std::set<std::tuple<std::string, std::string>> functions;
    for (const CdbFunction& f : info.functions) {
        functions.emplace(f.file, f.name);
        if (!f.hasStart) {
            continue;
        }
        Symbol symbol{f.name, f.start, SymbolKind::kCode, f.file};
        if (f.hasEnd && f.end >= f.start) {
            symbol.m_size = static_cast<std::uint16_t>(std::min(f.end - f.start + 1, 0xFFFF));
        }
        table.Add(std::move(symbol));
        ++result.m_symbols;
    }
    // Globals and file-scope names; locals are the source level's.
    for (const CdbSymbol& s : info.symbols) {
        if (s.scope == CdbSymbol::Scope::Local || !s.hasAddress ||
            functions.count({s.owner, s.name}) != 0) {
            continue;
        }
        const auto kind = KindOfSpace(s.space);
        if (!kind) {
            continue;
        }
        Symbol symbol{s.name, s.address, *kind, s.owner};
        symbol.m_size = static_cast<std::uint16_t>(std::clamp(s.type.size, 0, 0xFFFF));
        table.Add(std::move(symbol));
        ++result.m_symbols;
    }
    return result;
}

} // namespace zandrel
