#include "debug/symbol_table.h"

#include <algorithm>

namespace zandrel {

namespace {

bool IsControllerName(SymbolKind kind) {
    return kind == SymbolKind::kSfr || kind == SymbolKind::kSfrBit;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

std::optional<std::uint16_t> HexAddress(std::string_view text) {
    if (!text.empty() && (text.back() == 'h' || text.back() == 'H')) {
        text.remove_suffix(1);
    }
    if (text.empty() || text.size() > 4) {
        return std::nullopt;
    }
    std::uint16_t value = 0;
    for (const char c : text) {
        const int d = HexDigit(c);
        if (d < 0) {
            return std::nullopt;
        }
        value = static_cast<std::uint16_t>(value * 16 + d);
    }
    return value;
}

} // namespace

std::string CSymbolTable::KeyOf(const Symbol& symbol) {
    return symbol.m_name + '\0' + std::to_string(symbol.m_address) + '\0' +
           std::to_string(static_cast<int>(symbol.m_kind));
}

void CSymbolTable::Add(Symbol symbol) {
    if (symbol.m_name.empty() || !m_keys.insert(KeyOf(symbol)).second) {
        return;
    }
    m_symbols.push_back(std::move(symbol));
}

void CSymbolTable::Rekey() {
    m_keys.clear();
    for (const Symbol& s : m_symbols) {
        m_keys.insert(KeyOf(s));
    }
}

void CSymbolTable::ClearProgram() {
    std::erase_if(m_symbols, [](const Symbol& s) { return !IsControllerName(s.m_kind); });
    Rekey();
}

void CSymbolTable::ClearController() {
    std::erase_if(m_symbols, [](const Symbol& s) { return IsControllerName(s.m_kind); });
    Rekey();
}

const Symbol* CSymbolTable::Find(std::string_view name) const {
    if (name.empty()) {
        return nullptr;
    }
    const auto exact = [this](std::string_view n) -> const Symbol* {
        for (const Symbol& s : m_symbols) {
            if (s.m_name == n) {
                return &s;
            }
        }
        return nullptr;
    };
    if (const Symbol* s = exact(name)) {
        return s;
    }
    if (name.front() == '_') {
        return exact(name.substr(1));
    }
    return exact("_" + std::string(name));
}

std::optional<std::uint16_t> CSymbolTable::Resolve(std::string_view text) const {
    while (!text.empty() && text.front() == ' ') {
        text.remove_prefix(1);
    }
    while (!text.empty() && text.back() == ' ') {
        text.remove_suffix(1);
    }
    // Four hex digits are an address even where a symbol has that name (ADD0 and the like).
    if (text.size() == 4) {
        if (const auto hex = HexAddress(text)) {
            return hex;
        }
    }
    if (const Symbol* s = Find(text)) {
        return s->m_address;
    }
    return HexAddress(text);
}

const Symbol* CSymbolTable::FirstOf(SymbolKind kind, std::uint16_t address) const {
    for (const Symbol& s : m_symbols) {
        if (s.m_kind == kind && s.m_address == address) {
            return &s;
        }
    }
    return nullptr;
}

const Symbol* CSymbolTable::CodeLabelAt(std::uint16_t address) const {
    return FirstOf(SymbolKind::kCode, address);
}

const Symbol* CSymbolTable::CodeLabelBelow(std::uint16_t address) const {
    const Symbol* best = nullptr;
    for (const Symbol& s : m_symbols) {
        if (s.m_kind == SymbolKind::kCode && s.m_address <= address &&
            (best == nullptr || s.m_address > best->m_address)) {
            best = &s;
        }
    }
    return best;
}

const Symbol* CSymbolTable::DirectAt(std::uint8_t address) const {
    if (address >= 0x80) {
        return FirstOf(SymbolKind::kSfr, address);
    }
    return FirstOf(SymbolKind::kData, address);
}

const Symbol* CSymbolTable::BitAt(std::uint8_t address) const {
    if (const Symbol* s = FirstOf(SymbolKind::kBit, address)) {
        return s;
    }
    return FirstOf(SymbolKind::kSfrBit, address);
}

const Symbol* CSymbolTable::XdataAt(std::uint16_t address) const {
    return FirstOf(SymbolKind::kXdata, address);
}

NamedPlace CSymbolTable::PlaceOf(std::uint16_t address,
                                 std::initializer_list<SymbolKind> kinds) const {
    const auto wanted = [kinds](SymbolKind kind) {
        return std::find(kinds.begin(), kinds.end(), kind) != kinds.end();
    };
    const Symbol* inside = nullptr;
    for (const Symbol& s : m_symbols) {
        if (!wanted(s.m_kind) || IsControllerName(s.m_kind) || s.m_address > address) {
            continue;
        }
        if (s.m_address == address) {
            return {s.m_name, 0};
        }
        if (address - s.m_address < s.m_size &&
            (inside == nullptr || s.m_address > inside->m_address)) {
            inside = &s;
        }
    }
    if (inside == nullptr) {
        return {};
    }
    return {inside->m_name, static_cast<unsigned>(address - inside->m_address)};
}

std::size_t CSymbolTable::ProgramSymbolCount() const {
    return static_cast<std::size_t>(
        std::count_if(m_symbols.begin(), m_symbols.end(),
                      [](const Symbol& s) { return !IsControllerName(s.m_kind); }));
}

} // namespace zandrel
