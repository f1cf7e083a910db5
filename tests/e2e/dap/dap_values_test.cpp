// zandrel-dap's values at a stop inside a callee: expressions with C's operators, each frame's
// names, errors of watches and hovers, memory references, assignments by expression.
#include "dap_client.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

namespace zandrel {

namespace {
using json = nlohmann::json;

// Examines one single stop in depth. The fixture runs the program to the function breakpoint on
// scaled, and no test resumes it from there. Values fetched by separate requests therefore
// describe the same state, and the tests can check the adapter's answers against each other: an
// expression against its parts, memory bytes against array elements, a reference against the one
// given before.
const std::string kAdapter = std::string(ZANDREL_BIN_DIR) + "/zandrel-dap";
const std::string kHex = std::string(ZANDREL_EXAMPLES_DIR) + "/sensor_log.hex";

std::vector<int> Decode64(const std::string& text) {
    static const std::string digits =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::vector<int> out;
    int bits = 0;
    int value = 0;
    for (const char c : text) {
        const std::size_t d = digits.find(c);
        if (d == std::string::npos) {
            continue;
        }
        value = value << 6 | static_cast<int>(d);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            // Bits already emitted stay in value above the wanted byte, and the mask removes them.
            out.push_back(value >> bits & 0xFF);
        }
    }
    return out;
}

// Stopped in scaled(), called from main: two frames with names of their own.
class DapValues : public ::testing::Test {
protected:
    // The breakpoint has to be set between initialized and configurationDone, before the program
    // runs. The stop it causes is consumed here, so a test starts with the program already halted.
    void SetUp() override {
        ASSERT_TRUE(m_dap.Start(kAdapter, m_tmp.Dir()));
        const json init = m_dap.Request("initialize", {{"adapterID", "zandrel"}});
        // Clients use setExpression and hover evaluation only if the adapter announces them, so
        // the capabilities are checked as well as the requests.
        ASSERT_TRUE(init["body"].value("supportsSetExpression", false));
        ASSERT_TRUE(init["body"].value("supportsEvaluateForHovers", false));
        ASSERT_TRUE(m_dap
                        .Request("launch", {{"program", kHex},
                                            {"board", "virtual"},
                                            {"controller", "8032"},
                                            {"baud", 9600}})
                        .value("success", false));
        ASSERT_FALSE(m_dap.WaitEvent("initialized").empty());
        const json bp =
            m_dap.Request("setFunctionBreakpoints", {{"breakpoints", {{{"name", "scaled"}}}}});
        ASSERT_TRUE(bp["body"]["breakpoints"][0].value("verified", false)) << bp.dump();
        ASSERT_TRUE(m_dap.Request("configurationDone").value("success", false));
        ASSERT_FALSE(m_dap.WaitEvent("stopped").empty());
    }

    // Returns the whole answer, failed or not, because several tests look at the error. Entries in
    // more, such as frameId or context, are merged into the arguments and replace an entry of the
    // same name.
    json Evaluate(const std::string& expression, const json& more = json::object()) {
        json arguments = {{"expression", expression}};
        arguments.update(more);
        return m_dap.Request("evaluate", arguments);
    }
    std::string Result(const std::string& expression, const json& more = json::object()) {
        const json answer = Evaluate(expression, more);
        EXPECT_TRUE(answer.value("success", false)) << expression << ": " << answer.dump();
        return answer["body"].value("result", "");
    }

    TempDir m_tmp;
    CDapClient m_dap;
};

TEST_F(DapValues, ExpressionsInEveryFrame) {
    const int passes = std::stoi(Result("passes"));
    EXPECT_EQ(Result("passes * 2 + 1"), std::to_string(passes * 2 + 1));
    // The inner call fetches the value first and puts it into the text. If window[1] is 5, the
    // expression sent is window[1] == 5, and a true comparison yields 1 as in C.
    EXPECT_EQ(Result("window[1] == " + Result("window[1]")), "1");
    // The result needs more than eight bits: 8 << 8 is 2048, where byte arithmetic would leave 0.
    // The unsigned cast also keeps elements from 128 up positive in SDCC's 16-bit int.
    EXPECT_EQ(Result("(unsigned int)window[2] << 8"),
              std::to_string(std::stoi(Result("window[2]")) << 8));

    // depth is main's: unknown in scaled's frame, main's own in frame 1 (or unavailable there
    // where it lives in a register the callee uses now), never a register's value.
    const json inCallee = Evaluate("depth", {{"frameId", 0}});
    EXPECT_FALSE(inCallee.value("success", true)) << inCallee.dump();
    const json inCaller = Evaluate("depth", {{"frameId", 1}});
    // Both outcomes are accepted for the caller's frame. Only a refusal is checked further, for
    // saying that the value is not available.
    if (!inCaller.value("success", false)) {
        EXPECT_NE(inCaller.value("message", "").find("nicht verfügbar"), std::string::npos)
            << inCaller.dump();
    }
    // Watches and hovers that fail do not raise a notification; the console's do.
    for (const char* context : {"watch", "hover"}) {
        const json quiet = Evaluate("no_such_name", {{"context", context}});
        EXPECT_FALSE(quiet.value("success", true));
        EXPECT_FALSE(quiet["body"]["error"].value("showUser", true)) << context;
    }
    EXPECT_TRUE(
        Evaluate("no_such_name", {{"context", "repl"}})["body"]["error"].value("showUser", false));
}

TEST_F(DapValues, MemoryReferencesOpenWhereTheValuesLie) {
    const json window = Evaluate("window");
    ASSERT_TRUE(window.value("success", false)) << window.dump();
    const std::string reference = window["body"].value("memoryReference", "");
    ASSERT_FALSE(reference.empty()) << window.dump();
    // Six bytes cover the array, one for each element, so byte i can be compared with window[i]
    // below.
    const json bytes = m_dap.Request("readMemory", {{"memoryReference", reference}, {"count", 6}});
    ASSERT_TRUE(bytes.value("success", false)) << bytes.dump();
    const std::vector<int> data = Decode64(bytes["body"].value("data", ""));
    ASSERT_EQ(data.size(), 6u);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(data[static_cast<std::size_t>(i)],
                  std::stoi(Result("window[" + std::to_string(i) + "]")))
            << i;
    }
    // A pointer's reference is its target's place.
    const json pointer = Evaluate("win_ptr");
    // The two defaults differ on purpose: if both answers lacked a reference, an empty string
    // would meet "x" and the comparison would still fail.
    EXPECT_EQ(pointer["body"].value("memoryReference", ""),
              Evaluate("&window[2]")["body"].value("memoryReference", "x"))
        << pointer.dump();
    // The frame's own instruction reference reads code.
    const json trace = m_dap.Request("stackTrace", {{"threadId", 1}});
    const std::string ip = trace["body"]["stackFrames"][0].value("instructionPointerReference", "");
    // The request has no field for a memory space, so the reference alone must lead to code
    // memory. Three bytes is the longest 8051 instruction.
    const json code = m_dap.Request("readMemory", {{"memoryReference", ip}, {"count", 3}});
    ASSERT_TRUE(code.value("success", false)) << code.dump();
    EXPECT_EQ(Decode64(code["body"].value("data", "")).size(), 3u);
}

TEST_F(DapValues, RefreshesWithinOneStopKeepTheirReferences) {
    const json scopes = m_dap.Request("scopes", {{"frameId", 0}});
    int globals = 0;
    for (const json& scope : scopes["body"]["scopes"]) {
        if (scope.value("name", "") == "Globale Variablen") {
            globals = scope.value("variablesReference", 0);
        }
    }
    ASSERT_NE(globals, 0) << scopes.dump();
    const auto references = [&] {
        std::vector<int> seen;
        for (const json& v :
             m_dap.Request("variables", {{"variablesReference", globals}})["body"]["variables"]) {
            seen.push_back(v.value("variablesReference", 0));
        }
        seen.push_back(Evaluate("window")["body"].value("variablesReference", 0));
        // The hover's reference goes in last, so back() on the list is the one for window as a
        // hover gets it.
        seen.push_back(
            Evaluate("window", {{"context", "hover"}})["body"].value("variablesReference", 0));
        return seen;
    };
    const std::vector<int> first = references();
    // Without this check, a list of zeros would pass every comparison in the loop and prove
    // nothing.
    EXPECT_NE(first.back(), 0) << "window is expandable";
    for (int i = 0; i < 1000; ++i) {
        // Numbering references anew for each request would already show at refresh 0, and the many
        // rounds also catch a change that comes late. ASSERT ends the test at the first
        // difference.
        ASSERT_EQ(references(), first) << "refresh " << i;
    }
    // The reference still opens the array.
    const json children = m_dap.Request("variables", {{"variablesReference", first.back()}});
    EXPECT_EQ(children["body"]["variables"].size(), 6u) << children.dump();
}

TEST_F(DapValues, AssignmentByExpression) {
    const int passes = std::stoi(Result("passes"));
    // The new value is an expression too, evaluated at the stop: with passes at 2, limit becomes
    // 5.
    const json set =
        m_dap.Request("setExpression", {{"expression", "limit"}, {"value", "passes + 3"}});
    ASSERT_TRUE(set.value("success", false)) << set.dump();
    EXPECT_EQ(std::stoi(Result("limit")), passes + 3);
    // passes + 1 has no place in memory to store to, so assigning to it must fail.
    const json constant =
        m_dap.Request("setExpression", {{"expression", "passes + 1"}, {"value", "4"}});
    EXPECT_FALSE(constant.value("success", true)) << constant.dump();
}
} // namespace

} // namespace zandrel
