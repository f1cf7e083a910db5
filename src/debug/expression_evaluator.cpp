#include "debug/expression_evaluator.h"

#include "debug/value_format.h"

#include <cctype>

namespace {

constexpr std::uint8_t kPsw = 0xD0;

CdbType Unsigned(int size) {
    CdbType t;
    t.size = size;
    t.base = size == 1 ? CdbType::Base::Char : size == 2 ? CdbType::Base::Int : CdbType::Base::Long;
    t.isUnsigned = true;
    return t;
}

bool IsIdentStart(char c) {
    return std::isalpha(static_cast<unsigned char>(c)) || c == '_';
}
bool IsIdent(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

std::string Upper(std::string_view s) {
    std::string u(s);
    for (char& c : u) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return u;
}

} // namespace

class CExpressionEvaluator::Parser {
public:
    Parser(const CValueAccess& access, std::string_view text, std::string& error)
        : m_access(access), m_text(text), m_error(error) {}

    bool Whole(DebugValue& out) {
        if (!Unary(out, 0)) {
            return false;
        }
        Skip();
        if (m_pos != m_text.size()) {
            return Fail("Unerwartetes Zeichen '" + std::string(1, m_text[m_pos]) + "'");
        }
        return true;
    }

private:
    static constexpr int kMaxDepth = 32;

    bool Fail(std::string message) {
        if (m_error.empty()) {
            m_error = std::move(message);
        }
        return false;
    }
    void Skip() {
        while (m_pos < m_text.size() && std::isspace(static_cast<unsigned char>(m_text[m_pos]))) {
            ++m_pos;
        }
    }
    bool Eat(std::string_view token) {
        Skip();
        if (m_text.substr(m_pos, token.size()) == token) {
            m_pos += token.size();
            return true;
        }
        return false;
    }

    bool Unary(DebugValue& out, int depth) {
        if (depth > kMaxDepth) {
            return Fail("Ausdruck zu tief geschachtelt");
        }
        if (Eat("*")) {
            DebugValue inner;
            if (!Unary(inner, depth + 1)) {
                return false;
            }
            std::string why;
            if (!m_access.Deref(inner, out, why)) {
                return Fail("*: " + why);
            }
            return true;
        }
        return Postfix(out, depth);
    }

    bool Postfix(DebugValue& out, int depth) {
        if (!Primary(out, depth)) {
            return false;
        }
        for (;;) {
            std::string why;
            if (Eat("[")) {
                DebugValue index;
                if (!Unary(index, depth + 1) || !Eat("]")) {
                    return Fail("] fehlt");
                }
                std::int64_t i = 0;
                if (!IntegerOf(index, i)) {
                    return false;
                }
                DebugValue element;
                if (!m_access.Index(out, i, element, why)) {
                    return Fail(why);
                }
                out = element;
            } else if (Eat("->") || Eat(".")) {
                Skip();
                const std::string name = Ident();
                if (name.empty()) {
                    return Fail("Feldname fehlt");
                }
                DebugValue member;
                if (!m_access.Member(out, name, member, why)) {
                    return Fail(why);
                }
                out = member;
            } else {
                return true;
            }
        }
    }

    bool IntegerOf(const DebugValue& v, std::int64_t& i) {
        if (!v.type.IsScalar() || v.type.IsFloat()) {
            return Fail("Index ist keine ganze Zahl");
        }
        std::vector<std::uint8_t> bytes;
        std::string why;
        if (m_access.Read(v, bytes, why) != 1) {
            return Fail(why);
        }
        i = CValueFormat::Integer(v.type, bytes);
        return true;
    }

    std::string Ident() {
        const std::size_t start = m_pos;
        if (m_pos < m_text.size() && IsIdentStart(m_text[m_pos])) {
            while (m_pos < m_text.size() && IsIdent(m_text[m_pos])) {
                ++m_pos;
            }
        }
        return std::string(m_text.substr(start, m_pos - start));
    }

    // A number: decimal, 0x hex, or hex digits ending in h (which may start with a letter
    // only after a 0, as an assembler writes 0FFh).
    bool Number(std::int64_t& value) {
        const std::size_t start = m_pos;
        while (m_pos < m_text.size() && IsIdent(m_text[m_pos])) {
            ++m_pos;
        }
        if (!CValueFormat::ParseInteger(m_text.substr(start, m_pos - start), value)) {
            return Fail("Keine gültige Zahl: " + std::string(m_text.substr(start, m_pos - start)));
        }
        return true;
    }

    bool Primary(DebugValue& out, int depth) {
        Skip();
        if (Eat("(")) {
            if (!Unary(out, depth + 1) || !Eat(")")) {
                return Fail(") fehlt");
            }
            return true;
        }
        if (m_pos >= m_text.size()) {
            return Fail("Ausdruck fehlt");
        }
        if (m_pos + 1 < m_text.size() && m_text[m_pos + 1] == ':') {
            return SpaceAddress(out);
        }
        if (std::isdigit(static_cast<unsigned char>(m_text[m_pos]))) {
            std::int64_t v = 0;
            if (!Number(v)) {
                return false;
            }
            out.type = Unsigned(v > 0xFFFF ? 4 : 2);
            out.place.kind = ValuePlace::Kind::Constant;
            out.place.constant = static_cast<std::uint32_t>(v);
            return true;
        }
        const std::string name = Ident();
        if (name.empty()) {
            return Fail("Unerwartetes Zeichen '" + std::string(1, m_text[m_pos]) + "'");
        }
        const CDebugInfo& info = m_access.Info();
        if (const CdbSymbol* s = info.FindVariable(name, m_access.ScopePc())) {
            out = m_access.FromSymbol(*s);
            return true;
        }
        return Register(name, out);
    }

    bool SpaceAddress(DebugValue& out) {
        const char space =
            static_cast<char>(std::tolower(static_cast<unsigned char>(m_text[m_pos])));
        m_pos += 2;
        std::int64_t a = 0;
        Skip();
        if (!Number(a)) {
            return false;
        }
        ValuePlace::Space s{};
        std::int64_t limit = 0xFFFF;
        switch (space) {
        case 'x':
            s = ValuePlace::Space::Xdata;
            break;
        case 'c':
            s = ValuePlace::Space::Code;
            break;
        case 'i':
        case 'd':
            s = ValuePlace::Space::Data;
            limit = 0xFF;
            break;
        case 's':
            s = ValuePlace::Space::Sfr;
            limit = 0xFF;
            break;
        default:
            return Fail("Unbekannter Speicher '" + std::string(1, space) + ":' (x:, i:, c:, s:)");
        }
        if (a < 0 || a > limit || (space == 's' && a < 0x80)) {
            return Fail("Adresse außerhalb des Speichers");
        }
        out.type = Unsigned(1);
        out.place = ValuePlace::Range(s, static_cast<std::uint16_t>(a), 1);
        return true;
    }

    bool Register(const std::string& name, DebugValue& out) {
        const std::string u = Upper(name);
        struct Sfr {
            const char* name;
            std::uint8_t address;
        };
        static const Sfr kSfrs[] = {{"A", 0xE0},   {"ACC", 0xE0}, {"B", 0xF0},  {"SP", 0x81},
                                    {"PSW", kPsw}, {"DPL", 0x82}, {"DPH", 0x83}};
        for (const Sfr& s : kSfrs) {
            if (u == s.name) {
                out.type = Unsigned(1);
                out.place = ValuePlace::Range(ValuePlace::Space::Sfr, s.address, 1);
                return true;
            }
        }
        if (u == "DPTR") {
            out.type = Unsigned(2);
            out.place = ValuePlace::Range(ValuePlace::Space::Sfr, 0x82, 2);
            return true;
        }
        if (u == "PC") {
            out.type = Unsigned(2);
            out.place.kind = ValuePlace::Kind::Constant;
            out.place.constant = m_access.Memory().Pc();
            return true;
        }
        if (u.size() == 2 && u[0] == 'R' && u[1] >= '0' && u[1] <= '7') {
            std::uint8_t psw = 0;
            if (m_access.Memory().ReadSfr(kPsw, psw) != 1) {
                return Fail("PSW nicht lesbar");
            }
            out.type = Unsigned(1);
            out.place =
                ValuePlace::Range(ValuePlace::Space::Data,
                                  static_cast<std::uint16_t>((psw & 0x18) + (u[1] - '0')), 1);
            return true;
        }
        return Fail("Unbekannter Name: " + name);
    }

    const CValueAccess& m_access;
    std::string_view m_text;
    std::string& m_error;
    std::size_t m_pos = 0;
};

bool CExpressionEvaluator::Evaluate(std::string_view text, DebugValue& out,
                                    std::string& error) const {
    error.clear();
    if (text.size() > 1000) {
        error = "Ausdruck zu lang";
        return false;
    }
    Parser parser(m_access, text, error);
    return parser.Whole(out);
}
