#include "debug/cdb_reader.h"

#include "debug/bounded_file.h"
#include "debug/listing_addresses.h"

#include <charconv>
#include <filesystem>
#include <map>
#include <tuple>

namespace zandrel {

namespace {

// A cursor over one record that fails softly: every read checks what is left.
class Cursor {
public:
    explicit Cursor(std::string_view text, std::size_t pos = 0) : m_text(text), m_pos(pos) {}
    bool AtEnd() const { return m_pos >= m_text.size(); }
    std::size_t Pos() const { return m_pos; }
    void SetPos(std::size_t pos) { m_pos = pos; }
    char Peek() const { return AtEnd() ? '\0' : m_text[m_pos]; }
    bool Eat(char c) {
        if (Peek() != c) {
            return false;
        }
        ++m_pos;
        return true;
    }
    /// Up to (not including) one of the stop characters; may be empty.
    std::string_view Until(std::string_view stops) {
        const std::size_t start = m_pos;
        while (!AtEnd() && stops.find(m_text[m_pos]) == std::string_view::npos) {
            ++m_pos;
        }
        return m_text.substr(start, m_pos - start);
    }
    bool Int(int& value, int base = 10) {
        const char* first = m_text.data() + m_pos;
        const char* last = m_text.data() + m_text.size();
        bool negative = false;
        if (first < last && *first == '-') {
            negative = true;
            ++first;
        }
        long v = 0;
        const auto [ptr, ec] = std::from_chars(first, last, v, base);
        if (ec != std::errc() || ptr == first || v > 0xFFFFFF) {
            return false;
        }
        value = static_cast<int>(negative ? -v : v);
        m_pos = static_cast<std::size_t>(ptr - m_text.data());
        return true;
    }
    std::string_view Rest() const { return m_text.substr(std::min(m_pos, m_text.size())); }

private:
    std::string_view m_text;
    std::size_t m_pos;
};

// "1_0" is level 1 (the part after the underscore is a sub-level the debugger ignores).
bool Level(Cursor& c, int& level) {
    if (!c.Int(level)) {
        return false;
    }
    if (c.Eat('_')) {
        int sub = 0;
        return c.Int(sub);
    }
    return true;
}

struct Name {
    CdbSymbol::Scope scope = CdbSymbol::Scope::Global;
    std::string owner;
    std::string name;
    int level = 0;
    int block = 0;
};

// G$name$level$block, F<file>$name$..., L<function>$name$...; the function of a local may
// carry its module in front ("prog.main").
bool ParseName(Cursor& c, Name& n) {
    const char kind = c.Peek();
    if (kind != 'G' && kind != 'F' && kind != 'L') {
        return false;
    }
    c.Eat(kind);
    n.owner = std::string(c.Until("$"));
    if (!c.Eat('$')) {
        return false;
    }
    if (kind == 'G') {
        n.scope = CdbSymbol::Scope::Global;
        if (!n.owner.empty()) {
            return false;
        }
    } else if (kind == 'F') {
        n.scope = CdbSymbol::Scope::File;
    } else {
        n.scope = CdbSymbol::Scope::Local;
        const auto dot = n.owner.rfind('.');
        if (dot != std::string::npos) {
            n.owner = n.owner.substr(dot + 1);
        }
    }
    n.name = std::string(c.Until("$"));
    if (n.name.empty() || !c.Eat('$') || !Level(c, n.level) || !c.Eat('$') || !c.Int(n.block)) {
        return false;
    }
    return n.owner.empty() == (kind == 'G');
}

bool ParseDcl(std::string_view item, CdbType::Declarator& d) {
    if (item.size() < 2 || item[0] != 'D') {
        return false;
    }
    switch (item[1]) {
    case 'A': {
        Cursor c(item, 2);
        if (!c.Int(d.count) || d.count < 0 || !c.Eat('d') || !c.AtEnd()) {
            return false;
        }
        d.kind = CdbType::Dcl::Array;
        return true;
    }
    case 'F':
        d.kind = CdbType::Dcl::Function;
        break;
    case 'G':
        d.kind = CdbType::Dcl::GenericPtr;
        break;
    case 'C':
        d.kind = CdbType::Dcl::CodePtr;
        break;
    case 'X':
        d.kind = CdbType::Dcl::XdataPtr;
        break;
    case 'D':
        d.kind = CdbType::Dcl::DataPtr;
        break;
    case 'I':
        d.kind = CdbType::Dcl::IdataPtr;
        break;
    case 'P':
        d.kind = CdbType::Dcl::PdataPtr;
        break;
    default:
        return false;
    }
    return item.size() == 2;
}

bool ParseBaseType(std::string_view item, CdbType& t) {
    // SC:U, STname:S, SB3$2:U
    const auto colon = item.rfind(':');
    if (item.size() < 4 || item[0] != 'S' || colon == std::string_view::npos ||
        colon + 2 != item.size() || (item[colon + 1] != 'U' && item[colon + 1] != 'S')) {
        return false;
    }
    t.isUnsigned = item[colon + 1] == 'U';
    const std::string_view body = item.substr(1, colon - 1);
    using B = CdbType::Base;
    static const std::pair<std::string_view, B> kPlain[] = {
        {"C", B::Char},      {"S", B::Short}, {"I", B::Int},  {"L", B::Long},
        {"LL", B::LongLong}, {"F", B::Float}, {"V", B::Void}, {"X", B::Sbit},
    };
    for (const auto& [code, base] : kPlain) {
        if (body == code) {
            t.base = base;
            return true;
        }
    }
    if (body.size() > 1 && body[0] == 'T') {
        t.base = B::Struct;
        t.structName = std::string(body.substr(1));
        return true;
    }
    if (body.size() > 1 && body[0] == 'B') {
        Cursor c(body, 1);
        t.base = B::Bitfield;
        return c.Int(t.bitStart) && c.Eat('$') && c.Int(t.bitLength) && c.AtEnd() &&
               t.bitStart >= 0 && t.bitStart < 8 && t.bitLength > 0 && t.bitLength <= 32;
    }
    return false;
}

// Space letter, on-stack flag, stack offset and an optional register list: "R,0,0,[r6,r7]".
bool ParseLocation(Cursor& c, CdbSymbol& s) {
    const char space = c.Peek();
    if (space < 'A' || space > 'Z') {
        return false;
    }
    c.Eat(space);
    s.space = space;
    int onStack = 0;
    if (!c.Eat(',') || !c.Int(onStack) || !c.Eat(',') || !c.Int(s.stackOffset)) {
        return false;
    }
    s.onStack = onStack != 0;
    const std::size_t before = c.Pos();
    if (c.Eat(',')) {
        if (!c.Eat('[')) {
            c.SetPos(before); // a function record's fields follow
            return true;
        }
        while (!c.Eat(']')) {
            const std::string_view reg = c.Until(",]");
            if (reg.empty() || c.AtEnd()) {
                return false;
            }
            s.registers.emplace_back(reg);
            c.Eat(',');
        }
    }
    return true;
}

bool ParseSymbol(Cursor& c, CdbSymbol& s, std::string_view record) {
    Name n;
    if (!ParseName(c, n)) {
        return false;
    }
    s.scope = n.scope;
    s.owner = n.owner;
    s.name = n.name;
    s.level = n.level;
    s.block = n.block;
    std::size_t pos = c.Pos();
    if (!CCdbReader::ParseType(record, pos, s.type)) {
        return false;
    }
    c.SetPos(pos);
    return c.Eat(',') && ParseLocation(c, s);
}

using Key = std::tuple<int, std::string, std::string, int, int>;
Key KeyOf(const Name& n) {
    return {int(n.scope), n.owner, n.name, n.level, n.block};
}
Key KeyOf(const CdbSymbol& s) {
    return {int(s.scope), s.owner, s.name, s.level, s.block};
}

class Parser {
public:
    explicit Parser(CDebugInfo& info) : m_info(info) {}

    bool Record(std::string_view line) {
        if (line.size() < 2 || line[1] != ':') {
            return false;
        }
        Cursor c(line, 2);
        switch (line[0]) {
        case 'M':
            if (c.Rest().empty()) {
                return false;
            }
            m_info.modules.emplace_back(c.Rest());
            return true;
        case 'S':
        case 'U': { // U: a name without its type, as the listing placed it
            CdbSymbol s;
            if (!ParseSymbol(c, s, line) || !c.AtEnd()) {
                return false;
            }
            s.type.untyped = line[0] == 'U';
            m_info.symbols.push_back(std::move(s));
            return true;
        }
        case 'F':
            return Function(c, line);
        case 'T':
            return Struct(c, line);
        case 'L':
            return Link(c);
        default:
            return false;
        }
    }

    // Addresses come after the symbols in the file, but a hand-made file may order them
    // otherwise; so they are joined at the end.
    void Join() {
        std::map<Key, std::size_t> index;
        for (std::size_t i = 0; i < m_info.symbols.size(); ++i) {
            index.emplace(KeyOf(m_info.symbols[i]), i);
        }
        for (const auto& [key, address] : m_addresses) {
            auto it = index.find(key);
            if (it != index.end()) {
                m_info.symbols[it->second].hasAddress = true;
                m_info.symbols[it->second].address = address;
            }
        }
        for (CdbFunction& f : m_info.functions) {
            const int scope =
                f.file.empty() ? int(CdbSymbol::Scope::Global) : int(CdbSymbol::Scope::File);
            for (const auto& [key, address] : m_starts) {
                if (std::get<0>(key) == scope && std::get<1>(key) == f.file &&
                    std::get<2>(key) == f.name) {
                    f.hasStart = true;
                    f.start = address;
                }
            }
            for (const auto& [key, address] : m_ends) {
                if (std::get<0>(key) == scope && std::get<1>(key) == f.file &&
                    std::get<2>(key) == f.name) {
                    f.hasEnd = true;
                    f.end = address;
                }
            }
        }
    }

private:
    bool Function(Cursor& c, std::string_view line) {
        CdbSymbol s;
        if (!ParseSymbol(c, s, line) || s.scope == CdbSymbol::Scope::Local) {
            return false;
        }
        int isInterrupt = 0;
        CdbFunction f;
        if (!c.Eat(',') || !c.Int(isInterrupt) || !c.Eat(',') || !c.Int(f.interruptNumber) ||
            !c.Eat(',') || !c.Int(f.registerBank) || !c.AtEnd() || f.registerBank < 0 ||
            f.registerBank > 3) {
            return false;
        }
        f.name = s.name;
        f.file = s.owner;
        f.type = s.type;
        f.isInterrupt = isInterrupt != 0;
        m_info.functions.push_back(std::move(f));
        return true;
    }

    // T:Fprog$sample[({0}S:S$channel$0_0$0({1}SC:U),Z,0,0)(...)]
    bool Struct(Cursor& c, std::string_view line) {
        if (!c.Eat('F')) {
            return false;
        }
        CdbStruct st;
        st.file = std::string(c.Until("$"));
        if (!c.Eat('$')) {
            return false;
        }
        st.name = std::string(c.Until("["));
        if (st.name.empty() || !c.Eat('[')) {
            return false;
        }
        while (c.Eat('(')) {
            CdbSymbol m;
            if (!c.Eat('{') || !c.Int(m.offset) || m.offset < 0 || !c.Eat('}') || !c.Eat('S') ||
                !c.Eat(':') || !c.Eat('S') || !c.Eat('$')) {
                return false;
            }
            m.name = std::string(c.Until("$"));
            if (m.name.empty() || !c.Eat('$') || !Level(c, m.level) || !c.Eat('$') ||
                !c.Int(m.block)) {
                return false;
            }
            std::size_t pos = c.Pos();
            if (!CCdbReader::ParseType(line, pos, m.type)) {
                return false;
            }
            c.SetPos(pos);
            if (!c.Eat(',') || !ParseLocation(c, m) || !c.Eat(')')) {
                return false;
            }
            st.members.push_back(std::move(m));
        }
        if (!c.Eat(']') || !c.AtEnd()) {
            return false;
        }
        m_info.structs.push_back(std::move(st));
        return true;
    }

    static bool Address(Cursor& c, std::uint16_t& address) {
        int a = 0;
        if (!c.Eat(':') || !c.Int(a, 16) || a < 0 || a > 0xFFFF || !c.AtEnd()) {
            return false;
        }
        address = static_cast<std::uint16_t>(a);
        return true;
    }

    bool Link(Cursor& c) {
        const char kind = c.Peek();
        if (kind == 'A' || kind == 'C') {
            c.Eat(kind);
            CdbLine l;
            if (!c.Eat('$')) {
                return false;
            }
            l.file = std::string(c.Until("$"));
            if (l.file.empty() || !c.Eat('$') || !c.Int(l.line) || l.line <= 0) {
                return false;
            }
            if (kind == 'C' &&
                (!c.Eat('$') || !Level(c, l.level) || !c.Eat('$') || !c.Int(l.block))) {
                return false;
            }
            if (!Address(c, l.address)) {
                return false;
            }
            (kind == 'A' ? m_info.asmLines : m_info.cLines).push_back(std::move(l));
            return true;
        }
        const bool end = c.Eat('X');
        Name n;
        std::uint16_t address = 0;
        if (!ParseName(c, n) || !Address(c, address)) {
            return false;
        }
        if (end) {
            m_ends.emplace_back(KeyOf(n), address);
            return true;
        }
        m_addresses.emplace_back(KeyOf(n), address);
        m_starts.emplace_back(KeyOf(n), address);
        return true;
    }

    CDebugInfo& m_info;
    std::vector<std::pair<Key, std::uint16_t>> m_addresses;
    std::vector<std::pair<Key, std::uint16_t>> m_starts;
    std::vector<std::pair<Key, std::uint16_t>> m_ends;
};

} // namespace

bool CCdbReader::ParseType(std::string_view text, std::size_t& pos, CdbType& type) {
    Cursor c(text, pos);
    type = CdbType{};
    if (!c.Eat('(') || !c.Eat('{') || !c.Int(type.size) || type.size < 0 || !c.Eat('}')) {
        return false;
    }
    for (;;) {
        const std::string_view item = c.Until(",)");
        if (c.AtEnd()) {
            return false;
        }
        if (c.Eat(')')) {
            if (!ParseBaseType(item, type)) {
                return false;
            }
            break;
        }
        c.Eat(',');
        CdbType::Declarator d;
        if (!ParseDcl(item, d) || type.dcl.size() > 16) {
            return false;
        }
        type.dcl.push_back(d);
    }
    if (!type.SizesAgree()) {
        return false;
    }
    pos = c.Pos();
    return true;
}

void CCdbReader::ReadText(std::string_view text, CDebugInfo& info) {
    info = CDebugInfo{};
    Parser parser(info);
    int number = 0;
    while (!text.empty()) {
        const auto nl = text.find('\n');
        std::string_view line = text.substr(0, nl);
        text = nl == std::string_view::npos ? std::string_view{} : text.substr(nl + 1);
        ++number;
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        if (line.empty()) {
            continue;
        }
        if (!parser.Record(line)) {
            if (info.skippedRecords++ == 0) {
                info.firstSkippedLine = number;
            }
        }
    }
    parser.Join();
    info.Finish();
}

bool CCdbReader::ReadFramePointer(std::string_view text, CDebugInfo& info) {
    // A symbol line of the map: "     00000009  _bp      _bp" (value, name, module).
    while (!text.empty()) {
        const auto nl = text.find('\n');
        const std::string_view line = text.substr(0, nl);
        text = nl == std::string_view::npos ? std::string_view{} : text.substr(nl + 1);
        Cursor c(line);
        c.Until("0123456789ABCDEFabcdef");
        const std::size_t start = c.Pos();
        int value = 0;
        if (line.substr(0, start).find_first_not_of(" \t") != std::string_view::npos ||
            !c.Int(value, 16)) {
            continue;
        }
        c.Until("_");
        const std::string_view name = c.Until(" \t\r");
        if (name == "_bp" && value >= 0 && value <= 0xFF) {
            info.hasFramePointer = true;
            info.framePointer = static_cast<std::uint8_t>(value);
            return true;
        }
    }
    return false;
}

namespace {

// A file of the same name beside the debug file.
bool ReadBeside(const std::string& path, const char* extension, std::string& text) {
    const std::filesystem::path beside = std::filesystem::path(path).replace_extension(extension);
    return bounded_file::Read(beside.string(), text) == bounded_file::Result::kRead;
}

} // namespace

int CCdbReader::ReadFile(const std::string& path, CDebugInfo& info) {
    std::string text;
    if (bounded_file::Read(path, text) != bounded_file::Result::kRead) {
        info = CDebugInfo{};
        return 0;
    }
    // What the debug file leaves without an address, the listing beside it may place.
    std::string listing;
    if (ReadBeside(path, ".rst", listing)) {
        const std::string records =
            ListingAddressRecords(listing, text) + ListingUntypedRecords(listing, text);
        if (!records.empty()) {
            text += "\n" + records;
        }
    }
    ReadText(text, info);
    std::string mapText;
    if (ReadBeside(path, ".map", mapText)) {
        ReadFramePointer(mapText, info);
    }
    return 1;
}

} // namespace zandrel
