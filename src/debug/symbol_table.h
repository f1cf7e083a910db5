#pragma once

#include "debug/symbol.h"
#include "mcs51/symbol_resolver.h"

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace zandrel {

/// Names of the session both ways: the program's symbols (from its debug, map or symbol file)
/// and the controller's SFR and bit names. The first symbol added for an address is the one
/// shown for it; a program's names win over the controller's only in code.
class CSymbolTable {
public:
    void Add(Symbol symbol);
    /// Drops the program's symbols; the controller's names stay.
    void ClearProgram();
    /// Drops the controller's SFR and bit names.
    void ClearController();

    /// Returns the symbol of that name: exact, else with SDCC's leading '_' added or taken off
    /// ("main" finds "_main"); nullptr if none.
    const Symbol* Find(std::string_view name) const;

    /// Returns the address of a symbol name or of a hex text of one to four digits (an 'h'
    /// suffix is allowed), nullopt if it is neither. Four hex digits are always an address.
    std::optional<std::uint16_t> Resolve(std::string_view text) const;

    /// Returns the code label exactly at address, nullptr if none.
    const Symbol* CodeLabelAt(std::uint16_t address) const;
    /// Returns the nearest code label at or below address, nullptr if none.
    const Symbol* CodeLabelBelow(std::uint16_t address) const;
    /// Returns the name of a direct address (RAM symbol below 80h, SFR from 80h), or nullptr.
    const Symbol* DirectAt(std::uint8_t address) const;
    /// Returns the name of a bit address (a program's bit or an SFR bit), or nullptr.
    const Symbol* BitAt(std::uint8_t address) const;
    /// Returns the external data symbol exactly at address, nullptr if none.
    const Symbol* XdataAt(std::uint16_t address) const;

    /// Returns the program's name for address among the kinds: a symbol at the address (offset
    /// 0), else the innermost object of known size that holds it, with the offset into it;
    /// an empty name if none.
    NamedPlace PlaceOf(std::uint16_t address, std::initializer_list<SymbolKind> kinds) const;

    /// Returns the number of the program's symbols (controller names not counted).
    std::size_t ProgramSymbolCount() const;
    const std::vector<Symbol>& All() const { return m_symbols; }

private:
    const Symbol* FirstOf(SymbolKind kind, std::uint16_t address) const;
    static std::string KeyOf(const Symbol& symbol);
    void Rekey();

    std::vector<Symbol> m_symbols;
    std::unordered_set<std::string> m_keys; // name, address and kind: no symbol twice
};

} // namespace zandrel
