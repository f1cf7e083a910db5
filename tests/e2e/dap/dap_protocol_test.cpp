// zandrel-dap against hostile and unusual clients: framing it must recover from, numbers out
// of range, unknown threads and frames, pages of lists, lines counted from 0, leftovers of a
// killed adapter.
#include "dap_client.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include <sys/wait.h>
#include <unistd.h>

namespace zandrel {

namespace {
using json = nlohmann::json;

// The directory comes from a macro set by the build, so the tests run against the adapter found
// there. Wrapping the first literal in std::string is what makes the + work on text.
const std::string kAdapter = std::string(ZANDREL_BIN_DIR) + "/zandrel-dap";
const std::string kHex = std::string(ZANDREL_EXAMPLES_DIR) + "/sensor_log.hex";
const std::string kSource = std::string(ZANDREL_EXAMPLES_DIR) + "/sensor_log.c";
// Shared base of the launches here; being const, it is copied before a key such as stopOnEntry is
// added. A braced list made up only of pairs that begin with a string becomes a JSON object. A
// list of one object therefore needs a further pair of braces, as in the breakpoint requests
// below.
const json kLaunch = {
    {"program", kHex}, {"board", "virtual"}, {"controller", "8032"}, {"baud", 9600}};

// Builds one message as it goes over the wire. The length counts the bytes of the body, not its
// characters, so UTF-8 text outside ASCII is still framed correctly. The line end is written
// twice, once to close the header line and once for the empty line that ends the headers.
std::string Framed(const std::string& body, const std::string& lineEnd = "\r\n") {
    return "Content-Length: " + std::to_string(body.size()) + lineEnd + lineEnd + body;
}

// The next message that is a response or an output event of category important.
json NextAnswer(CDapClient& dap) {
    // Messages that do not match are dropped, and an empty one ends the search. The body is looked
    // into only after the event is known to be an output, because short-circuiting keeps responses
    // and other events away from that access.
    for (json m = dap.NextMessage(20000); !m.empty(); m = dap.NextMessage(20000)) {
        if (m.value("type", "") == "response" ||
            (m.value("event", "") == "output" && m["body"].value("category", "") == "important")) {
            return m;
        }
    }
    // An empty object lets callers read fields through value() with a default, so a missing answer
    // shows up as a failed comparison.
    return json::object();
}

// Gives each test its own adapter process and temporary directory, as gtest builds a new fixture
// object per test. Tests that need a stopped program go through LaunchStopped; the others do the
// handshake themselves, since breakpoints have to be set between the initialized event and
// configurationDone.
class DapProtocol : public ::testing::Test {
protected:
    // A fatal failure in SetUp makes gtest skip the test body, so no test talks to an adapter that
    // did not start.
    void SetUp() override { ASSERT_TRUE(m_dap.Start(kAdapter, m_tmp.Dir())); }

    // Runs the handshake in the order initialize, launch, initialized event, configurationDone,
    // stopped event, and leaves the program at its entry. The argument adds or overrides keys of
    // the initialize request. The ASSERT macros need a void function, and a failing one returns
    // from this helper only, not from the calling test.
    void LaunchStopped(const json& initialize = json::object()) {
        json init = {{"adapterID", "zandrel"}};
        // update overwrites top-level keys that both objects have, so a caller could even replace
        // the adapterID.
        init.update(initialize);
        ASSERT_TRUE(m_dap.Request("initialize", init).value("success", false));
        json launch = kLaunch;
        launch["stopOnEntry"] = true;
        ASSERT_TRUE(m_dap.Request("launch", launch).value("success", false));
        ASSERT_FALSE(m_dap.WaitEvent("initialized").empty());
        ASSERT_TRUE(m_dap.Request("configurationDone").value("success", false));
        ASSERT_FALSE(m_dap.WaitEvent("stopped").empty());
    }

    // Declared before the client and so destroyed after it: the directory object outlives the
    // client that was started with its path.
    TempDir m_tmp;
    CDapClient m_dap;
};

// Sends four malformed or unusual messages down one connection, checking after them that the
// adapter still answers. Neither initialize nor launch is sent, because the threads request is
// answered without a session and so serves as a sign of life.
TEST_F(DapProtocol, HostileFramingIsToldAndTheConversationGoesOn) {
    // 100,000 nested arrays (200 KB) in the arguments: an error response, no crash.
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    // The text is put together by hand, with the seq ahead of the deep part. The two closing
    // braces end the arguments and the request, so the message is complete and only its depth is
    // unusual.
    m_dap.SendRaw(
        Framed(R"({"seq":7,"type":"request","command":"threads","arguments":{"x":)" + deep + "}}"));
    json answer = NextAnswer(m_dap);
    EXPECT_EQ(answer.value("type", ""), "response") << answer.dump();
    // The seq must survive although the arguments are refused, otherwise a client could not match
    // the error to its request.
    EXPECT_EQ(answer.value("request_seq", 0), 7);
    // The default is the value that fails the check, so a response with no success field does not
    // pass as an error. The same choice of defaults runs through the other checks.
    EXPECT_FALSE(answer.value("success", true));
    EXPECT_NE(answer.value("message", "").find("verschachtelt"), std::string::npos);

    // Headers of bare LF lines get their answer.
    m_dap.SendRaw(Framed(R"({"seq":8,"type":"request","command":"threads"})", "\n"));
    answer = NextAnswer(m_dap);
    EXPECT_EQ(answer.value("request_seq", 0), 8) << answer.dump();
    EXPECT_TRUE(answer.value("success", false));

    // A length that never arrives is dropped; the next message is heard.
    m_dap.SendRaw("Content-Length: 1000000000000\r\n\r\n");
    // Only the header was sent, announcing 10^12 bytes. The complaint has to come from the header
    // alone, since waiting for the body would never end.
    answer = NextAnswer(m_dap);
    EXPECT_EQ(answer.value("event", ""), "output") << answer.dump();
    EXPECT_NE(answer["body"].value("output", "").find("zu lang"), std::string::npos);
    // This frame follows directly on the oversized header. An adapter still counting towards the
    // announced length would swallow it as body, and no answer to 9 would come.
    m_dap.SendRaw(Framed(R"({"seq":9,"type":"request","command":"threads"})"));
    answer = NextAnswer(m_dap);
    EXPECT_EQ(answer.value("request_seq", 0), 9) << answer.dump();

    // A message that is no request cannot be answered by a response (no seq to answer).
    m_dap.SendRaw(Framed(R"({"type":"request"})"));
    // The message was well framed and valid JSON but had neither seq nor command, so the complaint
    // is expected as an output event.
    answer = NextAnswer(m_dap);
    EXPECT_EQ(answer.value("event", ""), "output") << answer.dump();
    EXPECT_TRUE(m_dap.Request("threads").value("success", false));
}

TEST_F(DapProtocol, NumbersOutOfRangeUnknownThreadsAndFramesAreErrors) {
    LaunchStopped();
    // Each row is one request that must be refused while the program stands at its entry. The
    // numbers probe different limits: 93000000000000 comes both as a float and as an integer and
    // exceeds 32 bits, 1e19 exceeds a signed 64-bit integer (about 9.22e18), -9000000000000000000
    // still fits one but leaves little room for arithmetic, and 2.5 is not whole. The scopes row
    // with an empty object leaves the frameId out.
    const std::pair<const char*, json> refused[] = {
        {"continue", {{"threadId", 42}}},
        {"next", {{"threadId", 42}}},
        {"stepIn", {{"threadId", 2}}},
        {"pause", {{"threadId", 42}}},
        {"stackTrace", {{"threadId", 42}}},
        {"stackTrace", {{"threadId", 1}, {"startFrame", -1}}},
        {"scopes", {{"frameId", 9.3e13}}},
        {"scopes", {{"frameId", 93000000000000LL}}},
        {"scopes", {{"frameId", 50}}},
        {"scopes", json::object()},
        {"evaluate", {{"expression", "passes"}, {"frameId", 77}}},
        {"variables", {{"variablesReference", 1e19}}},
        {"disassemble",
         {{"memoryReference", "0x8000"},
          {"instructionOffset", -9000000000000000000LL},
          {"instructionCount", 5}}},
        {"disassemble",
         {{"memoryReference", "0x8000"}, {"instructionOffset", 1e19}, {"instructionCount", 5}}},
        {"disassemble", {{"memoryReference", "0x8000"}, {"instructionCount", 2.5}}},
        {"readMemory", {{"memoryReference", "code"}, {"count", 1e19}}},
        {"readMemory", {{"memoryReference", "code"}, {"offset", -9000000000000000000LL}}},
    };
    for (const auto& [command, arguments] : refused) {
        const json answer = m_dap.RequestFaulty(command, arguments);
        // Silence is told apart from a wrong answer: with no reply the test ends here, while a
        // wrongly accepted request is noted and the loop goes on.
        ASSERT_FALSE(answer.empty()) << command << " " << arguments.dump();
        EXPECT_FALSE(answer.value("success", true)) << command << " " << arguments.dump();
    }
    // Nothing of that resumed the program: it still stands at its entry.
    const json trace = m_dap.Request("stackTrace", {{"threadId", 1}});
    ASSERT_TRUE(trace.value("success", false));
    // Some of the refused requests were continue, next and stepIn; had one of them taken effect,
    // the PC would probably have left 8000h.
    EXPECT_EQ(trace["body"]["stackFrames"][0].value("instructionPointerReference", ""), "0x8000");

    // Far back into the monitor's EPROM: bounded work, the rest shown as invalid.
    const json back = m_dap.Request(
        "disassemble",
        {{"memoryReference", "0x8000"}, {"instructionOffset", -60000}, {"instructionCount", 4}});
    ASSERT_TRUE(back.value("success", false)) << back.dump();
    // The window lies wholly before address 0: an instruction takes at least one byte, so the
    // 32768 bytes below 8000h hold at most 32768 instructions, fewer than the 60000 asked for. The
    // reply must still have exactly the requested number of entries.
    EXPECT_EQ(back["body"]["instructions"].size(), 4u);
    EXPECT_TRUE(m_dap.Request("threads").value("success", false)) << "still answering";
}

// The entry has no C line: its frame names the disassembly from the PC as its source, which
// the source request delivers, so a client has something to show instead of a warning.
TEST_F(DapProtocol, AFrameWithoutACLineShowsItsDisassembly) {
    LaunchStopped({{"linesStartAt1", false}});
    const json trace = m_dap.Request("stackTrace", {{"threadId", 1}});
    ASSERT_TRUE(trace.value("success", false)) << trace.dump();
    const json& frame = trace["body"]["stackFrames"][0];
    ASSERT_EQ(frame.value("instructionPointerReference", ""), "0x8000");
    EXPECT_EQ(frame.value("line", -1), 0) << "the first line, counted from 0";
    const json& source = frame["source"];
    EXPECT_EQ(source.value("presentationHint", ""), "deemphasize");
    // A reference above 0 tells the client to fetch the text with a source request; 0 stands for a
    // source that is loaded from its path.
    const int reference = source.value("sourceReference", 0);
    ASSERT_GT(reference, 0) << frame.dump();

    const json text = m_dap.Request("source", {{"source", source}, {"sourceReference", reference}});
    ASSERT_TRUE(text.value("success", false)) << text.dump();
    const std::string content = text["body"].value("content", "");
    // rfind with position 0 can match only at the start, so this is a prefix test. 02 is the 8051
    // opcode of LJMP, which links the bytes column to the mnemonic checked next.
    EXPECT_EQ(content.rfind("8000h  02 ", 0), 0u) << content; // LJMP at the program's start
    EXPECT_NE(content.find("LJMP"), std::string::npos) << content;
    // Counting line ends gives the length of the listing: 32 lines, each closed by a newline.
    EXPECT_EQ(static_cast<int>(std::count(content.begin(), content.end(), '\n')), 32);

    // A file's source is read from the file, not asked for; a reference beyond code is none.
    EXPECT_FALSE(m_dap.Request("source", {{"sourceReference", 0}}).value("success", true));
    // 0x10001 is 65537, one more than the 65536 addresses of 64 KB code memory.
    EXPECT_FALSE(m_dap.Request("source", {{"sourceReference", 0x10001}}).value("success", true));
}

// Does its own handshake because the function breakpoint has to be in place before
// configurationDone starts the program. The stop in record then gives a call stack with a caller
// to page through.
TEST_F(DapProtocol, PagesOfFramesAndVariables) {
    ASSERT_TRUE(m_dap.Request("initialize", {{"adapterID", "zandrel"}}).value("success", false));
    ASSERT_TRUE(m_dap.Request("launch", kLaunch).value("success", false));
    ASSERT_FALSE(m_dap.WaitEvent("initialized").empty());
    // In record, called from main: two frames.
    const json bp =
        m_dap.Request("setFunctionBreakpoints", {{"breakpoints", {{{"name", "record"}}}}});
    // Checked before the program starts, since without a planted breakpoint the wait for the stop
    // would only run out.
    ASSERT_TRUE(bp["body"]["breakpoints"][0].value("verified", false)) << bp.dump();
    ASSERT_TRUE(m_dap.Request("configurationDone").value("success", false));
    ASSERT_FALSE(m_dap.WaitEvent("stopped").empty());

    const json all = m_dap.Request("stackTrace", {{"threadId", 1}});
    const json frames = all["body"]["stackFrames"];
    // frames[1] is read below, so at least two frames are a precondition, not just an expectation.
    ASSERT_GE(frames.size(), 2u) << all.dump();
    const json second =
        m_dap.Request("stackTrace", {{"threadId", 1}, {"startFrame", 1}, {"levels", 1}});
    ASSERT_EQ(second["body"]["stackFrames"].size(), 1u) << second.dump();
    // A page must hold the same frame object as the full list at that position, ids included.
    EXPECT_EQ(second["body"]["stackFrames"][0], frames[1]);
    // The total counts the whole stack, not the page. The two defaults differ, 0 and -1, so a
    // field missing from both replies cannot compare equal.
    EXPECT_EQ(second["body"].value("totalFrames", 0), all["body"].value("totalFrames", -1));
    const json past = m_dap.Request("stackTrace", {{"threadId", 1}, {"startFrame", 99}});
    // A start beyond the end gives an empty page, unlike the negative start, which the test above
    // expects to be refused.
    EXPECT_TRUE(past["body"]["stackFrames"].empty()) << past.dump();

    // The caller's frame has scopes of its own and its locals in memory are read there.
    const json scopes = m_dap.Request("scopes", {{"frameId", 1}});
    ASSERT_TRUE(scopes.value("success", false)) << scopes.dump();
    // 0 means not found: a usable variablesReference is greater than 0, and the checks after the
    // loop rely on that. Scopes are recognised by presentationHint, not by their displayed names.
    int registers = 0;
    int locals = 0;
    for (const json& scope : scopes["body"]["scopes"]) {
        if (scope.value("presentationHint", "") == "registers") {
            registers = scope.value("variablesReference", 0);
        }
        if (scope.value("presentationHint", "") == "locals") {
            locals = scope.value("variablesReference", 0);
        }
    }
    // Fatal because the paging request below needs this reference.
    ASSERT_GT(registers, 0);
    EXPECT_GT(locals, 0);
    EXPECT_TRUE(
        m_dap.Request("variables", {{"variablesReference", locals}}).value("success", false));
    const json page =
        m_dap.Request("variables", {{"variablesReference", registers}, {"start", 2}, {"count", 3}});
    // start 2 and count 3 select entries 2, 3 and 4 of the register list. B must therefore be
    // entry 2 and DPTR entry 4, which pins down both the offset and the order.
    ASSERT_EQ(page["body"]["variables"].size(), 3u) << page.dump();
    EXPECT_EQ(page["body"]["variables"][0].value("name", ""), "B");
    EXPECT_EQ(page["body"]["variables"][2].value("name", ""), "DPTR");
}

// Checks the conversion in both directions: into the adapter with setBreakpoints, and back out in
// its reply and in the stack frame.
TEST_F(DapProtocol, LinesAndColumnsCountedFromZero) {
    const int line = SensorLogLineOf("passes++;");
    // The helper's result is used as a line counted from 1. It must be positive, or line - 1 would
    // be negative.
    ASSERT_GT(line, 0);
    ASSERT_TRUE(m_dap
                    .Request("initialize", {{"adapterID", "zandrel"},
                                            {"linesStartAt1", false},
                                            {"columnsStartAt1", false}})
                    .value("success", false));
    ASSERT_TRUE(m_dap.Request("launch", kLaunch).value("success", false));
    ASSERT_FALSE(m_dap.WaitEvent("initialized").empty());
    const json set = m_dap.Request("setBreakpoints", {{"source", {{"path", kSource}}},
                                                      {"breakpoints", {{{"line", line - 1}}}}});
    ASSERT_TRUE(set["body"]["breakpoints"][0].value("verified", false)) << set.dump();
    EXPECT_EQ(set["body"]["breakpoints"][0].value("line", 0), line - 1);
    ASSERT_TRUE(m_dap.Request("configurationDone").value("success", false));
    ASSERT_FALSE(m_dap.WaitEvent("stopped").empty());
    const json trace = m_dap.Request("stackTrace", {{"threadId", 1}});
    EXPECT_EQ(trace["body"]["stackFrames"][0].value("line", 0), line - 1) << trace.dump();
    // The first column is 0 in this counting; the default of -1 tells it from a missing column.
    EXPECT_EQ(trace["body"]["stackFrames"][0].value("column", -1), 0);
}

// The addresses of an instruction in the relocated listing beside the example ("reti").
std::vector<int> ListingAddresses(const std::string& mnemonic) {
    std::ifstream in(std::string(ZANDREL_EXAMPLES_DIR) + "/sensor_log.rst");
    std::vector<int> found;
    for (std::string line; std::getline(in, line);) {
        // The text after the last tab has to equal the mnemonic completely, so this finds
        // instructions without operands; one with operands or a trailing comment does not match.
        const std::size_t tab = line.rfind('\t');
        if (tab != std::string::npos && line.substr(tab + 1) == mnemonic) {
            // stoi skips leading blanks and stops at the first character that is no hex digit, so
            // the first 12 columns may hold more than the address.
            found.push_back(std::stoi(line.substr(0, 12), nullptr, 16));
        }
    }
    return found;
}

// A breakpoint takes 3 bytes of code, while RETI is a single byte. Planted on a RETI at the end of
// a function it would reach into the next one.
TEST_F(DapProtocol, ABreakpointNeverCoversTheNextFunction) {
    LaunchStopped();
    // The interrupt routine's closing brace: its RETI is followed at once by sum_to.
    const int brace = SensorLogLineOf("ticks++;") + 1;
    const json set = m_dap.Request(
        "setBreakpoints", {{"source", {{"path", kSource}}}, {"breakpoints", {{{"line", brace}}}}});
    ASSERT_TRUE(set.value("success", false)) << set.dump();
    const json answer = set["body"]["breakpoints"][0];
    const std::vector<int> retis = ListingAddresses("reti");
    ASSERT_GE(retis.size(), 2u) << "the vector table's and the routine's";
    // The first RETI in the listing belongs to the vector table; index 1 is the one at the end of
    // the interrupt routine.
    const int reti = retis[1];
    // Either outcome is accepted: the adapter moves the breakpoint to an earlier place that has
    // room, or it refuses and names the function that would be hit.
    if (answer.value("verified", false)) {
        const int at = std::stoi(answer.value("instructionReference", "0"), nullptr, 16);
        // The breakpoint occupies at, at + 1 and at + 2, and the last of these may be the RETI
        // itself. With the RETI at 8050h, at can be 804Eh at most.
        EXPECT_LE(at + 2, reti) << answer.dump();
    } else {
        EXPECT_NE(answer.value("message", "").find("sum_to"), std::string::npos) << answer.dump();
    }
    // Typed by address it is planted as asked, with the warning.
    char reference[8];
    // Four hex digits with 0x and the terminating zero take 7 of the 8 bytes.
    std::snprintf(reference, sizeof reference, "0x%04X", reti);
    const json typed = m_dap.Request("setInstructionBreakpoints",
                                     {{"breakpoints", {{{"instructionReference", reference}}}}});
    ASSERT_TRUE(typed["body"]["breakpoints"][0].value("verified", false)) << typed.dump();
    EXPECT_NE(typed["body"]["breakpoints"][0].value("message", "").find("Warnung"),
              std::string::npos)
        << typed.dump();
}

// Sends four breakpoints in one request, two valid and two with unreadable conditions, then
// follows the loop until the condition is met. A fault in one entry must not cost the others their
// place.
TEST_F(DapProtocol, ConditionsHitCountsAndLogpoints) {
    const json init = m_dap.Request("initialize", {{"adapterID", "zandrel"}});
    for (const char* capability : {"supportsConditionalBreakpoints",
                                   "supportsHitConditionalBreakpoints", "supportsLogPoints"}) {
        EXPECT_TRUE(init["body"].value(capability, false)) << capability;
    }
    ASSERT_TRUE(m_dap.Request("launch", kLaunch).value("success", false));
    ASSERT_FALSE(m_dap.WaitEvent("initialized").empty());
    const json set = m_dap.Request(
        "setBreakpoints",
        {{"source", {{"path", kSource}}},
         {"breakpoints",
          {{{"line", SensorLogLineOf("passes++;")}, {"condition", "passes == 2"}},
           {{"line", SensorLogLineOf("alarm = last.value > limit;")}, {"logMessage", "A {passes}"}},
           {{"line", SensorLogLineOf("flags[1] = passes")}, {"condition", "passes =="}},
           {{"line", SensorLogLineOf("win_ptr = &window[2];")}, {"hitCondition", "mehr als 3"}}}}});
    const json answers = set["body"]["breakpoints"];
    // The answers are matched to the requests by position, so the count must be right before they
    // are indexed.
    ASSERT_EQ(answers.size(), 4u) << set.dump();
    EXPECT_TRUE(answers[0].value("verified", false)) << answers[0].dump();
    EXPECT_TRUE(answers[1].value("verified", false)) << answers[1].dump();
    // An incomplete condition leaves the breakpoint unverified, with a message naming the
    // condition as the cause.
    EXPECT_FALSE(answers[2].value("verified", true));
    EXPECT_NE(answers[2].value("message", "").find("Bedingung"), std::string::npos);
    EXPECT_NE(answers[3].value("message", "").find("Trefferbedingung"), std::string::npos);

    ASSERT_TRUE(m_dap.Request("configurationDone").value("success", false));
    const json stopped = m_dap.WaitEvent("stopped");
    EXPECT_EQ(stopped["body"].value("reason", ""), "breakpoint");
    const json passes = m_dap.Request("evaluate", {{"expression", "passes"}});
    // The stop comes before the line passes++ is executed, so the value is still the 2 from the
    // condition.
    EXPECT_EQ(passes["body"].value("result", ""), "2") << passes.dump();
    // The logpoint, a line above, wrote at each pass on the way there and never stopped.
    const std::string& output = m_dap.OutputText();
    // In the third pass the logpoint writes A 2 before the next line stops the program, so the
    // lines for 0, 1 and 2 are there. A 3 would mean the program had run on into a fourth pass.
    for (const char* line : {"A 0\n", "A 1\n", "A 2\n"}) {
        EXPECT_NE(output.find(line), std::string::npos) << line << output;
    }
    EXPECT_EQ(output.find("A 3\n"), std::string::npos) << output;
}

// Covers two requests that turn source lines into places in code: one lists lines that can hold a
// breakpoint, the other moves the PC. The first is tried before the program starts, the second
// needs it stopped.
TEST_F(DapProtocol, BreakpointLocationsAndGoto) {
    const json init = m_dap.Request("initialize", {{"adapterID", "zandrel"}});
    EXPECT_TRUE(init["body"].value("supportsBreakpointLocationsRequest", false));
    EXPECT_TRUE(init["body"].value("supportsGotoTargetsRequest", false));
    ASSERT_TRUE(m_dap.Request("launch", kLaunch).value("success", false));
    ASSERT_FALSE(m_dap.WaitEvent("initialized").empty());
    // From the interrupt routine to sum_to: its closing brace cannot take one, a blank line
    // neither; its increment and sum_to's first line can.
    const int ticks = SensorLogLineOf("ticks++;");
    const json locations = m_dap.Request(
        "breakpointLocations",
        {{"source", {{"path", kSource}}}, {"line", ticks - 1}, {"endLine", ticks + 4}});
    ASSERT_TRUE(locations.value("success", false)) << locations.dump();
    std::vector<int> lines;
    for (const json& l : locations["body"]["breakpoints"]) {
        lines.push_back(l.value("line", 0));
    }
    // The range from ticks - 1 to ticks + 4 includes the brace at ticks + 1 and the blank line at
    // ticks + 2, so their absence comes from the adapter's choice and not from the limits asked
    // for.
    EXPECT_NE(std::find(lines.begin(), lines.end(), ticks), lines.end()) << locations.dump();
    EXPECT_EQ(std::find(lines.begin(), lines.end(), ticks + 1), lines.end()) << locations.dump();
    EXPECT_EQ(std::find(lines.begin(), lines.end(), ticks + 2), lines.end()) << locations.dump();
    // 2e9 is below the 32-bit limit of 2147483647, so a conversion check alone would let it
    // through; the request has to be refused all the same.
    EXPECT_FALSE(m_dap
                     .Request("breakpointLocations",
                              {{"source", {{"path", kSource}}}, {"line", 1}, {"endLine", 2e9}})
                     .value("success", true));

    const int passes = SensorLogLineOf("passes++;");
    ASSERT_TRUE(m_dap
                    .Request("setBreakpoints",
                             {{"source", {{"path", kSource}}},
                              {"breakpoints", {{{"line", passes}}}}})["body"]["breakpoints"][0]
                    .value("verified", false));
    ASSERT_TRUE(m_dap.Request("configurationDone").value("success", false));
    ASSERT_FALSE(m_dap.WaitEvent("stopped").empty());
    // Back to an earlier line of the loop: the PC goes there, nothing runs.
    const int back = SensorLogLineOf("flags[1] = passes");
    const json targets =
        m_dap.Request("gotoTargets", {{"source", {{"path", kSource}}}, {"line", back}});
    // Exactly one target is required, because the goto below takes the first without choosing.
    ASSERT_EQ(targets["body"]["targets"].size(), 1u) << targets.dump();
    const json target = targets["body"]["targets"][0];
    const json went =
        m_dap.Request("goto", {{"threadId", 1}, {"targetId", target.value("id", -1)}});
    ASSERT_TRUE(went.value("success", false)) << went.dump();
    // Although no instruction ran, a new stopped event is due, so that the client fetches the
    // stack again.
    EXPECT_EQ(m_dap.WaitEvent("stopped")["body"].value("reason", ""), "goto");
    const json trace = m_dap.Request("stackTrace", {{"threadId", 1}});
    EXPECT_EQ(trace["body"]["stackFrames"][0].value("line", 0), back) << trace.dump();
    // The PC must equal the address announced with the target. The differing defaults, empty and
    // x, keep two missing fields from matching.
    EXPECT_EQ(trace["body"]["stackFrames"][0].value("instructionPointerReference", ""),
              target.value("instructionPointerReference", "x"));
    // 0x8001 lies inside the three-byte LJMP at 8000h, so even read as an address it is not the
    // start of an instruction.
    EXPECT_FALSE(
        m_dap.Request("goto", {{"threadId", 1}, {"targetId", 0x8001}}).value("success", true));
}

// Needs no fixture, because the directories have to exist before the adapter starts.
TEST(DapLeftovers, DirectoriesOfKilledAdaptersAreRemovedAtStart) {
    TempDir tmp;
    // A pid that has ended for sure: a child already reaped.
    const pid_t child = ::fork();
    // _exit ends the child without running the exit handlers or flushing the buffers it inherited
    // from the test process.
    if (child == 0) {
        ::_exit(0);
    }
    int status = 0;
    // Reaping matters: an ended child that nobody waited for remains as a zombie, and its pid
    // would still look alive.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    namespace fs = std::filesystem;
    // Three names test the rule. The first carries the pid of an ended process, the second that of
    // this test, which is running, and the third has the prefix but no pid.
    const fs::path stale =
        fs::path(tmp.Dir()) / ("zandrel-dap-" + std::to_string(child) + "-AbCdEf");
    const fs::path live =
        fs::path(tmp.Dir()) / ("zandrel-dap-" + std::to_string(::getpid()) + "-XyZxYz");
    const fs::path other = fs::path(tmp.Dir()) / "zandrel-dap-notes";
    for (const fs::path& dir : {stale, live, other}) {
        fs::create_directories(dir);
        // A file inside makes removal deal with a directory that is not empty. The temporary
        // stream is closed at the end of the statement.
        std::ofstream(dir / "COM1") << "x";
    }
    {
        // Started in the directory prepared above. The block ends the client's life before the
        // directories are checked.
        CDapClient dap;
        ASSERT_TRUE(dap.Start(kAdapter, tmp.Dir()));
        ASSERT_TRUE(dap.Request("initialize", {{"adapterID", "zandrel"}}).value("success", false));
        ASSERT_TRUE(dap.Request("disconnect").value("success", false));
    }
    EXPECT_FALSE(fs::exists(stale));
    EXPECT_TRUE(fs::exists(live / "COM1")) << "a running process's directory stays";
    EXPECT_TRUE(fs::exists(other / "COM1")) << "a name the adapter did not make stays";
}
} // namespace

} // namespace zandrel
