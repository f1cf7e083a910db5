/*
 * Splits fuzz bytes at NULs into debug text, an expression and a listing, and drives the
 * debugger's readers with them. The parsed symbols are checked for consistent sizes, then shown,
 * read and written on a fake board memory, which notes an access out of range instead of making
 * it. That note is examined only after the globals, the locals and the expression have run, so it
 * may stem from any of them. Last, the same text goes through the symbol readers, where a negative
 * count is a failure.
 */
#include "support/debug_file_fuzz_harness.h"

#include "debug/cdb_reader.h"
#include "debug/debug_info.h"
#include "debug/expression_evaluator.h"
#include "debug/listing_addresses.h"
#include "debug/symbol_readers.h"
#include "debug/target_memory.h"
#include "debug/variable_reader.h"
#include "support/temp_dir.h"

#include <array>
#include <string_view>
#include <vector>

namespace zandrel {

namespace {

// The board's memories; an access beyond one is a fault of the caller.
class BoardMemory : public TargetMemory {
public:
    LinkResult Read(MemorySpace space, std::uint16_t address,
                    std::span<std::uint8_t> out) override {
        // The sum is held in size_t, so a run past the top is caught and does not wrap: two bytes
        // at 0xFFFF reach a = 0x10000, which Inside refuses. Bytes before that point are already
        // copied.
        for (std::size_t i = 0; i < out.size(); ++i) {
            const std::size_t a = address + i;
            if (!Inside(space, a)) {
                m_fault = "a read beyond the memory";
                return -1;
            }
            out[i] = Bytes(space)[a];
        }
        return 1;
    }
    LinkResult Write(MemorySpace space, std::uint16_t address,
                     std::span<const std::uint8_t> bytes) override {
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            const std::size_t a = address + i;
            if (space == MemorySpace::Program || !Inside(space, a)) {
                m_fault = "a write beyond the memory or into code";
                return -1;
            }
            Bytes(space)[a] = bytes[i];
        }
        return 1;
    }
    LinkResult ReadSfr(std::uint8_t address, std::uint8_t& value) override {
        // Masking folds 0x80 to 0xFF onto the 0x80 entries, 0x90 to index 0x10, so no address can
        // miss the array.
        value = m_sfr[address & 0x7F];
        return 1;
    }
    LinkResult WriteSfr(std::uint8_t address, std::uint8_t value) override {
        m_sfr[address & 0x7F] = value;
        return 1;
    }
    std::uint16_t Pc() const override { return 0x8000; }

    const std::string& Fault() const { return m_fault; }

private:
    static bool Inside(MemorySpace space, std::size_t a) {
        return a < (space == MemorySpace::InternalData ? 0x100u : 0x10000u);
    }
    std::uint8_t* Bytes(MemorySpace space) {
        return space == MemorySpace::InternalData   ? m_iram.data()
               : space == MemorySpace::ExternalData ? m_xram.data()
                                                    : m_code.data();
    }

    std::array<std::uint8_t, 0x100> m_iram{};
    std::array<std::uint8_t, 0x10000> m_xram{};
    std::array<std::uint8_t, 0x10000> m_code{};
    std::array<std::uint8_t, 0x80> m_sfr{};
    std::string m_fault;
};

// Cuts off the text before the first NUL and moves rest past it: "ab", NUL, "cd" gives "ab" and
// leaves "cd". Without a NUL the whole rest is the part, and later calls give empty views.
std::string_view Part(std::string_view& rest) {
    const std::size_t nul = rest.find('\0');
    const std::string_view part = rest.substr(0, nul);
    rest = nul == std::string_view::npos ? std::string_view{} : rest.substr(nul + 1);
    return part;
}

std::string TypesFit(const CDebugInfo& info) {
    for (const CdbSymbol& s : info.symbols) {
        if (!s.type.SizesAgree()) {
            return "the type of " + s.name + " does not fit its size";
        }
    }
    for (const CdbStruct& st : info.structs) {
        for (const CdbSymbol& m : st.members) {
            if (!m.type.SizesAgree()) {
                return "the type of member " + m.name + " does not fit its size";
            }
        }
    }
    return {};
}

// Shows the value and writes it; a value read has its type's size.
std::string ShowAndWrite(const CValueAccess& access, const CVariableReader& reader,
                         const DebugValue& value) {
    reader.ValueText(value, false);
    std::vector<std::uint8_t> bytes;
    std::string error;
    // Bitfield and Sbit values are left out of the byte count, and a read that does not return 1
    // is no failure here.
    if (value.type.IsScalar() && value.type.base != CdbType::Base::Bitfield &&
        value.type.base != CdbType::Base::Sbit && access.Read(value, bytes, error) == 1 &&
        bytes.size() != static_cast<std::size_t>(value.type.size)) {
        return "a value of " + std::to_string(value.type.size) + " bytes read as " +
               std::to_string(bytes.size());
    }
    // The results are ignored, since a text may be refused; a write out of range still shows in
    // the memory's fault.
    for (const char* text : {"1", "-1", "0x7F", "1.5"}) {
        reader.SetValue(value, text, error);
    }
    return {};
}

} // namespace

std::string FuzzDebugFiles(std::span<const std::uint8_t> data) {
    std::string_view rest(reinterpret_cast<const char*>(data.data()), data.size());
    std::string text(Part(rest));
    const std::string_view expression = Part(rest);
    const std::string_view listing = rest;
    // The newline keeps the first added record from joining an unfinished last line of the debug
    // text.
    text += "\n" + ListingAddressRecords(listing, text);

    CDebugInfo info;
    CCdbReader::ReadText(text, info);
    if (std::string fault = TypesFit(info); !fault.empty()) {
        return fault;
    }
    BoardMemory memory;
    const CValueAccess access(info, memory);
    const CVariableReader reader(access);
    const auto globals = info.Globals(true);
    // At most 32 globals are tried, which bounds the work for one input.
    for (std::size_t i = 0; i < globals.size() && i < 32; ++i) {
        if (std::string fault = ShowAndWrite(access, reader, access.FromSymbol(*globals[i]));
            !fault.empty()) {
            return fault;
        }
    }
    // What these return is dropped; they run so that a bad access of theirs lands in the memory's
    // fault.
    reader.Globals(false);
    reader.Locals(memory.Pc(), true);
    DebugValue value;
    std::string error;
    if (CExpressionEvaluator(access).Evaluate(expression, value, error)) {
        if (std::string fault = ShowAndWrite(access, reader, value); !fault.empty()) {
            return fault;
        }
    }
    if (!memory.Fault().empty()) {
        return memory.Fault();
    }

    // The names of the debug file as read, and the other symbol readers on the same text as
    // each kind of file.
    {
        CSymbolTable table;
        const SymbolReadResult r = ReadCdbSymbols(info, table);
        if (r.m_symbols < 0 || r.m_skipped < 0) {
            return "the names of the debug file failed on a file read";
        }
    }
    static TempDir dir;
    // Both readers get the text with the listing's records added, each with a fresh table.
    for (const auto& [name, reader] :
         {std::pair{"prog.map", &ReadMapSymbols}, std::pair{"prog.sym", &ReadAsmSymbols}}) {
        CSymbolTable table;
        const SymbolReadResult r = reader(dir.Write(name, text), table);
        if (r.m_symbols < 0 || r.m_skipped < 0) {
            return std::string("the symbol reader of ") + name + " failed on a readable file";
        }
    }
    return {};
}

} // namespace zandrel
