#include "debug/interrupt_routines.h"

#include "debug/program_image.h"
#include "debug/symbol_table.h"
#include "mcs51/branch_target.h"
#include "mcs51/opcode_table.h"

#include <cstdio>
#include <optional>

namespace zandrel {

namespace {

constexpr std::uint16_t kProgramBase = 0x8000;
constexpr int kVectorCount = 14; // 0003h to 006Bh: the most sources a controller type has
constexpr std::uint8_t kReti = 0x32;
constexpr std::uint8_t kRet = 0x22;
constexpr std::uint8_t kLjmp = 0x02;
constexpr std::uint8_t kSjmp = 0x80;

bool IsAjmp(std::uint8_t opcode) {
    return (opcode & 0x1F) == 0x01;
}

/// The target of the jump at address, when the image holds one there.
std::optional<std::uint16_t> JumpAt(const CProgramImage& image, std::uint16_t address,
                                    bool shortToo) {
    if (!image.Has(address)) {
        return std::nullopt;
    }
    const std::uint8_t op = image.At(address);
    if (op != kLjmp && !IsAjmp(op) && !(shortToo && op == kSjmp)) {
        return std::nullopt;
    }
    const int length = OpcodeTable()[op].length;
    for (int i = 1; i < length; ++i) {
        if (!image.Has(static_cast<std::uint16_t>(address + i))) {
            return std::nullopt;
        }
    }
    std::uint16_t target = 0;
    if (!BranchTarget(address, op, image.At(static_cast<std::uint16_t>(address + 1)),
                      image.At(static_cast<std::uint16_t>(address + 2)), target)) {
        return std::nullopt;
    }
    return target;
}

/// The address of the first RETI from entry on, stepping over whole instructions; nothing
/// when a RET comes first (the program's start that a compiler puts at 8003h, say, jumping to
/// main when no vector is in use).
std::optional<std::uint16_t> RetiFrom(const CProgramImage& image, std::uint16_t entry) {
    int offset = 0;
    while (offset < kMaxRoutineBytes) {
        const auto address = static_cast<std::uint16_t>(entry + offset);
        if (!image.Has(address) || address < entry) {
            return std::nullopt;
        }
        const std::uint8_t op = image.At(address);
        if (op == kReti) {
            return address;
        }
        if (op == kRet) {
            return std::nullopt;
        }
        offset += OpcodeTable()[op].length;
    }
    return std::nullopt;
}

std::string NameOf(const CSymbolTable& symbols, std::uint16_t entry) {
    if (const Symbol* label = symbols.CodeLabelAt(entry)) {
        return label->m_name;
    }
    char text[8];
    std::snprintf(text, sizeof text, "%04Xh", static_cast<unsigned>(entry));
    return text;
}

} // namespace

std::vector<InterruptRoutine> FindInterruptRoutines(const CProgramImage& image,
                                                    const CSymbolTable& symbols) {
    std::vector<InterruptRoutine> routines;
    const std::optional<std::uint16_t> start = JumpAt(image, kProgramBase, true);
    if (!start) {
        return routines;
    }
    for (int n = 0; n < kVectorCount; ++n) {
        const auto vector = static_cast<std::uint16_t>(kProgramBase + 3 + 8 * n);
        if (*start < vector + 3) {
            break; // the program's own code from here on
        }
        const std::optional<std::uint16_t> entry = JumpAt(image, vector, false);
        if (!entry) {
            continue;
        }
        if (const std::optional<std::uint16_t> reti = RetiFrom(image, *entry)) {
            routines.push_back({vector, *entry, *reti, NameOf(symbols, *entry)});
        }
    }
    return routines;
}

} // namespace zandrel
