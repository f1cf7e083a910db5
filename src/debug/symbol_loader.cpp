#include "debug/symbol_loader.h"

#include "debug/symbol_readers.h"

#include <filesystem>

namespace zandrel {

std::string LoadSymbolsBeside(const std::string& objectPath, CSymbolTable& table) {
    table.ClearProgram();
    using Reader = SymbolReadResult (*)(const std::string&, CSymbolTable&);
    const struct {
        const char* m_extension;
        Reader m_read;
    } readers[] = {{".cdb", &ReadCdbSymbols}, {".map", &ReadMapSymbols}, {".sym", &ReadAsmSymbols}};
    bool damaged = false;
    for (const auto& r : readers) {
        const std::string path =
            std::filesystem::path(objectPath).replace_extension(r.m_extension).string();
        const SymbolReadResult result = r.m_read(path, table);
        if (result.m_symbols > 0) {
            return "";
        }
        damaged = damaged || result.m_skipped > 0;
    }
    return damaged ? "Keine Symbole: Symboldatei beschädigt, es geht ohne Namen weiter"
                   : "Keine Symbole: keine Symboldatei neben der Objektdatei gefunden";
}

} // namespace zandrel
