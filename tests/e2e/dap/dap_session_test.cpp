// zandrel-dap driven as an editor drives it, against zandrel-board, through whole sessions.
#include "board_process.h"
#include "dap_client.h"
#include "link/target_link.h"
#include "symbol_table.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <thread>

namespace zandrel {

namespace {
using json = nlohmann::json;

const std::string kAdapter = std::string(ZANDREL_BIN_DIR) + "/zandrel-dap";
const std::string kExampleHex = std::string(ZANDREL_EXAMPLES_DIR) + "/table_sum.hex";
const std::string kExampleMap = std::string(ZANDREL_EXAMPLES_BUILD_DIR) + "/table_sum.map";

const json kVirtual = {{"board", "virtual"}, {"controller", "8032"}, {"baud", 9600}};

json With(json base, const json& more) {
    base.merge_patch(more);
    return base;
}

// The bytes of a HEX file by address.
std::map<int, int> HexBytes(const std::string& path) {
    std::map<int, int> bytes;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        if (line.size() < 11 || line[0] != ':' || line.substr(7, 2) != "00") {
            continue;
        }
        const int count = std::stoi(line.substr(1, 2), nullptr, 16);
        const int address = std::stoi(line.substr(3, 4), nullptr, 16);
        for (int i = 0; i < count; ++i) {
            bytes[address + i] =
                std::stoi(line.substr(9 + 2 * static_cast<std::size_t>(i), 2), nullptr, 16);
        }
    }
    return bytes;
}

std::string Base64Of(const std::vector<int>& bytes) {
    static const char* digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const int n = bytes[i] << 16 | (i + 1 < bytes.size() ? bytes[i + 1] << 8 : 0) |
                      (i + 2 < bytes.size() ? bytes[i + 2] : 0);
        out += digits[n >> 18 & 63];
        out += digits[n >> 12 & 63];
        out += i + 1 < bytes.size() ? digits[n >> 6 & 63] : '=';
        out += i + 2 < bytes.size() ? digits[n & 63] : '=';
    }
    return out;
}

// The text of the next output event of category important; no response may come first.
std::string NextImportant(CDapClient& dap) {
    for (json message = dap.NextMessage(10000); !message.empty();
         message = dap.NextMessage(10000)) {
        EXPECT_NE(message.value("type", ""), "response") << message.dump();
        if (message.value("event", "") == "output" &&
            message["body"].value("category", "") == "important") {
            return message["body"].value("output", "");
        }
    }
    return {};
}

int PcOf(CDapClient& dap) {
    const json trace = dap.Request("stackTrace", {{"threadId", 1}});
    EXPECT_TRUE(trace.value("success", false)) << trace.dump();
    return std::stoi(trace["body"]["stackFrames"][0].value("instructionPointerReference", "-1"),
                     nullptr, 16);
}

class DapSession : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_dap.Start(kAdapter, m_tmp.Dir())); }

    // Launches on the virtual board and waits for the initialized event.
    void Launch(const json& more = json::object()) {
        ASSERT_TRUE(
            m_dap.Request("initialize", {{"adapterID", "zandrel"}}).value("success", false));
        const json launch =
            m_dap.Request("launch", With(kVirtual, With({{"program", kExampleHex}}, more)));
        ASSERT_TRUE(launch.value("success", false)) << launch.dump();
        ASSERT_FALSE(m_dap.WaitEvent("initialized").empty());
    }

    // Starts a board and launches on it as on a real one, at its device path, through
    // configurationDone. A real board gets a single probe: the launch is tried until its
    // monitor is up.
    void LaunchOnRealBoard(CBoardProcess& board, bool stopOnEntry) {
        ASSERT_TRUE(board.Start({"--type", "8032", "--baud", "9600"}, m_tmp.Dir()))
            << board.Output();
        ASSERT_TRUE(
            m_dap.Request("initialize", {{"adapterID", "zandrel"}}).value("success", false));
        const json real = {{"program", kExampleHex},
                           {"port", board.Dir() + "COM1"},
                           {"baud", 9600},
                           {"controller", "8032"},
                           {"stopOnEntry", stopOnEntry}};
        json launch = json::object();
        for (int i = 0; i < 20 && !launch.value("success", false); ++i) {
            launch = m_dap.Request("launch", real);
        }
        ASSERT_TRUE(launch.value("success", false)) << launch.dump();
        ASSERT_TRUE(m_dap.Request("configurationDone").value("success", false));
    }

    TempDir m_tmp;
    CDapClient m_dap;
};

TEST_F(DapSession, WholeSessionOnTheExample) {
    const int mainAddress = SymbolTableValue(kExampleMap, "_main", true);
    ASSERT_GT(mainAddress, 0x8000);
    const std::map<int, int> image = HexBytes(kExampleHex);

    const json init = m_dap.Request("initialize", {{"adapterID", "zandrel"}});
    ASSERT_TRUE(init.value("success", false));
    EXPECT_TRUE(init["body"].value("supportsInstructionBreakpoints", false));
    EXPECT_TRUE(init["body"].value("supportsReadMemoryRequest", false));
    const json launch = m_dap.Request("launch", With(kVirtual, {{"program", kExampleHex}}));
    ASSERT_TRUE(launch.value("success", false)) << launch.dump();
    ASSERT_FALSE(m_dap.WaitEvent("initialized").empty());

    // The board's link lies in a directory of the session's own, inside TMPDIR.
    std::smatch found;
    const std::string output = m_dap.OutputText();
    ASSERT_TRUE(std::regex_search(output, found, std::regex(" (/[^ ]*/)COM1 -> /dev/"))) << output;
    const std::string boardDir = found[1];
    EXPECT_EQ(boardDir.rfind(m_tmp.Dir(), 0), 0u) << boardDir;

    const json bad = m_dap.Request("setInstructionBreakpoints",
                                   {{"breakpoints", {{{"instructionReference", "main+"}}}}});
    ASSERT_TRUE(bad.value("success", false));
    EXPECT_FALSE(bad["body"]["breakpoints"][0].value("verified", true)) << bad.dump();
    char reference[8];
    std::snprintf(reference, sizeof reference, "0x%04X", mainAddress);
    // A second breakpoint inside the first one's 3 bytes is refused.
    const json planted = m_dap.Request("setInstructionBreakpoints",
                                       {{"breakpoints",
                                         {{{"instructionReference", reference}},
                                          {{"instructionReference", reference}, {"offset", 1}}}}});
    ASSERT_TRUE(planted.value("success", false)) << planted.dump();
    ASSERT_TRUE(planted["body"]["breakpoints"][0].value("verified", false)) << planted.dump();
    EXPECT_FALSE(planted["body"]["breakpoints"][1].value("verified", true));
    EXPECT_EQ(planted["body"]["breakpoints"][1].value("message", ""),
              "Breakpoints müssen sich um 3 Bytes unterscheiden");
    const int id = planted["body"]["breakpoints"][0].value("id", -1);

    ASSERT_TRUE(m_dap.Request("configurationDone").value("success", false));
    const json hit = m_dap.WaitEvent("stopped");
    ASSERT_EQ(hit["body"].value("reason", ""), "breakpoint") << hit.dump();
    EXPECT_EQ(hit["body"]["hitBreakpointIds"], json::array({id}));
    EXPECT_EQ(PcOf(m_dap), mainAddress);

    // The disassembly around the stop: two instructions before it, the program's own bytes
    // at it (not the monitor's patch).
    const json disassembly = m_dap.Request(
        "disassemble",
        {{"memoryReference", reference}, {"instructionOffset", -2}, {"instructionCount", 5}});
    ASSERT_TRUE(disassembly.value("success", false)) << disassembly.dump();
    const json& instructions = disassembly["body"]["instructions"];
    ASSERT_EQ(instructions.size(), 5u);
    EXPECT_EQ(instructions[2].value("address", ""), reference);
    EXPECT_FALSE(instructions[2].value("instruction", "").empty());
    std::istringstream bytes(instructions[2].value("instructionBytes", ""));
    int at = mainAddress;
    for (std::string byte; bytes >> byte; ++at) {
        EXPECT_EQ(std::stoi(byte, nullptr, 16), image.at(at)) << at;
    }
    EXPECT_GT(at, mainAddress);

    // Code memory reads as the program has it, not with the monitor's patch.
    const json code = m_dap.Request(
        "readMemory", {{"memoryReference", "code"}, {"offset", mainAddress}, {"count", 6}});
    ASSERT_TRUE(code.value("success", false)) << code.dump();
    std::vector<int> expected;
    for (int i = 0; i < 6; ++i) {
        expected.push_back(image.at(mainAddress + i));
    }
    EXPECT_EQ(code["body"].value("data", ""), Base64Of(expected));

    ASSERT_TRUE(m_dap.Request("stepIn", {{"threadId", 1}}).value("success", false));
    EXPECT_EQ(m_dap.WaitEvent("stopped")["body"].value("reason", ""), "step");
    const int afterStep = PcOf(m_dap);
    EXPECT_NE(afterStep, mainAddress);
    EXPECT_GE(afterStep, 0x8000);

    // Registers: the scope lists them, an edit reads back.
    const json scopes = m_dap.Request("scopes", {{"frameId", 0}});
    ASSERT_TRUE(scopes.value("success", false));
    int registersReference = 0;
    for (const json& scope : scopes["body"]["scopes"]) {
        if (scope.value("presentationHint", "") == "registers") {
            registersReference = scope.value("variablesReference", 0);
        }
    }
    ASSERT_GT(registersReference, 0) << scopes.dump();
    const json edit = m_dap.Request(
        "setVariable",
        {{"variablesReference", registersReference}, {"name", "R7"}, {"value", "5Ah"}});
    ASSERT_TRUE(edit.value("success", false)) << edit.dump();
    const json registers = m_dap.Request("variables", {{"variablesReference", registersReference}});
    ASSERT_TRUE(registers.value("success", false));
    std::map<std::string, std::string> values;
    for (const json& v : registers["body"]["variables"]) {
        values[v.value("name", "")] = v.value("value", "");
    }
    EXPECT_EQ(values["R7"], "0x5A");
    EXPECT_EQ(
        values["PC"], "0x" + [&] {
            char t[8];
            std::snprintf(t, sizeof t, "%04X", afterStep);
            return std::string(t);
        }());
    EXPECT_EQ(m_dap.Request("evaluate", {{"expression", "R7"}})["body"].value("result", ""),
              "90 'Z'");
    EXPECT_EQ(m_dap.Request("evaluate", {{"expression", "R7"}, {"format", {{"hex", true}}}})["body"]
                  .value("result", ""),
              "0x5A");

    // External data: written, read back, and seen by evaluate.
    const json write = m_dap.Request(
        "writeMemory", {{"memoryReference", "xdata:0x0100"}, {"data", Base64Of({1, 2, 0xFE})}});
    ASSERT_TRUE(write.value("success", false)) << write.dump();
    EXPECT_EQ(write["body"].value("bytesWritten", 0), 3);
    const json back = m_dap.Request(
        "readMemory", {{"memoryReference", "xdata"}, {"offset", 0x100}, {"count", 3}});
    EXPECT_EQ(back["body"].value("data", ""), Base64Of({1, 2, 0xFE}));
    EXPECT_EQ(
        m_dap.Request("evaluate", {{"expression", "x:0102h"}, {"format", {{"hex", true}}}})["body"]
            .value("result", ""),
        "0xFE");
    const json readOnly =
        m_dap.Request("writeMemory", {{"memoryReference", "code:0x8000"}, {"data", Base64Of({0})}});
    EXPECT_FALSE(readOnly.value("success", true));

    // Pause while running: breakpoint lifted, the program runs until it is stopped.
    ASSERT_TRUE(m_dap.Request("setInstructionBreakpoints", {{"breakpoints", json::array()}})
                    .value("success", false));
    ASSERT_TRUE(m_dap.Request("continue", {{"threadId", 1}}).value("success", false));
    EXPECT_FALSE(m_dap.Request("stackTrace", {{"threadId", 1}}).value("success", true))
        << "no stack while running";
    ASSERT_TRUE(m_dap.Request("pause", {{"threadId", 1}}).value("success", false));
    EXPECT_EQ(m_dap.WaitEvent("stopped")["body"].value("reason", ""), "pause");
    const int paused = PcOf(m_dap);
    EXPECT_GE(paused, 0x8000);
    EXPECT_LT(paused, 0x8000 + 0x400);
    // Pause again while stopped: answered, and no second stopped event.
    ASSERT_TRUE(m_dap.Request("pause", {{"threadId", 1}}).value("success", false));
    EXPECT_TRUE(m_dap.WaitEvent("stopped", 300).empty());
    EXPECT_EQ(PcOf(m_dap), paused);

    // The session ends with the board; the adapter with the session.
    ASSERT_TRUE(m_dap.Request("disconnect").value("success", false));
    int status = -1;
    ASSERT_TRUE(m_dap.WaitExit(10000, status));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_FALSE(std::filesystem::exists(boardDir)) << "the virtual board's directory is gone";
}

TEST_F(DapSession, FaultsGetGermanErrorsAndTheAdapterStaysUsable) {
    ASSERT_TRUE(m_dap.Request("initialize", {{"adapterID", "zandrel"}}).value("success", false));
    const std::string notHex = m_tmp.Write("notes.hex", "kein HEX\n");
    const std::string good = kExampleHex;
    struct Case {
        json arguments;
        const char* message;
    };
    const std::vector<Case> cases = {
        {json::object(), "Startargument „program“ fehlt"},
        {{{"program", m_tmp.Path("missing.hex")}}, "Datei kann nicht geöffnet werden"},
        {{{"program", good}, {"baud", 1234}}, "Baudrate „1234“ wird nicht unterstützt"},
        {{{"program", good}, {"controller", "8048"}}, "Unbekannter Controller"},
        {{{"program", good}, {"port", "COM9"}}, "Unbekannte Schnittstelle „COM9“"},
        {{{"program", good}, {"stopOnEntry", "ja"}}, "„stopOnEntry“ muss true oder false sein"},
        {{{"program", good}, {"board", "emulated"}},
         "„board“ muss „virtual“, „real“ oder „simulator“"},
        {{{"program", good}, {"port", m_tmp.Path("ttyNone")}},
         "Schnittstelle kann nicht geöffnet werden"},
        // Disconnected board: RXD joined to TXD, so the probe hears itself.
        {With(kVirtual, {{"program", good}, {"boardArgs", {"--loopback"}}}),
         "Controller antwortet nicht!"},
        {With(kVirtual, {{"program", notHex}}), "Kein Intel-Hex-Dateiformat"},
    };
    for (const Case& c : cases) {
        const json response = m_dap.Request("launch", c.arguments);
        EXPECT_FALSE(response.value("success", true)) << c.arguments.dump();
        EXPECT_NE(response.value("message", "").find(c.message), std::string::npos)
            << c.arguments.dump() << " -> " << response.dump();
    }

    // Protocol faults: what has no seq to answer is told as an output event.
    m_dap.SendRaw("Content-Length: 9\r\n\r\n{\"seq\": 1");
    EXPECT_NE(NextImportant(m_dap).find("kein gültiges JSON"), std::string::npos);
    m_dap.SendRaw("Content-Type: text\r\n\r\n");
    EXPECT_NE(NextImportant(m_dap).find("Content-Length"), std::string::npos);
    EXPECT_EQ(m_dap.RequestFaulty("restartFrame", json::object()).value("message", ""),
              "Unbekannter Befehl „restartFrame“");
    EXPECT_NE(m_dap.RequestFaulty("stackTrace", json::object())
                  .value("message", "")
                  .find("Keine Sitzung"),
              std::string::npos);
    // Arguments of the wrong shape are refused, whatever the request.
    const std::pair<const char*, json> shapes[] = {
        {"readMemory", {{"memoryReference", 7}}},
        {"setBreakpoints", {{"source", 5}}},
        {"setBreakpoints", {{"source", {{"path", "x.c"}}}, {"breakpoints", {{{"line", "zwei"}}}}}},
        {"setFunctionBreakpoints", {{"breakpoints", {{{"name", 1}}}}}},
        {"setInstructionBreakpoints", {{"breakpoints", "alle"}}},
    };
    for (const auto& [command, arguments] : shapes) {
        const json answer = m_dap.RequestFaulty(command, arguments);
        EXPECT_FALSE(answer.empty()) << command;
        EXPECT_FALSE(answer.value("success", true)) << command << " " << arguments.dump();
    }

    // Still usable: a good launch works after all that.
    const json launch =
        m_dap.Request("launch", With(kVirtual, {{"program", good}, {"stopOnEntry", true}}));
    ASSERT_TRUE(launch.value("success", false)) << launch.dump();
    ASSERT_TRUE(m_dap.Request("configurationDone").value("success", false));
    EXPECT_EQ(m_dap.WaitEvent("stopped")["body"].value("reason", ""), "entry");
    EXPECT_EQ(PcOf(m_dap), 0x8000);
    // Nothing has run: the entry's disassembly is the one frame, with no note of callers in
    // doubt for the client to show at every start.
    const json entry = m_dap.Request("stackTrace", {{"threadId", 1}});
    EXPECT_EQ(entry["body"]["stackFrames"].size(), 1U) << entry.dump();
    EXPECT_EQ(entry["body"].value("totalFrames", 0), 1) << entry.dump();
    EXPECT_TRUE(m_dap.Request("disconnect").value("success", false));
}

// Signals the board (SIGUSR1 its reset button, SIGUSR2 off and on) and waits until it says so.
void RestartBoard(CBoardProcess& board, int signal) {
    const std::string said = signal == SIGUSR1 ? "Reset-Taste gedrückt" : "Aus- und eingeschaltet";
    ASSERT_TRUE(board.Signal(signal));
    for (int i = 0; i < 2000 && board.Output().find(said) == std::string::npos; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_NE(board.Output().find(said), std::string::npos) << board.Output();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

TEST_F(DapSession, ABoardRestartedUnderTheSessionIsToldAndFoundAtItsStart) {
    CBoardProcess board;
    ASSERT_TRUE(board.Start({"--type", "8032", "--baud", "9600"}, m_tmp.Dir())) << board.Output();
    ASSERT_TRUE(m_dap.Request("initialize", {{"adapterID", "zandrel"}}).value("success", false));
    const json real = {{"program", kExampleHex}, {"port", board.Dir() + "COM1"},
                       {"board", "real"},        {"controller", "8032"},
                       {"baud", 9600},           {"stopOnEntry", true}};
    json launched = json::object();
    for (int i = 0; i < 20 && !launched.value("success", false); ++i) {
        launched = m_dap.Request("launch", real);
    }
    ASSERT_TRUE(launched.value("success", false)) << launched.dump();
    ASSERT_TRUE(m_dap.Request("configurationDone").value("success", false));
    ASSERT_EQ(m_dap.WaitEvent("stopped")["body"].value("reason", ""), "entry");

    // The reset button while the program runs: the pause finds the monitor at its start.
    ASSERT_TRUE(m_dap.Request("continue", {{"threadId", 1}}).value("success", false));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    RestartBoard(board, SIGUSR1);
    ASSERT_TRUE(m_dap.Request("pause", {{"threadId", 1}}).value("success", false));
    EXPECT_EQ(NextImportant(m_dap),
              "Das Zielsystem wurde neu gestartet: das Programm steht wieder bei 8000h\n");
    const json stopped = m_dap.WaitEvent("stopped");
    EXPECT_EQ(stopped["body"].value("reason", ""), "entry") << stopped.dump();
    EXPECT_EQ(PcOf(m_dap), 0x8000);

    // It runs again from there; then off and on while it is stopped: the program is gone, and
    // the next step says so and ends the session.
    ASSERT_TRUE(m_dap.Request("continue", {{"threadId", 1}}).value("success", false));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_TRUE(m_dap.Request("pause", {{"threadId", 1}}).value("success", false));
    EXPECT_EQ(m_dap.WaitEvent("stopped")["body"].value("reason", ""), "pause");
    RestartBoard(board, SIGUSR2);
    const json step = m_dap.Request("stepIn", {{"threadId", 1}, {"granularity", "instruction"}});
    EXPECT_FALSE(step.value("success", true));
    EXPECT_EQ(step.value("message", ""),
              "Das Zielsystem wurde neu gestartet und hat das Programm nicht mehr: bitte neu "
              "laden")
        << step.dump();
    EXPECT_FALSE(m_dap.WaitEvent("terminated").empty());
}

TEST_F(DapSession, TheProgramsUartOutputOnTheBoardIsStdout) {
    ASSERT_TRUE(m_dap.Request("initialize", {{"adapterID", "zandrel"}}).value("success", false));
    const json launch =
        m_dap.Request("launch", {{"program", std::string(ZANDREL_EXAMPLES_DIR) + "/hello.hex"},
                                 {"board", "virtual"},
                                 {"controller", "8052"},
                                 {"baud", 9600}});
    ASSERT_TRUE(launch.value("success", false)) << launch.dump();
    ASSERT_TRUE(m_dap.Request("configurationDone").value("success", false));
    std::string out;
    for (json message = m_dap.NextMessage(10000);
         !message.empty() && out.find("Zeile 3\n") == std::string::npos;
         message = m_dap.NextMessage(10000)) {
        if (message.value("event", "") == "output" &&
            message["body"].value("category", "") == "stdout") {
            out += message["body"].value("output", "");
        }
    }
    EXPECT_EQ(out, "Zeile 1\nZeile 2\nZeile 3\n");
}

TEST_F(DapSession, RealBoardOnADevicePathWithWrongAndRightBaud) {
    CBoardProcess board;
    ASSERT_TRUE(board.Start({"--type", "8032", "--baud", "9600"}, m_tmp.Dir())) << board.Output();
    ASSERT_TRUE(m_dap.Request("initialize", {{"adapterID", "zandrel"}}).value("success", false));
    const json real = {{"program", kExampleHex},
                       {"port", board.Dir() + "COM1"},
                       {"board", "real"},
                       {"controller", "8032"},
                       {"stopOnEntry", true}};

    const json wrong = m_dap.Request("launch", With(real, {{"baud", 4800}}));
    EXPECT_EQ(wrong.value("message", ""), "Controller antwortet nicht!") << wrong.dump();

    // A real board gets a single probe: let the board's monitor come up first.
    json right = json::object();
    for (int i = 0; i < 20 && !right.value("success", false); ++i) {
        right = m_dap.Request("launch", With(real, {{"baud", 9600}}));
    }
    ASSERT_TRUE(right.value("success", false)) << right.dump();
    ASSERT_TRUE(m_dap.Request("configurationDone").value("success", false));
    EXPECT_EQ(m_dap.WaitEvent("stopped")["body"].value("reason", ""), "entry");

    // A plain disconnect leaves the board stopped: its monitor answers the probe.
    ASSERT_TRUE(m_dap.Request("disconnect").value("success", false));
    int status = -1;
    ASSERT_TRUE(m_dap.WaitExit(10000, status));
    {
        CTargetLink link(board.Dir());
        ASSERT_EQ(link.OpenPort(1, 4), 1);
        EXPECT_EQ(link.Probe(), 1) << "stopped";
    }

    // Asked to, the adapter leaves the program running: the monitor hears nothing but Stop.
    CDapClient second;
    ASSERT_TRUE(second.Start(kAdapter, m_tmp.Dir()));
    ASSERT_TRUE(second.Request("initialize", {{"adapterID", "zandrel"}}).value("success", false));
    const json running =
        second.Request("launch", With(real, {{"baud", 9600}, {"stopOnEntry", false}}));
    ASSERT_TRUE(running.value("success", false)) << running.dump();
    ASSERT_TRUE(second.Request("configurationDone").value("success", false));
    ASSERT_TRUE(
        second.Request("disconnect", {{"terminateDebuggee", false}}).value("success", false));
    ASSERT_TRUE(second.WaitExit(10000, status));

    // The next launch at that port cannot reach the monitor and says what to do.
    CDapClient third;
    ASSERT_TRUE(third.Start(kAdapter, m_tmp.Dir()));
    ASSERT_TRUE(third.Request("initialize", {{"adapterID", "zandrel"}}).value("success", false));
    const json deaf = third.Request("launch", With(real, {{"baud", 9600}}));
    EXPECT_FALSE(deaf.value("success", true));
    EXPECT_EQ(deaf.value("message", ""),
              "Controller antwortet nicht! Das Programm lief beim letzten Trennen weiter: bitte "
              "die Reset-Taste der Platine drücken.")
        << deaf.dump();
    ASSERT_TRUE(third.Request("disconnect").value("success", false));

    CTargetLink link(board.Dir());
    ASSERT_EQ(link.OpenPort(1, 4), 1);
    EXPECT_EQ(link.Probe(), -1) << "running";
    std::uint16_t pc = 0;
    EXPECT_EQ(link.Stop(pc), 1);
    EXPECT_GE(pc, 0x8000);
}
TEST_F(DapSession, ADownloadReportsItsProgressBeforeTheLaunchIsAnswered) {
    ASSERT_TRUE(
        m_dap.Request("initialize", {{"adapterID", "zandrel"}, {"supportsProgressReporting", true}})
            .value("success", false));
    m_dap.SendRaw([] {
        const std::string body =
            json{{"seq", 90},
                 {"type", "request"},
                 {"command", "launch"},
                 {"arguments", With(kVirtual, {{"program", kExampleHex}, {"stopOnEntry", true}})}}
                .dump();
        return "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
    }());
    std::vector<std::string> events;
    int last = -1;
    for (json m = m_dap.NextMessage(30000); !m.empty(); m = m_dap.NextMessage(30000)) {
        if (m.value("type", "") == "response") {
            EXPECT_TRUE(m.value("success", false)) << m.dump();
            break;
        }
        const std::string event = m.value("event", "");
        if (event.rfind("progress", 0) == 0) {
            EXPECT_EQ(m["body"].value("progressId", ""), "download");
            events.push_back(event);
            if (event == "progressUpdate") {
                const int percent = m["body"].value("percentage", -1);
                EXPECT_GT(percent, last);
                EXPECT_LE(percent, 100);
                last = percent;
            }
        }
    }
    ASSERT_GE(events.size(), 3u);
    EXPECT_EQ(events.front(), "progressStart");
    EXPECT_EQ(events.back(), "progressEnd");
    EXPECT_EQ(last, 100);
    EXPECT_TRUE(m_dap.Request("disconnect").value("success", false));
}
TEST_F(DapSession, RunWithoutDebuggingEndsTheSession) {
    Launch({{"noDebug", true}});
    ASSERT_TRUE(m_dap.Request("configurationDone").value("success", false));
    EXPECT_FALSE(m_dap.WaitEvent("terminated").empty());
    EXPECT_NE(m_dap.OutputText().find("Programm läuft ohne Debugger"), std::string::npos);
    EXPECT_TRUE(m_dap.Request("disconnect").value("success", false));
}
TEST_F(DapSession, ABoardLostUnderTheRunningProgramStopsTheSessionWithTheReason) {
    CBoardProcess board;
    LaunchOnRealBoard(board, false);

    board.Stop();
    const json stopped = m_dap.WaitEvent("stopped", 15000);
    ASSERT_FALSE(stopped.empty()) << m_dap.OutputText();
    EXPECT_EQ(stopped["body"].value("reason", ""), "exception");
    EXPECT_EQ(stopped["body"].value("description", ""), "Controller antwortet nicht!");
    // The session stands as after a failed command: stopped, and the next command says why.
    const json again = m_dap.Request("continue", {{"threadId", 1}}, 10000);
    EXPECT_FALSE(again.value("success", true)) << again.dump();
    EXPECT_EQ(again.value("message", ""), "Controller antwortet nicht!");
    EXPECT_TRUE(m_dap.Request("disconnect", json::object(), 10000).value("success", false));
}
TEST_F(DapSession, ABoardThatGoesSilentGetsErrorsNotAHang) {
    CBoardProcess board;
    LaunchOnRealBoard(board, true);
    ASSERT_FALSE(m_dap.WaitEvent("stopped").empty());

    // The board goes away under the stopped program: every request that needs it fails with
    // the link's message, and the adapter goes on answering.
    board.Stop();
    const std::pair<const char*, json> requests[] = {
        {"variables", {{"variablesReference", 1}}},
        {"readMemory", {{"memoryReference", "xdata:0x0100"}, {"count", 4}}},
        {"stepIn", {{"threadId", 1}, {"granularity", "instruction"}}},
        {"continue", {{"threadId", 1}}},
    };
    for (const auto& [command, arguments] : requests) {
        const json answer = m_dap.Request(command, arguments, 10000);
        ASSERT_FALSE(answer.empty()) << command << " got no answer";
        EXPECT_FALSE(answer.value("success", true)) << command;
        EXPECT_EQ(answer.value("message", ""), "Controller antwortet nicht!") << command;
    }
    EXPECT_TRUE(m_dap.Request("threads").value("success", false));
    EXPECT_TRUE(m_dap.Request("disconnect", json::object(), 10000).value("success", false));
    int status = -1;
    EXPECT_TRUE(m_dap.WaitExit(10000, status));
}
TEST_F(DapSession, AStackPointerTheMonitorCannotStackOnIsRefusedAndChangesNothing) {
    Launch({{"controller", "8051"}, {"stopOnEntry", true}});
    ASSERT_TRUE(m_dap.Request("configurationDone").value("success", false));
    ASSERT_FALSE(m_dap.WaitEvent("stopped").empty());
    const json trace = m_dap.Request("stackTrace", {{"threadId", 1}});
    const int frame = trace["body"]["stackFrames"][0].value("id", -1);
    std::map<std::string, int> scopes;
    const json listed = m_dap.Request("scopes", {{"frameId", frame}});
    for (const json& scope : listed["body"]["scopes"]) {
        scopes[scope.value("name", "")] = scope.value("variablesReference", 0);
    }
    ASSERT_GT(scopes["Register"], 0);
    ASSERT_GT(scopes["SFR"], 0);
    const auto sp = [this](int reference) {
        const json listed = m_dap.Request("variables", {{"variablesReference", reference}});
        for (const json& v : listed["body"]["variables"]) {
            if (v.value("name", "") == "SP") {
                return v.value("value", "");
            }
        }
        return std::string("kein SP");
    };
    const std::string before = sp(scopes["Register"]);
    ASSERT_NE(before, "kein SP");
    const std::string unusable =
        "Dieser Stackpointer ist nicht möglich: der Monitor braucht SP von 07h bis 8 Bytes unter "
        "dem Ende des internen RAMs (77h beim 8031/8051, F7h beim 8032/8052 und 80535)";
    // On the 8051 the monitor stacks from 07h to 77h: the edges and a step past each, through
    // the registers and through the SFRs.
    struct Case {
        const char* scope;
        const char* value;
        bool accepted;
    };
    const Case cases[] = {
        {"Register", "80h", false}, {"Register", "78h", false}, {"Register", "06h", false},
        {"SFR", "80h", false},      {"Register", "77h", true},  {"SFR", "07h", true},
    };
    std::string now = before;
    for (const Case& c : cases) {
        const json answer = m_dap.Request(
            "setVariable",
            {{"variablesReference", scopes[c.scope]}, {"name", "SP"}, {"value", c.value}});
        EXPECT_EQ(answer.value("success", false), c.accepted) << c.scope << " " << c.value;
        if (!c.accepted) {
            EXPECT_EQ(answer.value("message", ""), unusable) << c.scope << " " << c.value;
        } else {
            now = "0x" + std::string(c.value).substr(0, 2);
        }
        // Whatever the scope, the registers, the SFRs and evaluate agree with the board.
        EXPECT_EQ(sp(scopes["Register"]), now) << c.scope << " " << c.value;
        EXPECT_EQ(sp(scopes["SFR"]), now) << c.scope << " " << c.value;
        EXPECT_EQ(
            m_dap.Request("evaluate", {{"expression", "SP"}, {"format", {{"hex", true}}}})["body"]
                .value("result", ""),
            now)
            << c.scope << " " << c.value;
    }
    // The program still runs and stops where it went on.
    ASSERT_TRUE(m_dap.Request("stepIn", {{"threadId", 1}, {"granularity", "instruction"}})
                    .value("success", false));
    EXPECT_EQ(m_dap.WaitEvent("stopped")["body"].value("reason", ""), "step");
}

} // namespace

} // namespace zandrel
