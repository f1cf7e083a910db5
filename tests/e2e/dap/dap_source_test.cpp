// zandrel-dap at the C level on the SDCC example: breakpoints by line and by function, the
// call stack, variables, edits that change what the program does, and expressions.
#include "dap_client.h"
#include "symbol_table.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

namespace zandrel {

namespace {
using json = nlohmann::json;

const std::string kAdapter = std::string(ZANDREL_BIN_DIR) + "/zandrel-dap";
const std::string kHex = std::string(ZANDREL_EXAMPLES_DIR) + "/sensor_log.hex";
const std::string kSource = std::string(ZANDREL_EXAMPLES_DIR) + "/sensor_log.c";
const std::string kMap = std::string(ZANDREL_EXAMPLES_BUILD_DIR) + "/sensor_log.map";

class DapSource : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dap.Start(kAdapter, m_tmp.Dir()));
        ASSERT_TRUE(
            m_dap.Request("initialize", {{"adapterID", "zandrel"}}).value("success", false));
        const json launch = m_dap.Request(
            "launch",
            {{"program", kHex}, {"board", "virtual"}, {"controller", "8032"}, {"baud", 9600}});
        ASSERT_TRUE(launch.value("success", false)) << launch.dump();
        ASSERT_FALSE(m_dap.WaitEvent("initialized").empty());
    }

    json Stopped() {
        const json stopped = m_dap.WaitEvent("stopped");
        EXPECT_FALSE(stopped.empty());
        return stopped;
    }

    json Frames() {
        const json trace = m_dap.Request("stackTrace", {{"threadId", 1}});
        EXPECT_TRUE(trace.value("success", false)) << trace.dump();
        return trace["body"]["stackFrames"];
    }

    std::string Evaluate(const std::string& expression, bool hex = false) {
        const json answer =
            m_dap.Request("evaluate", {{"expression", expression}, {"format", {{"hex", hex}}}});
        EXPECT_TRUE(answer.value("success", false)) << expression << ": " << answer.dump();
        return answer["body"].value("result", "");
    }

    // The variables of a reference by name.
    std::map<std::string, json> Variables(int reference) {
        const json answer = m_dap.Request("variables", {{"variablesReference", reference}});
        EXPECT_TRUE(answer.value("success", false)) << answer.dump();
        std::map<std::string, json> byName;
        for (const json& v : answer["body"]["variables"]) {
            byName[v.value("name", "")] = v;
        }
        return byName;
    }

    int ScopeReference(const std::string& name) {
        const json scopes = m_dap.Request("scopes", {{"frameId", 0}});
        for (const json& scope : scopes["body"]["scopes"]) {
            if (scope.value("name", "") == name) {
                return scope.value("variablesReference", 0);
            }
        }
        ADD_FAILURE() << "no scope " << name << ": " << scopes.dump();
        return 0;
    }

    TempDir m_tmp;
    CDapClient m_dap;
};

TEST_F(DapSource, BreakpointsStackAndVariables) {
    const int passesLine = SensorLogLineOf("passes++;");
    const int callLine = SensorLogLineOf("record(&cur);");
    ASSERT_GT(passesLine, 0);

    const json lines =
        m_dap.Request("setBreakpoints", {{"source", {{"path", kSource}}},
                                         {"breakpoints", {{{"line", passesLine}}, {{"line", 1}}}}});
    ASSERT_TRUE(lines.value("success", false)) << lines.dump();
    EXPECT_TRUE(lines["body"]["breakpoints"][0].value("verified", false)) << lines.dump();
    EXPECT_FALSE(lines["body"]["breakpoints"][1].value("verified", true));
    EXPECT_EQ(lines["body"]["breakpoints"][1]
                  .value("message", "")
                  .rfind("Zeile 1 enthält keinen Code", 0),
              0u);
    const json functions = m_dap.Request(
        "setFunctionBreakpoints", {{"breakpoints", {{{"name", "record"}}, {{"name", "nothing"}}}}});
    ASSERT_TRUE(functions["body"]["breakpoints"][0].value("verified", false)) << functions.dump();
    EXPECT_EQ(functions["body"]["breakpoints"][1].value("message", ""),
              "Unbekannte Funktion nothing");
    const int recordId = functions["body"]["breakpoints"][0].value("id", -1);
    const int passesId = lines["body"]["breakpoints"][0].value("id", -1);

    // record() is called before passes++ in the loop.
    ASSERT_TRUE(m_dap.Request("configurationDone").value("success", false));
    json stopped = Stopped();
    EXPECT_EQ(stopped["body"]["hitBreakpointIds"], json::array({recordId})) << stopped.dump();
    json frames = Frames();
    ASSERT_GE(frames.size(), 2u) << frames.dump();
    EXPECT_EQ(frames[0].value("name", ""), "record");
    EXPECT_EQ(frames[0]["source"].value("path", ""),
              std::filesystem::path(kSource).lexically_normal().string());
    EXPECT_EQ(frames[1].value("name", ""), "main");
    EXPECT_EQ(frames[1].value("line", 0), callLine);

    ASSERT_TRUE(m_dap.Request("continue", {{"threadId", 1}}).value("success", false));
    stopped = Stopped();
    EXPECT_EQ(stopped["body"]["hitBreakpointIds"], json::array({passesId})) << stopped.dump();
    frames = Frames();
    EXPECT_EQ(frames[0].value("line", 0), passesLine);

    // A global read two ways: by its symbol and by its address.
    const int passesAddress = SymbolTableValue(kMap, "_passes", true);
    ASSERT_GE(passesAddress, 0);
    std::map<std::string, json> globals = Variables(ScopeReference("Globale Variablen"));
    ASSERT_TRUE(globals.contains("passes"));
    char byAddress[16];
    std::snprintf(byAddress, sizeof byAddress, "i:%02Xh", passesAddress);
    const int passes = std::stoi(Evaluate("passes"));
    EXPECT_EQ(std::stoi(globals["passes"].value("value", "")), passes);
    EXPECT_EQ(std::stoi(Evaluate(byAddress)), passes);
    EXPECT_TRUE(Variables(ScopeReference("Lokale Variablen")).contains("i"));

    // Arrays expand, expressions reach elements, pointer targets and members.
    ASSERT_TRUE(globals.contains("window"));
    const int windowReference = globals["window"].value("variablesReference", 0);
    ASSERT_GT(windowReference, 0);
    EXPECT_EQ(Variables(windowReference).size(), 6u);
    EXPECT_EQ(Evaluate("window[3]"), std::to_string((3 * 3 + passes) & 0xFF));
    char hex[8];
    std::snprintf(hex, sizeof hex, "0x%02X", (2 * 3 + passes) & 0xFF);
    EXPECT_EQ(Evaluate("*win_ptr", true), hex);
    EXPECT_EQ(Evaluate("last.value"), Evaluate("log[" + std::to_string(passes & 3) + "].value"));

    // An edited limit changes what the program decides on its next pass.
    const struct {
        const char* limit;
        const char* mode;
    } edits[] = {{"0", "5"}, {"255", "2"}}; // MODE_ALARM, MODE_SAMPLE
    for (const auto& edit : edits) {
        const json set = m_dap.Request("setVariable",
                                       {{"variablesReference", ScopeReference("Globale Variablen")},
                                        {"name", "limit"},
                                        {"value", edit.limit}});
        ASSERT_TRUE(set.value("success", false)) << set.dump();
        EXPECT_EQ(Evaluate("limit"), edit.limit);
        ASSERT_TRUE(m_dap.Request("continue", {{"threadId", 1}}).value("success", false));
        ASSERT_FALSE(Stopped().empty());
        ASSERT_TRUE(m_dap.Request("continue", {{"threadId", 1}}).value("success", false));
        ASSERT_FALSE(Stopped().empty());
        const std::string mode = Evaluate("mode");
        EXPECT_EQ(mode, edit.mode) << edit.limit;
    }
    const json bad =
        m_dap.Request("setVariable", {{"variablesReference", ScopeReference("Globale Variablen")},
                                      {"name", "limit"},
                                      {"value", "viel"}});
    EXPECT_FALSE(bad.value("success", true));
    EXPECT_FALSE(bad.value("message", "").empty());
    EXPECT_TRUE(m_dap.Request("disconnect").value("success", false));
}

TEST_F(DapSource, TheThreeLineSteps) {
    const int depthLine = SensorLogLineOf("unsigned int depth = sum_to(4);");
    const int loopLine = SensorLogLineOf("for (i = 0; i < 6; i++) {");
    const int valueLine = SensorLogLineOf("cur.value = scaled(window[1], cur.channel);");
    const int stampLine = SensorLogLineOf("cur.stamp = depth + passes;");
    const int firstOfScaled = SensorLogLineOf("int v = raw * gains[channel & 3];");
    const int secondOfScaled = SensorLogLineOf("v += offset;");
    const json set = m_dap.Request(
        "setBreakpoints", {{"source", {{"path", kSource}}},
                           {"breakpoints", {{{"line", depthLine}}, {{"line", valueLine}}}}});
    ASSERT_TRUE(set.value("success", false)) << set.dump();
    ASSERT_TRUE(m_dap.Request("configurationDone").value("success", false));
    ASSERT_FALSE(Stopped().empty());
    ASSERT_EQ(Frames()[0].value("line", 0), depthLine);

    // Each step: the request, its stop, and where it stands then.
    const struct {
        const char* command;
        const char* function;
        int line;
    } steps[] = {
        {"next", "main", loopLine}, // over the recursive sum_to(4)
    };
    for (const auto& step : steps) {
        ASSERT_TRUE(m_dap.Request(step.command, {{"threadId", 1}}).value("success", false));
        const json stopped = Stopped();
        EXPECT_EQ(stopped["body"].value("reason", ""), "step") << step.command;
        const json frames = Frames();
        EXPECT_EQ(frames[0].value("name", ""), step.function) << step.command;
        EXPECT_EQ(frames[0].value("line", 0), step.line) << step.command;
    }
    ASSERT_TRUE(m_dap.Request("continue", {{"threadId", 1}}).value("success", false));
    ASSERT_FALSE(Stopped().empty());
    ASSERT_EQ(Frames()[0].value("line", 0), valueLine);
    const struct {
        const char* command;
        const char* function;
        int line;
    } more[] = {
        {"stepIn", "scaled", firstOfScaled},
        {"next", "scaled", secondOfScaled},
        {"stepOut", "main", valueLine},
        {"next", "main", stampLine},
    };
    for (const auto& step : more) {
        ASSERT_TRUE(m_dap.Request(step.command, {{"threadId", 1}}).value("success", false));
        const json stopped = Stopped();
        EXPECT_EQ(stopped["body"].value("reason", ""), "step") << step.command;
        const json frames = Frames();
        EXPECT_EQ(frames[0].value("name", ""), step.function) << step.command;
        EXPECT_EQ(frames[0].value("line", 0), step.line) << step.command;
    }
    // By instruction when the client asks: one instruction, still inside the line.
    const json trace = m_dap.Request("stackTrace", {{"threadId", 1}});
    const std::string before =
        trace["body"]["stackFrames"][0].value("instructionPointerReference", "");
    ASSERT_TRUE(m_dap.Request("stepIn", {{"threadId", 1}, {"granularity", "instruction"}})
                    .value("success", false));
    ASSERT_FALSE(Stopped().empty());
    const json after = Frames()[0];
    EXPECT_NE(after.value("instructionPointerReference", ""), before);
    EXPECT_EQ(after.value("line", 0), stampLine);
    EXPECT_TRUE(m_dap.Request("disconnect").value("success", false));
}
} // namespace

} // namespace zandrel
