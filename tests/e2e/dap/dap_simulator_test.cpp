// zandrel-dap on the simulator: a session without a board, with the program's own UART as the
// console, and back through its history.
#include "dap_client.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

namespace zandrel {

namespace {
using json = nlohmann::json;

// ZANDREL_BIN_DIR and ZANDREL_EXAMPLES_DIR have to come from the build as strings. The adapter and
// the example programs must be built before these tests run, since nothing here builds them.
const std::string kAdapter = std::string(ZANDREL_BIN_DIR) + "/zandrel-dap";
const std::string kHello = std::string(ZANDREL_EXAMPLES_DIR) + "/hello_uart.hex";
const std::string kCrc = std::string(ZANDREL_EXAMPLES_DIR) + "/crc16.hex";
// Sent as the breakpoint source path and also expected in the SF record of the lcov file, so the
// adapter has to report the same spelling it was given.
const std::string kCrcSource = std::string(ZANDREL_EXAMPLES_DIR) + "/crc16.c";

// Looks for each record as a plain substring, in no particular order, and reports every missing
// one with the whole file. Callers end a record with the newline so that the count is exact:
// "DA:32,1\n" does not match a line "DA:32,10".
void ExpectRecords(const std::string& lcov, std::initializer_list<const char*> records) {
    for (const char* record : records) {
        EXPECT_NE(lcov.find(record), std::string::npos) << record << "\n" << lcov;
    }
}

// Googletest builds a new fixture for each test, so each has its own adapter session and its own
// temporary directory, and no breakpoint or machine state carries over.
class DapSimulator : public ::testing::Test {
protected:
    // A failed start is fatal here, which keeps the test body from running without an adapter.
    void SetUp() override { ASSERT_TRUE(m_dap.Start(kAdapter, m_tmp.Dir())); }

    // Takes a session up to the initialized event and leaves configurationDone to the test, so
    // breakpoints can be set before the program runs. The entries of more are merged over the
    // defaults: {"program", kCrc} replaces kHello, while board and controller stay. An ASSERT in
    // here leaves only this helper, not the calling test.
    void Launch(const json& more = json::object()) {
        ASSERT_TRUE(
            m_dap.Request("initialize", {{"adapterID", "zandrel"}}).value("success", false));
        json args = {{"program", kHello}, {"board", "simulator"}, {"controller", "8032"}};
        args.merge_patch(more);
        const json launch = m_dap.Request("launch", args);
        ASSERT_TRUE(launch.value("success", false)) << launch.dump();
        // Stepping back is looked for in this event after the launch, not in the answer to
        // initialize.
        const json caps = m_dap.WaitEvent("capabilities");
        EXPECT_TRUE(caps["body"]["capabilities"].value("supportsStepBack", false)) << caps.dump();
        ASSERT_FALSE(m_dap.WaitEvent("initialized").empty());
    }

    // Reads the expression in the topmost frame. The frame id is fetched anew on each call because
    // a stop in between may have changed it. The program has to be stopped; a missing result comes
    // back as an empty string.
    std::string Evaluate(const std::string& expression) {
        const json trace = m_dap.Request("stackTrace", {{"threadId", 1}});
        const int frame = trace["body"]["stackFrames"][0].value("id", 0);
        const json r = m_dap.Request(
            "evaluate", {{"expression", expression}, {"frameId", frame}, {"context", "watch"}});
        EXPECT_TRUE(r.value("success", false)) << r.dump();
        return r["body"].value("result", "");
    }

    // The program counter of the topmost frame, parsed as hexadecimal. If the field is missing,
    // the default "-1" gives -1, which equals no code address.
    int Pc() {
        const json trace = m_dap.Request("stackTrace", {{"threadId", 1}});
        return std::stoi(trace["body"]["stackFrames"][0].value("instructionPointerReference", "-1"),
                         nullptr, 16);
    }

    /// Waits until the output holds text (of the program's only: stdout); false after 20 s.
    bool WaitOutput(const std::string& text, bool programOnly = false) {
        // At most 200 rounds of 100 ms each, which makes the 20 s. The text is looked for before
        // reading on, so output that arrived earlier counts at once; a message that comes quickly
        // uses up a round too, so the wait can be shorter.
        for (int i = 0; i < 200; ++i) {
            const std::string& output = programOnly ? m_dap.ProgramOutput() : m_dap.OutputText();
            if (output.find(text) != std::string::npos) {
                return true;
            }
            m_dap.NextMessage(100);
        }
        return false;
    }

    // Declared before the client and therefore destroyed after it: the directory is still there
    // while the client is torn down.
    TempDir m_tmp;
    CDapClient m_dap;
};

} // namespace

TEST_F(DapSimulator, PrintfReachesTheConsoleAndReverseContinueGoesBackAHit) {
    Launch();
    // The adapter's own line is in OutputText; ProgramOutput, used further down, holds only what
    // the program sent.
    EXPECT_NE(m_dap.OutputText().find("Simulator: 8032"), std::string::npos) << m_dap.OutputText();
    // Set before configurationDone, so that even the first call of square is caught.
    const json set =
        m_dap.Request("setFunctionBreakpoints", {{"breakpoints", {{{"name", "square"}}}}});
    ASSERT_TRUE(set["body"]["breakpoints"][0].value("verified", false)) << set.dump();
    ASSERT_TRUE(m_dap.Request("configurationDone").value("success", false));
    ASSERT_EQ(m_dap.WaitEvent("stopped")["body"].value("reason", ""), "breakpoint");
    // The entry address of square, kept to recognise the same place after going back.
    const int square = Pc();
    // The first stop was the call for 0; three more bring the calls for 1, 2 and 3.
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(m_dap.Request("continue", {{"threadId", 1}}).value("success", false));
        ASSERT_EQ(m_dap.WaitEvent("stopped")["body"].value("reason", ""), "breakpoint");
    }
    // The fourth call, for 3: the lines before it are on the console.
    // The program's bytes as it sent them, nothing added between.
    ASSERT_TRUE(WaitOutput("0 * 0 = 0\n1 * 1 = 1\n2 * 2 = 4", true)) << m_dap.ProgramOutput();
    // The call for 2 has returned and its result is stored, which the way back must undo.
    EXPECT_EQ(Evaluate("squares[2]"), "4");

    // From the call for 3 the previous hit is the call for 2, at the same address but with older
    // memory.
    const json back = m_dap.Request("reverseContinue", {{"threadId", 1}});
    ASSERT_TRUE(back.value("success", false)) << back.dump();
    EXPECT_EQ(m_dap.WaitEvent("stopped")["body"].value("reason", ""), "breakpoint");
    EXPECT_EQ(Pc(), square);
    EXPECT_EQ(Evaluate("squares[2]"), "0"); // the call for 2 has not returned yet

    // One instruction back from the entry of square lies in the caller, so the address has to
    // differ.
    const json step = m_dap.Request("stepBack", {{"threadId", 1}, {"granularity", "instruction"}});
    ASSERT_TRUE(step.value("success", false)) << step.dump();
    EXPECT_EQ(m_dap.WaitEvent("stopped")["body"].value("reason", ""), "step");
    EXPECT_NE(Pc(), square);

    // The cycles since the reset, in the registers scope.
    const json scopes = m_dap.Request("scopes", {{"frameId", 0}});
    // Stays 0 if the scope is not found; the check for an empty cycle count then ends the test.
    // The reference is used again after the next step, so it has to stay valid across a stop.
    int registers = 0;
    for (const json& s : scopes["body"]["scopes"]) {
        if (s.value("name", "") == "Register") {
            registers = s.value("variablesReference", 0);
        }
    }
    const json vars = m_dap.Request("variables", {{"variablesReference", registers}});
    std::string cycles;
    for (const json& v : vars["body"]["variables"]) {
        // The whole name is compared, since "Zyklen seit Halt" begins with the same word.
        if (v.value("name", "") == "Zyklen") {
            cycles = v.value("value", "");
        }
    }
    ASSERT_FALSE(cycles.empty()) << vars.dump();
    // A rough lower bound, enough to tell the count since the reset from that of a single step.
    EXPECT_GT(std::stoull(cycles), 1000u);
    // What the last step took, beside it: one instruction forward again.
    ASSERT_TRUE(m_dap.Request("stepIn", {{"threadId", 1}, {"granularity", "instruction"}})
                    .value("success", false));
    ASSERT_EQ(m_dap.WaitEvent("stopped")["body"].value("reason", ""), "step");
    const json after = m_dap.Request("variables", {{"variablesReference", registers}});
    std::string sinceStop;
    for (const json& v : after["body"]["variables"]) {
        if (v.value("name", "") == "Zyklen seit Halt") {
            sinceStop = v.value("value", "");
        }
    }
    ASSERT_FALSE(sinceStop.empty()) << after.dump();
    // An instruction of the 8051 family takes one to four machine cycles, four for MUL and DIV.
    EXPECT_GE(std::stoull(sinceStop), 1u);
    EXPECT_LE(std::stoull(sinceStop), 4u);

    // Forward again, past the old stops, to the end: the rest of the lines once each.
    m_dap.Request("setFunctionBreakpoints", {{"breakpoints", json::array()}});
    // The empty list replaced the earlier breakpoints; otherwise the call for 3 would stop the
    // program again.
    ASSERT_TRUE(m_dap.Request("continue", {{"threadId", 1}}).value("success", false));
    ASSERT_TRUE(WaitOutput("fertig\n")) << m_dap.OutputText();
    const std::string out = m_dap.OutputText();
    // The first and the last occurrence are the same, so the line appears once, although the
    // program ran through the call for 2 a second time after going back.
    EXPECT_EQ(out.find("2 * 2 = 4\n"), out.rfind("2 * 2 = 4\n"));
    EXPECT_NE(out.find("7 * 7 = 49\n"), std::string::npos);
    // The program does not stop by itself after its last line, so it has to be paused.
    ASSERT_TRUE(m_dap.Request("pause", {{"threadId", 1}}).value("success", false));
    EXPECT_EQ(m_dap.WaitEvent("stopped")["body"].value("reason", ""), "pause");
    EXPECT_TRUE(m_dap.Request("disconnect").value("success", false));
}

TEST_F(DapSimulator, ADataBreakpointOnAVariableStopsAtEachWriteAndReverseContinueGoesBack) {
    Launch();
    m_dap.Request("setFunctionBreakpoints", {{"breakpoints", {{{"name", "square"}}}}});
    ASSERT_TRUE(m_dap.Request("configurationDone").value("success", false));
    // At the first call of square the startup code has run, so its clearing of the array cannot
    // hit the data breakpoint set below.
    ASSERT_EQ(m_dap.WaitEvent("stopped")["body"].value("reason", ""), "breakpoint");
    const json info = m_dap.Request("dataBreakpointInfo", {{"name", "squares[3]"}});
    ASSERT_TRUE(info.value("success", false)) << info.dump();
    const std::string dataId = info["body"].value("dataId", "");
    ASSERT_EQ(dataId.rfind("IDATA:", 0), 0u) << info.dump(); // two bytes of internal RAM
    // The two addresses are the first and the last byte as two hex digits each, so they start at
    // offsets 6 and 9: "IDATA:30-31" would give "30" and "31".
    EXPECT_EQ(dataId.size(), std::string("IDATA:xx-yy").size()) << dataId;
    // For a name that cannot be resolved, the protocol's answer is a null dataId.
    const json bad = m_dap.Request("dataBreakpointInfo", {{"name", "keine_variable"}});
    EXPECT_TRUE(bad["body"]["dataId"].is_null()) << bad.dump();
    const json set = m_dap.Request(
        "setDataBreakpoints", {{"breakpoints", {{{"dataId", dataId}, {"accessType", "write"}}}}});
    ASSERT_TRUE(set["body"]["breakpoints"][0].value("verified", false)) << set.dump();
    const int id = set["body"]["breakpoints"][0].value("id", 0);
    m_dap.Request("setFunctionBreakpoints", {{"breakpoints", json::array()}});

    // SDCC's start clears the variables: the writes for squares[3] = 9 come after those.
    std::vector<std::pair<std::string, int>> stops; // description, PC
    // The value has two bytes and the controller writes them one at a time, so one assignment
    // gives two stops. Which byte comes first is left open: either address is accepted.
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(m_dap.Request("continue", {{"threadId", 1}}).value("success", false));
        const json stopped = m_dap.WaitEvent("stopped");
        ASSERT_EQ(stopped["body"].value("reason", ""), "data breakpoint") << stopped.dump();
        EXPECT_EQ(stopped["body"]["hitBreakpointIds"], json::array({id}));
        const std::string text = stopped["body"].value("description", "");
        const std::string head = "Datenbreakpoint: Schreiben IDATA ";
        EXPECT_TRUE(text.rfind(head + dataId.substr(6, 2) + "h", 0) == 0 ||
                    text.rfind(head + dataId.substr(9, 2) + "h", 0) == 0)
            << text;
        stops.emplace_back(text, Pc());
    }
    // The two stops must differ in address or program counter, so the same write is not reported
    // twice.
    EXPECT_NE(stops[0], stops[1]);
    // Goes from the second write back to the first, which must give the same description and
    // program counter as on the way forward.
    ASSERT_TRUE(m_dap.Request("reverseContinue", {{"threadId", 1}}).value("success", false));
    const json back = m_dap.WaitEvent("stopped");
    EXPECT_EQ(back["body"].value("reason", ""), "data breakpoint");
    EXPECT_EQ(back["body"].value("description", ""), stops[0].first);
    EXPECT_EQ(Pc(), stops[0].second);
    // Back over the write, and a step by instruction makes it again: a step that says it.
    const json instruction = {{"threadId", 1}, {"granularity", "instruction"}};
    ASSERT_TRUE(m_dap.Request("stepBack", instruction).value("success", false));
    EXPECT_EQ(m_dap.WaitEvent("stopped")["body"].value("reason", ""), "step");
    ASSERT_TRUE(m_dap.Request("stepIn", instruction).value("success", false));
    const json step = m_dap.WaitEvent("stopped");
    // The reason stays "step" although the write hits the data breakpoint; only the description
    // tells of it.
    EXPECT_EQ(step["body"].value("reason", ""), "step") << step.dump();
    EXPECT_EQ(step["body"].value("description", ""), stops[0].first);
    EXPECT_EQ(Pc(), stops[0].second);
    // A line step from before the write tells it first, among the line's other accesses.
    ASSERT_TRUE(m_dap.Request("stepBack", instruction).value("success", false));
    // Takes this stop off the queue, so that the next wait gets the one from the line step.
    m_dap.WaitEvent("stopped");
    ASSERT_TRUE(m_dap.Request("next", {{"threadId", 1}}).value("success", false));
    const json line = m_dap.WaitEvent("stopped");
    EXPECT_EQ(line["body"].value("reason", ""), "step") << line.dump();
    // Only the beginning is compared, because the line's further accesses may follow in the same
    // description.
    EXPECT_EQ(line["body"].value("description", "").rfind(stops[0].first, 0), 0u) << line.dump();
    EXPECT_TRUE(m_dap.Request("disconnect").value("success", false));
}

TEST_F(DapSimulator, CoverageOnDemandAndAtTheEndCountsWhatTheSourceMustExecute) {
    // Naming the output files in the launch is what turns the counting on; the test below launches
    // without them and is refused.
    Launch({{"program", kCrc},
            {"lcov", m_tmp.Path("end.info")},
            {"callgrind", m_tmp.Path("end.callgrind")}});
    // Line 32 follows the three rounds of crc16_ccitt over nine characters of eight bits.
    const json set = m_dap.Request(
        "setBreakpoints", {{"source", {{"path", kCrcSource}}}, {"breakpoints", {{{"line", 32}}}}});
    ASSERT_TRUE(set["body"]["breakpoints"][0].value("verified", false)) << set.dump();
    ASSERT_TRUE(m_dap.Request("configurationDone").value("success", false));
    ASSERT_EQ(m_dap.WaitEvent("stopped")["body"].value("reason", ""), "breakpoint");

    const json mid = m_dap.Request("writeCoverage", {{"lcov", m_tmp.Path("mid.info")}});
    ASSERT_TRUE(mid.value("success", false)) << mid.dump();
    // The answer lists just the file asked for: with one path given, the launch's callgrind path
    // is not added.
    EXPECT_EQ(mid["body"], json({{"lcov", m_tmp.Path("mid.info")}}));
    const std::string lcov = m_tmp.Read("mid.info");
    ExpectRecords(lcov, {"TN:crc16\n", "FNDA:3,crc16_ccitt\n", "FNDA:1,main\n", "DA:17,3\n",
                         "DA:19,27\n", "DA:21,216\n", "DA:30,3\n", "DA:32,0\n"});
    EXPECT_NE(lcov.find("SF:" + kCrcSource + "\n"), std::string::npos) << lcov;
    // Has to be checked before the request without paths below, which creates this file.
    EXPECT_FALSE(std::filesystem::exists(m_tmp.Path("end.callgrind"))); // only at the end

    // Without paths, the launch's; a file that cannot be written is named.
    const json launchPaths = m_dap.Request("writeCoverage");
    ASSERT_TRUE(launchPaths.value("success", false)) << launchPaths.dump();
    EXPECT_EQ(launchPaths["body"]["callgrind"], m_tmp.Path("end.callgrind"));
    EXPECT_NE(m_tmp.Read("end.callgrind").find("fn=crc16_ccitt\n"), std::string::npos);
    // The parent directories do not exist, and the adapter is expected to report that and not to
    // create them.
    const std::string nowhere = m_tmp.Path("no/such/dir.info");
    const json failed = m_dap.Request("writeCoverage", {{"lcov", nowhere}});
    // The default is true, so an answer without the field fails the check too.
    EXPECT_FALSE(failed.value("success", true));
    EXPECT_EQ(failed.value("message", ""), "Datei kann nicht geschrieben werden: " + nowhere);

    // On to the program's end; the session's end writes the whole run.
    m_dap.Request("setBreakpoints",
                  {{"source", {{"path", kCrcSource}}}, {"breakpoints", json::array()}});
    m_dap.Request("setFunctionBreakpoints", {{"breakpoints", {{{"name", "zandrel_exit"}}}}});
    ASSERT_TRUE(m_dap.Request("continue", {{"threadId", 1}}).value("success", false));
    ASSERT_EQ(m_dap.WaitEvent("stopped")["body"].value("reason", ""), "breakpoint");
    EXPECT_TRUE(m_dap.Request("disconnect").value("success", false));
    ExpectRecords(m_tmp.Read("end.info"),
                  {"FNDA:3,crc16_ccitt\n", "DA:21,216\n", "DA:30,3\n", "DA:32,1\n"});
    EXPECT_NE(m_tmp.Read("end.callgrind").find("calls=3 "), std::string::npos)
        << m_tmp.Read("end.callgrind");
}

TEST_F(DapSimulator, CoverageIsWrittenOnlyWhereCountedAndStopped) {
    // Neither lcov nor callgrind is given, so nothing is counted in this session.
    Launch({{"program", kCrc}, {"stopOnEntry", true}});
    ASSERT_TRUE(m_dap.Request("configurationDone").value("success", false));
    ASSERT_EQ(m_dap.WaitEvent("stopped")["body"].value("reason", ""), "entry");
    // The program runs on at its end until paused.
    ASSERT_TRUE(m_dap.Request("continue", {{"threadId", 1}}).value("success", false));
    // Both reasons for a refusal hold here, running and not counted; the message has to name the
    // running program.
    const json running = m_dap.Request("writeCoverage", {{"lcov", m_tmp.Path("x.info")}});
    EXPECT_FALSE(running.value("success", true));
    EXPECT_NE(running.value("message", "").find("Das Programm läuft"), std::string::npos)
        << running.dump();
    ASSERT_TRUE(m_dap.Request("pause", {{"threadId", 1}}).value("success", false));
    ASSERT_EQ(m_dap.WaitEvent("stopped")["body"].value("reason", ""), "pause");
    // The same request once stopped: now the missing count is the reason.
    const json r = m_dap.Request("writeCoverage", {{"lcov", m_tmp.Path("x.info")}});
    EXPECT_FALSE(r.value("success", true));
    EXPECT_NE(r.value("message", "").find("Die Abdeckung wird nicht gezählt"), std::string::npos)
        << r.dump();
    // Neither refused request may leave a file behind.
    EXPECT_FALSE(std::filesystem::exists(m_tmp.Path("x.info")));
    EXPECT_TRUE(m_dap.Request("disconnect").value("success", false));
}

TEST_F(DapSimulator, AMachineSavedToAFileComesBackWithItsVariables) {
    Launch();
    m_dap.Request("setFunctionBreakpoints", {{"breakpoints", {{{"name", "square"}}}}});
    ASSERT_TRUE(m_dap.Request("configurationDone").value("success", false));
    ASSERT_EQ(m_dap.WaitEvent("stopped")["body"].value("reason", ""), "breakpoint");
    const int square = Pc();
    // At the first call, the one for 0, squares[1] has not been computed yet.
    const std::string saved = Evaluate("squares[1]");
    const std::string path = m_tmp.Path("hello.state");
    const json save = m_dap.Request("saveMachine", {{"path", path}});
    ASSERT_TRUE(save.value("success", false)) << save.dump();
    // Two more stops reach the call for 2, by which time squares[1] holds 1.
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(m_dap.Request("continue", {{"threadId", 1}}).value("success", false));
        ASSERT_EQ(m_dap.WaitEvent("stopped")["body"].value("reason", ""), "breakpoint");
    }
    // Fatal, because with an unchanged value the comparison after loading would prove nothing.
    ASSERT_NE(Evaluate("squares[1]"), saved);
    const json load = m_dap.Request("loadMachine", {{"path", path}});
    ASSERT_TRUE(load.value("success", false)) << load.dump();
    // Loading moves the program without running it, yet a stopped event has to follow so that the
    // client reads stack and variables anew.
    const json stopped = m_dap.WaitEvent("stopped");
    EXPECT_EQ(stopped["body"].value("reason", ""), "goto");
    EXPECT_EQ(stopped["body"].value("description", ""), "Maschinenzustand geladen: " + path);
    EXPECT_EQ(Pc(), square);
    EXPECT_EQ(Evaluate("squares[1]"), saved);
    const json missing = m_dap.Request("loadMachine", json::object());
    EXPECT_EQ(missing.value("message", ""), "„path“ fehlt: der Pfad der Zustandsdatei");
    const json junk =
        m_dap.Request("loadMachine", {{"path", m_tmp.Write("junk.state", "kein Zustand")}});
    EXPECT_EQ(junk.value("message", ""),
              "Die Datei enthält keinen Maschinenzustand dieses Simulators");
    // Both refused loads must leave the restored machine as it was.
    EXPECT_EQ(Pc(), square);
    EXPECT_TRUE(m_dap.Request("disconnect").value("success", false));
}

TEST_F(DapSimulator, UartInputFromAFileAndBoardOnlyChecks) {
    const std::string missing = m_tmp.Path("none.txt");
    // Sent by hand and not through Launch, which expects the launch to succeed.
    ASSERT_TRUE(m_dap.Request("initialize", {{"adapterID", "zandrel"}}).value("success", false));
    const json bad =
        m_dap.Request("launch", {{"program", kHello}, {"board", "simulator"}, {"uartIn", missing}});
    EXPECT_FALSE(bad.value("success", true));
    EXPECT_NE(bad.value("message", "").find("Datei kann nicht geöffnet werden"), std::string::npos)
        << bad.dump();
    // A second launch in the same session: the first refusal must leave the adapter able to
    // answer. The short form "sim" is not accepted, and the message names the valid word.
    const json wrong = m_dap.Request("launch", {{"program", kHello}, {"board", "sim"}});
    EXPECT_FALSE(wrong.value("success", true));
    EXPECT_NE(wrong.value("message", "").find("„simulator“"), std::string::npos) << wrong.dump();
}

} // namespace zandrel
