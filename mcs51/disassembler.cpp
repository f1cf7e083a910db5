#include "mcs51/disassembler.h"

#include "mcs51/opcode_table.h"

#include <cstdio>

namespace zandrel {

namespace {

using u8 = std::uint8_t;

/// Intel-style hex: upper case, trailing h, a leading 0 when the first digit is a letter.
std::string hex(unsigned value, int digits) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%0*X", digits, value);
    std::string s = buf;
    if (s[0] >= 'A') {
        s.insert(0, "0");
    }
    return s + "h";
}

/// The resolver's name for an address, empty when there is no resolver, hook or name.
template <typename Hook, typename Address>
typename Hook::result_type named(const SymbolResolver* symbols, Hook SymbolResolver::*hook,
                                 Address address) {
    if (symbols == nullptr || !(symbols->*hook)) {
        return {};
    }
    return (symbols->*hook)(address);
}

/// "name" or "name+offset", the offset as the other numbers; empty without a name.
std::string placed(const NamedPlace& place) {
    if (place.name.empty() || place.offset == 0) {
        return place.name;
    }
    const std::string offset = place.offset < 10 ? std::to_string(place.offset)
                                                 : hex(place.offset, place.offset > 0xFF ? 4 : 2);
    return place.name + "+" + offset;
}

std::string code(const SymbolResolver* symbols, unsigned address) {
    std::string s = named(symbols, &SymbolResolver::codeLabel, static_cast<std::uint16_t>(address));
    return s.empty() ? hex(address, 4) : s;
}

std::string target(const SymbolResolver* symbols, unsigned address) {
    if (symbols == nullptr || !symbols->callTarget) {
        return code(symbols, address);
    }
    const std::string s = placed(symbols->callTarget(static_cast<std::uint16_t>(address)));
    return s.empty() ? hex(address, 4) : s;
}

std::string direct(ChipType chip, const SymbolResolver* symbols, u8 address) {
    if (std::string s = placed(named(symbols, &SymbolResolver::directName, address)); !s.empty()) {
        return s;
    }
    if (address >= 0x80) {
        if (const char* n = SfrName(chip, address)) {
            return n;
        }
    }
    return hex(address, 2);
}

std::string bit(ChipType chip, const SymbolResolver* symbols, u8 address) {
    if (std::string s = named(symbols, &SymbolResolver::bitName, address); !s.empty()) {
        return s;
    }
    if (address >= 0x80) {
        if (const char* n = SfrBitName(chip, address)) {
            return n;
        }
        const u8 byte = address & 0xF8;
        if (const char* n = SfrName(chip, byte)) {
            return std::string(n) + "." + static_cast<char>('0' + (address & 7));
        }
    }
    return hex(address, 2);
}

int disassemble(ChipType chip, std::uint16_t address, std::uint8_t b0, std::uint8_t b1,
                std::uint8_t b2, std::string& text, const SymbolResolver* symbols) {
    const OpcodeInfo& info = OpcodeTable()[b0];
    const u8 bytes[2] = {b1, b2};
    int next = 0; // operand bytes consumed so far
    const auto after = static_cast<std::uint16_t>(address + info.length);
    text = info.mnemonic;
    if (b0 == kReservedOpcode) {
        text += " " + hex(b0, 2);
        return info.length;
    }
    bool first = true;
    for (OperandKind kind : info.operands) {
        if (kind == OperandKind::kNone) {
            break;
        }
        std::string s;
        switch (kind) {
        case OperandKind::kNone:
            break;
        case OperandKind::kA:
            s = "A";
            break;
        case OperandKind::kAB:
            s = "AB";
            break;
        case OperandKind::kC:
            s = "C";
            break;
        case OperandKind::kDptr:
            s = "DPTR";
            break;
        case OperandKind::kAtDptr:
            s = "@DPTR";
            break;
        case OperandKind::kAtADptr:
            s = "@A+DPTR";
            break;
        case OperandKind::kAtAPc:
            s = "@A+PC";
            break;
        case OperandKind::kReg:
            s = std::string("R") + static_cast<char>('0' + (b0 & 7));
            break;
        case OperandKind::kAtReg:
            s = std::string("@R") + static_cast<char>('0' + (b0 & 1));
            break;
        case OperandKind::kImm:
            s = "#" + hex(bytes[next++], 2);
            break;
        case OperandKind::kImm16:
            s = placed(named(symbols, &SymbolResolver::dataPointer,
                             static_cast<std::uint16_t>((b1 << 8) | b2)));
            s = "#" + (s.empty() ? hex(static_cast<unsigned>((b1 << 8) | b2), 4) : s);
            next += 2;
            break;
        case OperandKind::kDirect:
            s = direct(chip, symbols, bytes[next++]);
            break;
        case OperandKind::kDirectSrc:
            s = direct(chip, symbols, b1);
            break;
        case OperandKind::kDirectDst:
            s = direct(chip, symbols, b2);
            break;
        case OperandKind::kBit:
            s = bit(chip, symbols, bytes[next++]);
            break;
        case OperandKind::kNotBit:
            s = "/" + bit(chip, symbols, bytes[next++]);
            break;
        case OperandKind::kRel:
            s = code(symbols,
                     static_cast<std::uint16_t>(after + static_cast<std::int8_t>(bytes[next++])));
            break;
        case OperandKind::kAddr11:
            s = target(symbols, static_cast<unsigned>((after & 0xF800) | ((b0 & 0xE0) << 3) | b1));
            next++;
            break;
        case OperandKind::kAddr16:
            s = target(symbols, static_cast<unsigned>((b1 << 8) | b2));
            next += 2;
            break;
        }
        text += first ? " " : ",";
        text += s;
        first = false;
    }
    return info.length;
}

} // namespace

int DisassembleInstruction(ChipType chip, std::uint16_t address, std::uint8_t b0, std::uint8_t b1,
                           std::uint8_t b2, std::string& text) {
    return disassemble(chip, address, b0, b1, b2, text, nullptr);
}

int DisassembleInstruction(ChipType chip, std::uint16_t address, std::uint8_t b0, std::uint8_t b1,
                           std::uint8_t b2, std::string& text, const SymbolResolver& symbols) {
    return disassemble(chip, address, b0, b1, b2, text, &symbols);
}

} // namespace zandrel
