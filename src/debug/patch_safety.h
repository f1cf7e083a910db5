#pragma once

#include "debug/debug_info.h"
#include "debug/program_image.h"
#include "debug/symbol_table.h"

#include <bitset>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zandrel {

/// Whether a breakpoint can stand at an address without changing what the program does. The
/// monitor plants a breakpoint as a 3-byte LCALL over the code there; where the instruction
/// at the address is shorter, the patch covers the start of what follows. That is harmless
/// while the following bytes are reached only by falling through the breakpoint's own
/// instruction, and wrecks the program where anything else can reach them: a function or
/// label, an interrupt vector, the target of a jump, call or branch the image shows,
/// the return address of a call (the link steps out of the patch's bytes before it plants it
/// again, but a callee returns into them), an entry of a jump table (JMP @A+DPTR after
/// loading DPTR with the table), or constants the program reads from code memory. A C line's
/// start that only falling through reaches is no entry: where the debugger itself sets the
/// PC there, the link steps out of the patch's bytes wherever the PC stands in them.
class CPatchSafety {
public:
    static constexpr int kPatchLength = 3;

    /// Works out every such entry of the program once: its image, its labels and its debug
    /// information (which may be empty).
    CPatchSafety(const CProgramImage& image, const CSymbolTable& symbols, const CDebugInfo& info);

    /// Returns an empty text where a breakpoint at address is safe, else the German reason.
    /// An address outside the program's image is not the program's code and counts as safe.
    std::string Check(std::uint16_t address) const;

    /// The address a breakpoint on a C line goes to: the first of the line's addresses where
    /// it is safe. Returns false with the German reason when the line has no code or no safe
    /// address.
    bool LineAddress(std::string_view file, int line, std::uint16_t& address,
                     std::string& error) const;

private:
    enum class Entry : std::uint8_t {
        kNone,
        kFunction,
        kLabel,
        kVector,
        kBranch,
        kReturn,
        kTable,
        kData
    };

    void Mark(std::uint16_t address, Entry entry);
    void MarkReached(std::uint16_t target, Entry entry, std::uint16_t from);
    void MarkBranchTargets();
    std::string Describe(std::uint16_t address) const;

    const CProgramImage& m_image;
    const CSymbolTable& m_symbols;
    const CDebugInfo& m_info;
    std::bitset<CProgramImage::kSize> m_reached;
    // Why an address counts as reached, for the message (the first reason found).
    std::vector<Entry> m_why;
    std::vector<std::uint16_t> m_from; // for kBranch: the instruction that goes there
};

} // namespace zandrel
