#include "debug/expression_evaluator.h"

#include "debug/value_arithmetic.h"
#include "debug/value_format.h"

#include <cctype>
#include <cstring>
#include <optional>

namespace zandrel {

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
        if (!Binary(out, 0, 1)) {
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
        if (Eat("&")) {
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
        if (CdbType type; m_pos < m_text.size() && m_text[m_pos] == '(' && CastType(type)) {
            DebugValue inner;
            if (!Unary(inner, depth + 1)) {
                return false;
            }
            double real = 0;
            std::int64_t integer = 0;
            bool isFloat = false;
            std::string why;
            if (!Operand(inner, real, integer, isFloat)) {
                return false;
            }
            if (!CValueArithmetic::Cast(type, isFloat, real, integer, out, why)) {
                return Fail(why);
            }
            return true;
        }
        for (const char* op : {"-", "!", "~"}) {
            if (Eat(op)) {
                DebugValue inner;
                if (!Unary(inner, depth + 1)) {
                    return false;
                }
                return Apply(op, Zero(), inner, out);
            }
        }
        return Postfix(out, depth);
    }

    // A type name in parentheses at the position (after Skip), taken with them; false with
    // the position unchanged where the parentheses hold anything else.
    bool CastType(CdbType& type) {
        std::size_t at = m_pos + 1;
        if (!CValueArithmetic::ParseTypeName(m_text, at, type)) {
            return false;
        }
        const std::size_t keep = m_pos;
        m_pos = at;
        if (!Eat(")")) {
            m_pos = keep;
            return false;
        }
        type = m_access.Sized(type);
        return true;
    }

    // The binary operators of C by precedence, loosest first; a longer token before its
    // prefix ("<<" before "<", "&&" before "&").
    struct Operator {
        const char* token;
        int precedence;
    };
    static constexpr Operator kOperators[] = {{"||", 1}, {"&&", 2}, {"==", 6}, {"!=", 6}, {"<<", 8},
                                              {">>", 8}, {"<=", 7}, {">=", 7}, {"<", 7},  {">", 7},
                                              {"|", 3},  {"^", 4},  {"&", 5},  {"+", 9},  {"-", 9},
                                              {"*", 10}, {"/", 10}, {"%", 10}};

    const Operator* PeekOperator() {
        Skip();
        for (const Operator& op : kOperators) {
            const std::string_view token(op.token);
            if (m_text.substr(m_pos, token.size()) == token) {
                // "->" is a member access, not a minus.
                if (token == "-" && m_text.substr(m_pos, 2) == "->") {
                    return nullptr;
                }
                return &op;
            }
        }
        return nullptr;
    }

    // Precedence climbing over the unary expressions.
    bool Binary(DebugValue& out, int depth, int minPrecedence) {
        if (depth > kMaxDepth) {
            return Fail("Ausdruck zu tief geschachtelt");
        }
        if (!Unary(out, depth + 1)) {
            return false;
        }
        for (const Operator* op;
             (op = PeekOperator()) != nullptr && op->precedence >= minPrecedence;) {
            m_pos += std::string_view(op->token).size();
            DebugValue right;
            if (!Binary(right, depth + 1, op->precedence + 1)) {
                return false;
            }
            DebugValue left = out;
            if (!Apply(op->token, left, right, out)) {
                return false;
            }
        }
        return true;
    }

    static DebugValue Zero() {
        DebugValue zero;
        zero.type = Unsigned(1);
        zero.place.kind = ValuePlace::Kind::Constant;
        return zero;
    }

    bool Operand(const DebugValue& v, double& real, std::int64_t& integer, bool& isFloat) {
        if (!v.type.IsScalar()) {
            return Fail("Rechnen geht nur mit Zahlen");
        }
        std::vector<std::uint8_t> bytes;
        std::string why;
        if (m_access.Read(v, bytes, why) != 1) {
            return Fail(why);
        }
        isFloat = v.type.IsFloat();
        if (isFloat) {
            if (bytes.size() != sizeof(float)) {
                return Fail("Gleitkommazahl ohne 4 Bytes");
            }
            float f = 0;
            std::memcpy(&f, bytes.data(), sizeof f);
            real = f;
            return true;
        }
        integer = CValueFormat::Integer(v.type, bytes);
        real = static_cast<double>(integer);
        return true;
    }

    // A binary operator (a unary one as 0 op x) on two scalars; the result is a constant:
    // 0 or 1 of a comparison, a float where either side is one, else a 32-bit integer.
    bool Apply(std::string_view op, const DebugValue& left, const DebugValue& right,
               DebugValue& out) {
        double a = 0;
        double b = 0;
        std::int64_t x = 0;
        std::int64_t y = 0;
        bool leftFloat = false;
        bool rightFloat = false;
        if (!Operand(left, a, x, leftFloat) || !Operand(right, b, y, rightFloat)) {
            return false;
        }
        const bool real = leftFloat || rightFloat;
        std::optional<bool> truth;
        if (op == "==") {
            truth = real ? a == b : x == y;
        } else if (op == "!=") {
            truth = real ? a != b : x != y;
        } else if (op == "<") {
            truth = real ? a < b : x < y;
        } else if (op == "<=") {
            truth = real ? a <= b : x <= y;
        } else if (op == ">") {
            truth = real ? a > b : x > y;
        } else if (op == ">=") {
            truth = real ? a >= b : x >= y;
        } else if (op == "&&") {
            truth = (real ? a != 0 : x != 0) && (real ? b != 0 : y != 0);
        } else if (op == "||") {
            truth = (real ? a != 0 : x != 0) || (real ? b != 0 : y != 0);
        } else if (op == "!") {
            truth = real ? b == 0 : y == 0;
        }
        out = Zero();
        if (truth) {
            out.type = Unsigned(1);
            out.place.constant = *truth ? 1 : 0;
            return true;
        }
        if (real) {
            double r = 0;
            if (op == "+") {
                r = a + b;
            } else if (op == "-") {
                r = a - b;
            } else if (op == "*") {
                r = a * b;
            } else if (op == "/") {
                if (b == 0) {
                    return Fail("Division durch null");
                }
                r = a / b;
            } else {
                return Fail(std::string(op) + " geht nicht mit Gleitkommazahlen");
            }
            out.type.base = CdbType::Base::Float;
            out.type.size = 4;
            const float f = static_cast<float>(r);
            std::memcpy(&out.place.constant, &f, sizeof f);
            return true;
        }
        std::int64_t r = 0;
        if (op == "+") {
            r = x + y;
        } else if (op == "-") {
            r = x - y;
        } else if (op == "*") {
            r = x * y;
        } else if (op == "/" || op == "%") {
            if (y == 0) {
                return Fail("Division durch null");
            }
            r = op == "/" ? x / y : x % y;
        } else if (op == "&") {
            r = x & y;
        } else if (op == "|") {
            r = x | y;
        } else if (op == "^") {
            r = x ^ y;
        } else if (op == "~") {
            r = ~y;
        } else if (op == "<<" || op == ">>") {
            if (y < 0 || y > 31) {
                return Fail("Verschiebung um " + std::to_string(y) + " Bits geht nicht");
            }
            r = op == "<<" ? x << y : x >> y;
        }
        out.type = Unsigned(4);
        out.type.isUnsigned = r >= 0;
        out.place.constant = static_cast<std::uint32_t>(r);
        return true;
    }

    bool Postfix(DebugValue& out, int depth) {
        if (!Primary(out, depth)) {
            return false;
        }
        for (;;) {
            std::string why;
            if (Eat("[")) {
                DebugValue index;
                if (!Binary(index, depth + 1, 1) || !Eat("]")) {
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
            if (!Binary(out, depth + 1, 1) || !Eat(")")) {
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

} // namespace zandrel
