/*
 * Checks a breakpoint's texts when they are set and decides from them, at each arrival, whether
 * the program stops. Set clears the old state, tries the expressions on a made-up memory at the
 * breakpoint's address and stores the new texts only when all of them pass. Arrive works on the
 * real stopped program in a fixed order: condition, hit count, log message. The hit count is kept
 * between arrivals, so the object has to live as long as its breakpoint.
 */
#include "debug/breakpoint_condition.h"

#include "debug/expression_evaluator.h"
#include "debug/value_access.h"
#include "debug/variable_reader.h"

#include <charconv>
#include <span>

namespace zandrel {

namespace {

// A stopped program whose every byte reads 1: expressions are checked for their form and
// their names at a breakpoint's address before the program ever arrives there.
class CheckMemory : public TargetMemory {
public:
    explicit CheckMemory(std::uint16_t pc) : m_pc(pc) {}
    LinkResult Read(MemorySpace, std::uint16_t, std::span<std::uint8_t> out) override {
        // Ones rather than zeros, so that a plain variable used as a divisor does not fail the
        // check.
        std::fill(out.begin(), out.end(), std::uint8_t{1});
        return 1;
    }
    LinkResult Write(MemorySpace, std::uint16_t, std::span<const std::uint8_t>) override {
        return 1;
    }
    LinkResult ReadSfr(std::uint8_t, std::uint8_t& value) override {
        value = 1;
        return 1;
    }
    LinkResult WriteSfr(std::uint8_t, std::uint8_t) override { return 1; }
    // The breakpoint's address, so names are looked up as they will be when the program stops
    // there.
    std::uint16_t Pc() const override { return m_pc; }

private:
    std::uint16_t m_pc;
};

// Returns an empty text when the expression parses at the address.
std::string CheckExpression(const CDebugInfo& info, std::uint16_t address,
                            const std::string& expression) {
    CheckMemory memory(address);
    const CValueAccess access(info, memory);
    DebugValue value;
    std::string error;
    // A division error is let through, as it may come from the made-up values alone: with c read
    // as 1, 10 / (c - 1) fails here but can be fine in the running program.
    if (CExpressionEvaluator(access).Evaluate(expression, value, error) ||
        error.find("Division") != std::string::npos) {
        return {};
    }
    return error;
}

std::string Trim(const std::string& text) {
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

} // namespace

// After an error the condition, hit test and log parts stay empty, so the breakpoint stops at
// every arrival like a plain one.
std::string CBreakpointCondition::Set(const CDebugInfo& info, std::uint16_t address,
                                      const std::string& condition, const std::string& hitCondition,
                                      const std::string& logMessage) {
    const std::string cond = Trim(condition);
    const std::string hit = Trim(hitCondition);
    // Must come before the clearing below, which destroys the texts to compare with. Setting the
    // same texts again keeps the hits; blanks around the two conditions make no difference, but in
    // the log message they do.
    if (cond != m_condition || hit != m_hitCondition || logMessage != m_log) {
        m_hits = 0;
    }
    m_condition.clear();
    m_hitCondition.clear();
    m_log.clear();
    m_hitTest = HitTest::kNone;
    m_logParts.clear();

    if (!cond.empty()) {
        if (std::string error = CheckExpression(info, address, cond); !error.empty()) {
            return "Bedingung \xE2\x80\x9E" + cond + "\xE2\x80\x9C: " + error;
        }
    }
    HitTest test = HitTest::kNone;
    long long value = 0;
    if (!hit.empty()) {
        std::string_view rest = hit;
        // The default for a bare number: "5" behaves like ">= 5".
        test = HitTest::kAtLeast;
        if (rest.starts_with(">=")) {
            rest.remove_prefix(2);
        } else if (rest.starts_with("==")) {
            test = HitTest::kEqual;
            rest.remove_prefix(2);
        } else if (rest.starts_with("%")) {
            test = HitTest::kMultiple;
            rest.remove_prefix(1);
        }
        while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t')) {
            rest.remove_prefix(1);
        }
        const auto [ptr, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), value);
        // The number must fill the rest of the text, so "5x" is refused. from_chars accepts a
        // minus sign, hence the test for negative values, and "% 0" is refused because Arrive
        // divides by the value.
        if (ec != std::errc() || ptr != rest.data() + rest.size() || value < 0 ||
            value > 1000000000 || (test == HitTest::kMultiple && value == 0)) {
            return "Trefferbedingung \xE2\x80\x9E" + hit +
                   "\xE2\x80\x9C: erwartet \xE2\x80\x9E>= N\xE2\x80\x9C, \xE2\x80\x9E== "
                   "N\xE2\x80\x9C oder \xE2\x80\x9E% N\xE2\x80\x9C mit einer Zahl N";
        }
    }
    std::vector<Part> parts;
    // Splits the message into plain text and expressions: "i={i}!" gives the text "i=", the
    // expression "i" and the text "!". The parts stay local until the whole message has passed.
    for (std::size_t at = 0; at < logMessage.size();) {
        const std::size_t open = logMessage.find('{', at);
        const std::size_t close = logMessage.find('}', at);
        // npos is the largest value, so this catches a closing brace before the next opening one
        // as well as one with no opening brace after it. With neither brace left both are npos and
        // the rest is plain text.
        if (close < open) {
            return "Logmeldung: \xE2\x80\x9E}\xE2\x80\x9C ohne \xE2\x80\x9E{\xE2\x80\x9C";
        }
        if (open == std::string::npos) {
            parts.push_back({false, logMessage.substr(at)});
            break;
        }
        if (open > at) {
            parts.push_back({false, logMessage.substr(at, open - at)});
        }
        if (close == std::string::npos) {
            return "Logmeldung: \xE2\x80\x9E{\xE2\x80\x9C ohne \xE2\x80\x9E}\xE2\x80\x9C";
        }
        const std::string expression = Trim(logMessage.substr(open + 1, close - open - 1));
        if (std::string error = CheckExpression(info, address, expression); !error.empty()) {
            return "Logmeldung, \xE2\x80\x9E{" + expression + "}\xE2\x80\x9C: " + error;
        }
        parts.push_back({true, expression});
        at = close + 1;
    }
    // Nothing can fail from here on, so the texts, the test and the parts always belong together.
    m_condition = cond;
    m_hitCondition = hit;
    m_hitTest = test;
    m_hitValue = value;
    m_log = logMessage;
    m_logParts = std::move(parts);
    return {};
}

CBreakpointCondition::Outcome CBreakpointCondition::Arrive(const CDebugInfo& info,
                                                           TargetMemory& memory) {
    Outcome outcome;
    const CValueAccess access(info, memory);
    const CExpressionEvaluator evaluator(access);
    if (!m_condition.empty()) {
        DebugValue value;
        std::vector<std::uint8_t> bytes;
        std::string error;
        // Evaluating may yield only where a value lies, so its bytes are read in a second step
        // that can fail on its own.
        if (!evaluator.Evaluate(m_condition, value, error) ||
            access.Read(value, bytes, error) != 1) {
            outcome.error = "Bedingung \xE2\x80\x9E" + m_condition + "\xE2\x80\x9C: " + error;
            return outcome; // undecided: stop, so that the user sees why
        }
        // True when any byte is nonzero, whatever the type's size: a 16-bit 256 has one zero byte
        // and still holds.
        bool holds = false;
        for (const std::uint8_t b : bytes) {
            holds = holds || b != 0;
        }
        if (value.type.IsFloat()) {
            // -0.0 is false as well: only the sign bit set.
            holds = holds && !(bytes.size() == 4 && bytes[0] == 0 && bytes[1] == 0 &&
                               bytes[2] == 0 && bytes[3] == 0x80);
        }
        if (!holds) {
            outcome.stop = false;
            return outcome;
        }
    }
    // Counts only arrivals whose condition held; a false or undecided condition returned above.
    ++m_hits;
    switch (m_hitTest) {
    case HitTest::kNone:
        break;
    case HitTest::kAtLeast:
        outcome.stop = m_hits >= m_hitValue;
        break;
    case HitTest::kEqual:
        outcome.stop = m_hits == m_hitValue;
        break;
    case HitTest::kMultiple:
        // "% 3" stops at hits 3, 6, 9 and so on.
        outcome.stop = m_hits % m_hitValue == 0;
        break;
    }
    // The hit condition applies to the message too: with "% 10" it is written at every tenth hit,
    // and the others pass without a word.
    if (outcome.stop && !m_logParts.empty()) {
        // A logpoint writes its message and never stops.
        const CVariableReader reader(access);
        for (const Part& part : m_logParts) {
            if (!part.expression) {
                outcome.log += part.text;
                continue;
            }
            DebugValue value;
            std::string error;
            // A part that cannot be evaluated puts its error in angle brackets into the message,
            // and the other parts are still written.
            outcome.log += evaluator.Evaluate(part.text, value, error)
                               ? reader.ValueText(value, false)
                               : "<" + error + ">";
        }
        outcome.stop = false;
    }
    return outcome;
}

} // namespace zandrel
