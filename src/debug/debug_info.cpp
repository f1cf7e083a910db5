#include "debug/debug_info.h"

#include <algorithm>

namespace zandrel {

namespace {

bool ByAddress(const CdbLine& a, const CdbLine& b) {
    return a.address < b.address;
}

std::string_view BaseName(std::string_view path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

bool IsTemporary(const CdbSymbol& s) {
    return s.name.rfind("sloc", 0) == 0 || s.type.IsFunction();
}

// The last record at or below pc, in file order among equal addresses.
const CdbLine* Below(const std::vector<CdbLine>& lines, std::uint16_t pc) {
    auto it = std::upper_bound(lines.begin(), lines.end(), pc,
                               [](std::uint16_t a, const CdbLine& l) { return a < l.address; });
    if (it == lines.begin()) {
        return nullptr;
    }
    return &*(it - 1);
}

} // namespace

void CDebugInfo::Finish() {
    // An assembly program has only its assembly lines: they stand in for the C lines, in the
    // module's .asm file, so that its source shows and steps alike.
    if (cLines.empty()) {
        for (const CdbLine& a : asmLines) {
            CdbLine l = a;
            l.file = a.file + ".asm";
            cLines.push_back(l);
        }
    }
    std::stable_sort(cLines.begin(), cLines.end(), ByAddress);
    std::stable_sort(asmLines.begin(), asmLines.end(), ByAddress);
    for (CdbStruct& s : structs) {
        s.size = 0;
        for (const CdbSymbol& m : s.members) {
            s.size = std::max(s.size, m.offset + m.type.size);
        }
    }
}

const CdbFunction* CDebugInfo::FunctionAt(std::uint16_t pc) const {
    for (const CdbFunction& f : functions) {
        if (f.Contains(pc)) {
            return &f;
        }
    }
    return nullptr;
}

const CdbFunction* CDebugInfo::FindFunction(std::string_view name) const {
    for (const CdbFunction& f : functions) {
        if (f.name == name || (name.size() > 1 && name[0] == '_' && f.name == name.substr(1))) {
            return &f;
        }
    }
    return nullptr;
}

const CdbStruct* CDebugInfo::FindStruct(std::string_view name) const {
    for (const CdbStruct& s : structs) {
        if (s.name == name) {
            return &s;
        }
    }
    return nullptr;
}

const CdbLine* CDebugInfo::LineAt(std::uint16_t pc) const {
    const CdbLine* line = Below(cLines, pc);
    const CdbFunction* f = FunctionAt(pc);
    if (line != nullptr && f != nullptr && line->address < f->start) {
        return nullptr; // pc sits in a function before its first line record
    }
    return line;
}

const CdbLine* CDebugInfo::AsmLineAt(std::uint16_t pc) const {
    return Below(asmLines, pc);
}

bool CDebugInfo::IsLineStart(std::uint16_t pc) const {
    return std::binary_search(cLines.begin(), cLines.end(), CdbLine{{}, 0, 0, 0, pc}, ByAddress);
}

std::vector<std::uint16_t> CDebugInfo::AddressesOfLine(std::string_view file, int line) const {
    std::vector<std::uint16_t> out;
    const std::string_view want = BaseName(file);
    for (const CdbLine& l : cLines) {
        if (l.line == line && BaseName(l.file) == want) {
            out.push_back(l.address);
        }
    }
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

std::vector<std::string> CDebugInfo::SourceFiles() const {
    std::vector<std::string> out;
    for (const CdbLine& l : cLines) {
        if (std::find(out.begin(), out.end(), l.file) == out.end()) {
            out.push_back(l.file);
        }
    }
    return out;
}

// Blocks are numbered in the order they open, so an outer block's inner ones follow it
// directly; a block of its level or less between the two means the symbol's block closed.
bool CDebugInfo::InScope(const CdbSymbol& s, const CdbLine& at) const {
    if (s.level <= 1 || s.block == at.block) {
        return true; // parameters and the function's own locals
    }
    if (s.block > at.block || s.level >= at.level) {
        return false;
    }
    const CdbFunction* f = FunctionAt(at.address);
    for (const CdbLine& l : cLines) {
        if (f != nullptr && !f->Contains(l.address)) {
            continue;
        }
        if (l.block > s.block && l.block <= at.block && l.level <= s.level) {
            return false;
        }
    }
    return true;
}

std::vector<const CdbSymbol*> CDebugInfo::LocalsAt(std::uint16_t pc) const {
    std::vector<const CdbSymbol*> out;
    const CdbFunction* f = FunctionAt(pc);
    const CdbLine* line = LineAt(pc);
    if (f == nullptr) {
        return out;
    }
    for (const CdbSymbol& s : symbols) {
        if (s.scope != CdbSymbol::Scope::Local || s.owner != f->name || IsTemporary(s)) {
            continue;
        }
        if (line == nullptr || InScope(s, *line)) {
            out.push_back(&s);
        }
    }
    std::stable_sort(out.begin(), out.end(),
                     [](const CdbSymbol* a, const CdbSymbol* b) { return a->level < b->level; });
    return out;
}

std::vector<const CdbSymbol*> CDebugInfo::Globals(bool withSfrs) const {
    std::vector<const CdbSymbol*> out;
    for (const CdbSymbol& s : symbols) {
        if (s.scope == CdbSymbol::Scope::Local || IsTemporary(s)) {
            continue;
        }
        if (!withSfrs && (s.space == 'I' || s.space == 'J')) {
            continue;
        }
        out.push_back(&s);
    }
    return out;
}

const CdbSymbol* CDebugInfo::FindVariable(std::string_view name, std::uint16_t pc) const {
    // The innermost comes last.
    const CdbSymbol* found = nullptr;
    for (const CdbSymbol* s : LocalsAt(pc)) {
        if (s->name == name) {
            found = s;
        }
    }
    if (found != nullptr) {
        return found;
    }
    const CdbLine* line = LineAt(pc);
    const CdbSymbol* global = nullptr;
    for (const CdbSymbol& s : symbols) {
        if (s.name != name || IsTemporary(s) || s.scope == CdbSymbol::Scope::Local) {
            continue;
        }
        if (s.scope == CdbSymbol::Scope::File && line != nullptr &&
            s.owner + ".c" == BaseName(line->file)) {
            return &s;
        }
        if (s.scope == CdbSymbol::Scope::Global && global == nullptr) {
            global = &s;
        }
    }
    if (global != nullptr) {
        return global;
    }
    for (const CdbSymbol& s : symbols) {
        if (s.name == name && s.scope == CdbSymbol::Scope::File) {
            return &s;
        }
    }
    return nullptr;
}

} // namespace zandrel
