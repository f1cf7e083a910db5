/*
 * Decides whether a 3-byte breakpoint patch may stand at an address of the loaded program. The
 * constructor marks the addresses that can be entered other than by falling through, first from
 * functions, labels, vectors and constants, then from the jumps and calls found by reading the
 * image. Check looks up the bytes a patch would cover beyond its own instruction in these marks,
 * and Describe turns the recorded reason into message text. LineAddress runs Check over the
 * addresses of a C line and takes the first that passes. The marks are worked out once, so a
 * changed image or symbol table needs a new object.
 */
#include "debug/patch_safety.h"

#include "debug/line_breakpoint.h"
#include "files/number_text.h"
#include "link/target_link.h"
#include "mcs51/branch_target.h"
#include "mcs51/opcode_table.h"

namespace zandrel {

namespace {
// The interrupt vectors the monitor forwards into the program: 8003h, 800Bh, ... as far as
// the largest controller has them.
constexpr int kVectorCount = 16;

std::string Hex(std::uint16_t address) {
    return HexText(address, 4) + "h";
}
} // namespace

// The order of the passes decides which reason a message names, because the first mark on an
// address stays: a function that also has a label is reported as a function. Image, symbols and
// info are kept by reference and read again by later calls, so they must outlive this object.
CPatchSafety::CPatchSafety(const CProgramImage& image, const CSymbolTable& symbols,
                           const CDebugInfo& info)
    : m_image(image), m_symbols(symbols), m_info(info), m_why(CProgramImage::kSize, Entry::kNone),
      m_from(CProgramImage::kSize, 0) {
    for (const CdbFunction& f : info.functions) {
        if (f.hasStart) {
            Mark(f.start, Entry::kFunction);
        }
    }
    for (const Symbol& s : symbols.All()) {
        if (s.m_kind == SymbolKind::kCode) {
            Mark(s.m_address, Entry::kLabel);
        }
    }
    for (int v = 0; v < kVectorCount; ++v) {
        // The vectors lie 8 bytes apart: v = 0 gives 8003h and v = 15 gives 8003h + 78h = 807Bh.
        // Those with no byte in the image are not marked.
        const auto vector = static_cast<std::uint16_t>(CTargetLink::kProgramStart + 3 + 8 * v);
        if (image.Has(vector)) {
            Mark(vector, Entry::kVector);
        }
    }
    for (const CdbSymbol& s : info.symbols) {
        if ((s.space == 'C' || s.space == 'D') && s.hasAddress &&
            s.scope != CdbSymbol::Scope::Local) {
            // A symbol of size 0 still marks its first byte. One of size 4 at 8100h marks 8100h to
            // 8103h, and the loop's bound stops a symbol that would run past the end of code
            // memory.
            const int size = std::max(s.type.size, 1);
            for (int i = 0; i < size && s.address + i < static_cast<int>(CProgramImage::kSize);
                 ++i) {
                Mark(static_cast<std::uint16_t>(s.address + i), Entry::kData);
            }
        }
    }
    // This pass must come last: it steps over bytes whose reason is kData, which the loop above
    // has just set.
    MarkBranchTargets();
}

void CPatchSafety::Mark(std::uint16_t address, Entry entry) {
    if (!m_reached.test(address)) {
        m_reached.set(address);
        m_why[address] = entry;
    }
}

// Keeps the first reason as Mark does, and also the address of the jump or call, which Describe
// prints for kBranch, kReturn and kTable.
void CPatchSafety::MarkReached(std::uint16_t target, Entry entry, std::uint16_t from) {
    if (!m_reached.test(target)) {
        m_reached.set(target);
        m_why[target] = entry;
        m_from[target] = from;
    }
}

void CPatchSafety::MarkBranchTargets() {
    // Each run of defined bytes is read as instructions from its start; constants in code
    // are stepped over, so their bytes are not taken for jumps. A byte misread as a jump only
    // makes the check stricter.
    constexpr std::uint8_t kMovDptr = 0x90;
    constexpr std::uint8_t kJmpAtADptr = 0x73;
    constexpr std::uint8_t kLjmp = 0x02;
    constexpr std::uint8_t kSjmp = 0x80;
    constexpr int kTableReach = 8; // instructions between loading DPTR and the jump
    // Where the last MOV DPTR,# pointed, -1 when none is in reach.
    int table = -1;
    int sinceDptr = 0;
    unsigned at = 0;
    while (at < CProgramImage::kSize) {
        const auto a = static_cast<std::uint16_t>(at);
        if (!m_image.Has(a) || m_why[a] == Entry::kData) {
            table = -1;
            ++at;
            continue;
        }
        const std::uint8_t b0 = m_image.At(a);
        // Operand bytes beyond the end of code memory read as 0, so an instruction in the last
        // bytes can be decoded without indexing outside the image.
        const auto byte = [&](unsigned i) {
            return at + i < CProgramImage::kSize ? m_image.At(static_cast<std::uint16_t>(at + i))
                                                 : std::uint8_t{0};
        };
        const OpcodeInfo& info = kOpcodeTable[b0];
        std::uint16_t target = 0;
        if (BranchTarget(a, b0, byte(1), byte(2), target)) {
            MarkReached(target, Entry::kBranch, a);
            // ACALL and LCALL both match. An LCALL at 8010h is 3 bytes long, so 8013h is marked as
            // its return address.
            if (std::string_view(info.mnemonic).ends_with("CALL")) {
                // The callee's RET comes back behind the call.
                MarkReached(static_cast<std::uint16_t>(at + info.length), Entry::kReturn, a);
            }
        }
        if (b0 == kMovDptr) {
            // The operand is stored high byte first: 90h 82h 34h loads 8234h. The count is raised
            // at the end of each pass, so the instruction after the load sees 1, and a JMP @A+DPTR
            // is still matched as the eighth instruction after it but not as the ninth.
            table = byte(1) << 8 | byte(2);
            sinceDptr = 0;
        } else if (b0 == kJmpAtADptr && table >= 0 && sinceDptr <= kTableReach) {
            // A jump table: JMP @A+DPTR into a row of LJMP, AJMP or SJMP instructions at DPTR.
            for (auto entry = static_cast<unsigned>(table); entry + 1 < CProgramImage::kSize;) {
                const auto e = static_cast<std::uint16_t>(entry);
                const std::uint8_t op = m_image.Has(e) ? m_image.At(e) : std::uint8_t{0};
                // AJMP carries three address bits in the top of its opcode, so 01h, 21h and so on
                // up to E1h all give 01h under the mask. AJMP and SJMP take 2 bytes, LJMP 3.
                const bool shortJump = (op & 0x1F) == 0x01 || op == kSjmp;
                // The length of the table is not known, so the walk ends at the first byte that is
                // undefined or starts no such jump. Three LJMPs at 8200h mark 8200h, 8203h and
                // 8206h; the byte at 8209h then decides whether it goes on.
                if (!m_image.Has(e) || (op != kLjmp && !shortJump)) {
                    break;
                }
                MarkReached(e, Entry::kTable, a);
                entry += shortJump ? 2 : 3;
            }
            table = -1;
        }
        ++sinceDptr;
        at += info.length;
    }
}

// Functions and labels are looked up again by address, as only the kind of reason was stored.
// Where the lookup finds no name, the general text at the end is used.
std::string CPatchSafety::Describe(std::uint16_t address) const {
    switch (m_why[address]) {
    case Entry::kFunction:
        for (const CdbFunction& f : m_info.functions) {
            if (f.hasStart && f.start == address) {
                return "den Anfang der Funktion " + f.name;
            }
        }
        break;
    case Entry::kLabel:
        if (const Symbol* s = m_symbols.CodeLabelAt(address)) {
            return "die Marke " + s->m_name;
        }
        break;
    case Entry::kVector:
        return "einen Interruptvektor";
    case Entry::kBranch:
        return "das Ziel des Sprungs bei " + Hex(m_from[address]);
    case Entry::kReturn:
        return "die Rückkehradresse des Aufrufs bei " + Hex(m_from[address]);
    case Entry::kTable:
        return "einen Eintrag der Sprungtabelle des Sprungs bei " + Hex(m_from[address]);
    case Entry::kData:
        return "Konstanten des Programms im Codespeicher";
    case Entry::kNone:
        break;
    }
    return "eine Einsprungstelle";
}

std::string CPatchSafety::Check(std::uint16_t address) const {
    if (!m_image.Has(address)) {
        return {};
    }
    const int length = kOpcodeTable[m_image.At(address)].length;
    // Only bytes behind the instruction at address matter. A 1-byte instruction at 8100h has 8101h
    // and 8102h tested, a 2-byte one only 8102h, and a 3-byte one fills the patch itself, so the
    // loop does not run.
    for (int i = length; i < kPatchLength; ++i) {
        const auto covered = static_cast<std::uint16_t>(address + i);
        // The sum is cut to 16 bits, so covered < address means the patch would run past FFFFh;
        // such bytes are skipped.
        if (covered < address || !m_image.Has(covered) || !m_reached.test(covered)) {
            continue;
        }
        return "Ein Breakpoint bei " + Hex(address) + " überschreibt mit seinen " +
               std::to_string(kPatchLength) + " Byte auch " + Hex(covered) + ", " +
               Describe(covered) + ": das Programm liefe dort verfälscht weiter.";
    }
    return {};
}

// Resolve reports a line that cannot be resolved, with its own error. After that each address of
// the line is tried in turn, and address is replaced by the first for which Check returns an empty
// text. If none passes, the error gives the reason found for the first address. The caller should
// use address only when the result is true.
bool CPatchSafety::LineAddress(std::string_view file, int line, std::uint16_t& address,
                               std::string& error) const {
    if (!CLineBreakpoint::Resolve(m_info, file, line, address, error)) {
        return false;
    }
    const auto addresses = m_info.AddressesOfLine(file, line);
    std::string first;
    for (const std::uint16_t a : addresses) {
        std::string why = Check(a);
        if (why.empty()) {
            address = a;
            return true;
        }
        if (first.empty()) {
            first = std::move(why);
        }
    }
    error = "Zeile " + std::to_string(line) + " kann keinen Breakpoint tragen. " + first;
    return false;
}

} // namespace zandrel
