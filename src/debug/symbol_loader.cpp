#include "debug/symbol_loader.h"

#include "debug/symbol_readers.h"

#include <filesystem>

namespace zandrel {

std::string LoadSymbolsBeside(const std::string& objectPath, const CSourceSession& session,
                              CSymbolTable& table) {
    table.ClearProgram();
    using Reader = SymbolReadResult (*)(const std::string&, CSymbolTable&);
    const struct {
        const char* m_extension;
        Reader m_read;
    } readers[] = {
        {".map", &ReadMapSymbols}, {".sym", &ReadAsmSymbols}, {".rst", &ReadListingSymbols}};
    // Each file knows names the others lack (the map the library's routines, the debug file
    // the sizes); the first name of an address is the one shown, so the debug file's C names
    // come first.
    bool named = false;
    bool damaged = false;
    if (session.HasDebugFile()) {
        const SymbolReadResult result = ReadCdbSymbols(session.Info(), table);
        named = result.m_symbols > 0;
        damaged = result.m_skipped > 0;
    }
    for (const auto& r : readers) {
        const std::string path =
            std::filesystem::path(objectPath).replace_extension(r.m_extension).string();
        const SymbolReadResult result = r.m_read(path, table);
        named = named || result.m_symbols > 0;
        damaged = damaged || result.m_skipped > 0;
    }
    if (named) {
        return "";
    }
    return damaged ? "Keine Symbole: Symboldatei beschädigt, es geht ohne Namen weiter"
                   : "Keine Symbole: keine Symboldatei neben der Objektdatei gefunden";
}

} // namespace zandrel
