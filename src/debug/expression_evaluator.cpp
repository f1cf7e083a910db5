#include "debug/expression_evaluator.h"

#include "debug/value_arithmetic.h"
#include "debug/value_format.h"

#include <array>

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
        if (!Binary(out, 0, 0)) {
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

    // The binary operators by C's precedence, loosest first.
    static constexpr std::array<std::array<std::string_view, 6>, 10> kLevels = {{
        {"||"},
        {"&&"},
        {"|"},
        {"^"},
        {"&"},
        {"==", "!="},
        {"<=", ">=", "<", ">"},
        {"<<", ">>"},
        {"+", "-"},
        {"*", "/", "%"},
    }};

    // Takes the operator of a level at the position, not the start of a longer one ("&" of
    // "&&", "<" of "<<" or "<=", "|" of "||").
    std::string_view Operator(std::size_t level) {
        Skip();
        for (const std::string_view op : kLevels[level]) {
            if (op.empty() || m_text.substr(m_pos, op.size()) != op) {
                continue;
            }
            const char next = m_pos + op.size() < m_text.size() ? m_text[m_pos + op.size()] : '\0';
            if ((op == "&" && next == '&') || (op == "|" && next == '|') ||
                ((op == "<" || op == ">") && (next == op[0] || next == '=')) ||
                ((op == "<<" || op == ">>") && next == '=') ||
                (op.size() == 1 && op != "<" && op != ">" && next == '=')) {
                continue;
            }
            m_pos += op.size();
            return op;
        }
        return {};
    }

    bool Binary(DebugValue& out, std::size_t level, int depth) {
        if (level >= kLevels.size()) {
            return Unary(out, depth);
        }
        if (!Binary(out, level + 1, depth)) {
            return false;
        }
        for (std::string_view op = Operator(level); !op.empty(); op = Operator(level)) {
            DebugValue right;
            if (!Binary(right, level + 1, depth + 1)) {
                return false;
            }
            CValueArithmetic::Number a;
            CValueArithmetic::Number b;
            CValueArithmetic::Number result;
            std::string why;
            if (!CValueArithmetic::ToNumber(m_access, out, a, why) ||
                !CValueArithmetic::ToNumber(m_access, right, b, why) ||
                !CValueArithmetic::Binary(op, a, b, result, why)) {
                return Fail(why);
            }
            out = CValueArithmetic::FromNumber(result);
        }
        return true;
    }

    bool Unary(DebugValue& out, int depth) {
        if (depth > kMaxDepth) {
            return Fail("Ausdruck zu tief geschachtelt");
        }
        Skip();
        for (const char op : {'-', '!', '~'}) {
            if (m_pos < m_text.size() && m_text[m_pos] == op &&
                !(op == '!' && m_pos + 1 < m_text.size() && m_text[m_pos + 1] == '=')) {
                ++m_pos;
                DebugValue inner;
                if (!Unary(inner, depth + 1)) {
                    return false;
                }
                CValueArithmetic::Number a;
                CValueArithmetic::Number result;
                std::string why;
                if (!CValueArithmetic::ToNumber(m_access, inner, a, why) ||
                    !CValueArithmetic::Unary(op, a, result, why)) {
                    return Fail(why);
                }
                out = CValueArithmetic::FromNumber(result);
                return true;
            }
        }
        if (m_pos + 1 < m_text.size() && m_text[m_pos] == '&' && m_text[m_pos + 1] != '&') {
            ++m_pos;
            DebugValue inner;
            if (!Unary(inner, depth + 1)) {
                return false;
            }
            std::string why;
            if (!CValueArithmetic::AddressOf(inner, out, why)) {
                return Fail("&: " + why);
            }
            return true;
        }
        // A cast: a type name in parentheses.
        if (m_pos < m_text.size() && m_text[m_pos] == '(') {
            std::size_t at = m_pos + 1;
            CdbType type;
            if (CValueArithmetic::ParseTypeName(m_text, at, type)) {
                m_pos = at;
                if (!Eat(")")) {
                    return Fail(") fehlt");
                }
                if (type.IsStruct() || (type.IsPointer() && type.base == CdbType::Base::Struct)) {
                    type = m_access.Sized(type);
                }
                DebugValue inner;
                if (!Unary(inner, depth + 1)) {
                    return false;
                }
                CValueArithmetic::Number a;
                std::string why;
                if (!CValueArithmetic::ToNumber(m_access, inner, a, why) ||
                    !CValueArithmetic::Cast(type, a, out, why)) {
                    return Fail(why);
                }
                return true;
            }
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
                if (!Binary(index, 0, depth + 1) || !Eat("]")) {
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
            if (!Binary(out, 0, depth + 1) || !Eat(")")) {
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
            // C's type of the literal: int while it fits, then unsigned int, long.
            out.type = Unsigned(v > 0xFFFF ? 4 : 2);
            out.type.isUnsigned = v > 0x7FFFFFFF || (v > 0x7FFF && v <= 0xFFFF);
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
