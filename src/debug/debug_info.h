#pragma once

#include "debug/cdb_function.h"
#include "debug/cdb_line.h"
#include "debug/cdb_struct.h"
#include "debug/cdb_symbol.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zandrel {

/// What a program's debug file says: modules, functions with their code ranges, C and assembly
/// line records, symbols and structure types, with the look-ups a debugger needs at a stop.
class CDebugInfo {
public:
    std::vector<std::string> modules;
    std::vector<CdbFunction> functions;
    std::vector<CdbSymbol> symbols;
    std::vector<CdbStruct> structs;
    std::vector<CdbLine> cLines;   // sorted by address once Finish() ran
    std::vector<CdbLine> asmLines; // sorted by address once Finish() ran
    int skippedRecords = 0;        // damaged or unknown records
    int firstSkippedLine = 0;      // the line number of the first of them, 0 if none
    /// Where the reentrant functions' frame pointer (_bp) lives in internal data, from the
    /// linker map; their stack locals are found from it.
    bool hasFramePointer = false;
    std::uint8_t framePointer = 0;

    /// Sorts the line records and fills in the structure sizes; the reader calls it. Without C
    /// lines the assembly lines become the lines, in the file <module>.asm.
    void Finish();

    bool Empty() const { return functions.empty() && symbols.empty() && cLines.empty(); }

    /// The function whose code holds pc, or null.
    const CdbFunction* FunctionAt(std::uint16_t pc) const;
    /// By its C name or its assembler label ("main" or "_main"), or null.
    const CdbFunction* FindFunction(std::string_view name) const;
    const CdbStruct* FindStruct(std::string_view name) const;

    /// The C line that holds pc: the last record at or below it inside pc's function (or the
    /// nearest below when pc is outside every known function), or null.
    const CdbLine* LineAt(std::uint16_t pc) const;
    /// The assembly line that holds pc, or null.
    const CdbLine* AsmLineAt(std::uint16_t pc) const;
    /// True if a C line record starts at pc.
    bool IsLineStart(std::uint16_t pc) const;
    /// Every address where a record of the line starts, lowest first; file is matched by its
    /// file name (the directory is ignored).
    std::vector<std::uint16_t> AddressesOfLine(std::string_view file, int line) const;
    /// The C source files named in line records, in order of appearance.
    std::vector<std::string> SourceFiles() const;

    /// The locals of pc's function in scope at pc: the outer ones first, compiler temporaries
    /// left out.
    std::vector<const CdbSymbol*> LocalsAt(std::uint16_t pc) const;
    /// Global and file variables of the program; SFR and SFR bit names only if asked.
    std::vector<const CdbSymbol*> Globals(bool withSfrs = false) const;
    /// A variable by name as C would see it at pc: a local in scope, a static of pc's file, then
    /// a global (SFR names included). Null if there is none.
    const CdbSymbol* FindVariable(std::string_view name, std::uint16_t pc) const;

private:
    bool InScope(const CdbSymbol& symbol, const CdbLine& at) const;
};

} // namespace zandrel
