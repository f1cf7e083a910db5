#include "debug/disassembly.h"

#include "debug/debug_engine.h"
#include "mcs51/disassembler.h"
#include "mcs51/opcode_table.h"

#include <cstdio>

namespace zandrel {

namespace {

SymbolResolver Resolver(const CSymbolTable& symbols) {
    SymbolResolver r;
    r.codeLabel = [&symbols](std::uint16_t a) {
        const Symbol* s = symbols.CodeLabelAt(a);
        return s ? s->m_name : std::string();
    };
    r.callTarget = [&symbols](std::uint16_t a) { return symbols.PlaceOf(a, {SymbolKind::kCode}); };
    // SFR names come from the instruction set for the chip; the program names its RAM, where
    // a direct address may point into an indirectly kept array as well.
    r.directName = [&symbols](std::uint8_t a) {
        return a < 0x80 ? symbols.PlaceOf(a, {SymbolKind::kData, SymbolKind::kIdata})
                        : NamedPlace{};
    };
    r.bitName = [&symbols](std::uint8_t a) {
        for (const Symbol& s : symbols.All()) {
            if (s.m_kind == SymbolKind::kBit && s.m_address == a) {
                return s.m_name;
            }
        }
        return std::string();
    };
    r.dataPointer = [&symbols](std::uint16_t a) {
        return symbols.PlaceOf(a, {SymbolKind::kXdata, SymbolKind::kCode});
    };
    return r;
}

} // namespace

LinkResult Disassemble(CDebugEngine& engine, ChipType chip, std::uint16_t address, int count,
                       std::vector<DisasmLine>& lines) {
    lines.clear();
    const SymbolResolver symbols = Resolver(engine.Symbols());
    unsigned at = address;
    for (int n = 0; n < count && at <= 0xFFFF; ++n) {
        const auto a = static_cast<std::uint16_t>(at);
        std::uint8_t bytes[3] = {};
        LinkResult r = engine.ReadCode(a, std::span<std::uint8_t>(bytes, 1));
        if (r < 0) {
            return r;
        }
        const unsigned length = OpcodeTable()[bytes[0]].length;
        const unsigned rest = std::min(length, 0x10000u - at) - 1;
        if (rest > 0) {
            r = engine.ReadCode(static_cast<std::uint16_t>(a + 1),
                                std::span<std::uint8_t>(bytes + 1, rest));
            if (r < 0) {
                return r;
            }
        }
        DisasmLine line;
        line.m_address = a;
        line.m_length = static_cast<std::uint8_t>(length);
        DisassembleInstruction(chip, a, bytes[0], bytes[1], bytes[2], line.m_text, symbols);
        for (unsigned i = 0; i < length; ++i) {
            char hex[4];
            std::snprintf(hex, sizeof hex, i == 0 ? "%02X" : " %02X", bytes[i]);
            line.m_bytes += hex;
        }
        if (const Symbol* label = engine.Symbols().CodeLabelAt(a)) {
            line.m_label = label->m_name;
        }
        lines.push_back(std::move(line));
        at += length;
    }
    return 1;
}

std::uint16_t PreviousInstruction(CDebugEngine& engine, std::uint16_t address) {
    if (address == 0) {
        return 0;
    }
    for (unsigned back = 3; back >= 1; --back) {
        if (back > address) {
            continue;
        }
        const auto start = static_cast<std::uint16_t>(address - back);
        std::uint8_t opcode = 0;
        if (engine.ReadCode(start, std::span<std::uint8_t>(&opcode, 1)) < 0) {
            break;
        }
        if (OpcodeTable()[opcode].length == back) {
            return start;
        }
    }
    return static_cast<std::uint16_t>(address - 1);
}

} // namespace zandrel
