// zandrel-run against the virtual board: the exit-code contract, the reports, a board reached
// as a plain device path, and a firmware project whose cases become ctest tests.
#include "board_process.h"
#include "child_process.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <string>
#include <thread>
#include <vector>

#include <sys/wait.h>

namespace zandrel {

namespace {

const std::string kExamples = ZANDREL_EXAMPLES_DIR;

// How a run ended. A code of 0 to 255 is the tool's own exit status; -1 means it did not start or
// died by a signal, -2 that RunTool's wait ran out. No expected code is negative, so either way
// the comparison fails.
struct Outcome {
    int code = -1;
    std::string output;
};

// Puts the tool's path before the arguments, has run.log in dir take the child's output and copies
// that log into the result. Tests that call it more than once with one directory reuse the log's
// name, so the text has to be read before the return.
Outcome RunTool(const TempDir& dir, std::vector<std::string> args, int timeoutMs = 120000) {
    args.insert(args.begin(), ZANDREL_RUN_PATH);
    CChildProcess process;
    const std::string log = dir.Path("run.log");
    if (!process.Start(args, log)) {
        return {};
    }
    int status = 0;
    if (!process.Wait(timeoutMs, status)) {
        // SIGKILL cannot be caught, so a hung tool goes as well. The log up to then comes back
        // with -2 and shows how far the run got.
        process.Stop(SIGKILL);
        return {-2, dir.Read("run.log")};
    }
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, dir.Read("run.log")};
}

// Every case on the simulator and on the virtual board: the same verdict on both.
class RunnerBoards : public testing::TestWithParam<const char*> {};

// The codes in the table: 0 for a run that reached its end or place with its expectations met, 1
// for an expectation that does not hold, 2 for a file, place, expression or option that cannot be
// used, 3 for a time or cycle limit.
TEST_P(RunnerBoards, TheExitCodes) {
    const std::string crc = kExamples + "/crc16.hex";
    // says is a fragment that must occur somewhere in the output. The second row fails because of
    // where the program stops: rounds, 3 at the end, does not hold yet at crc16_ccitt. The 10673
    // of the first row is 29B1h, the value the coverage test expects.
    const struct {
        std::vector<std::string> args;
        int code;
        const char* says;
    } cases[] = {
        {{crc, "--expect", "result", "--print", "result", "--print", "rounds"},
         0,
         "result = 10673\nrounds = 3\nOK  crc16: zandrel_exit(0)"},
        {{crc, "--until", "crc16_ccitt", "--expect", "rounds"},
         1,
         "FEHLER  crc16: Erwartung nicht erfüllt: rounds"},
        {{crc, "--until", "crc16.c:30", "--print", "rounds"}, 0, "OK  crc16: an crc16.c:30"},
        {{kExamples + "/fehlt.hex"}, 2, "Datei kann nicht geöffnet werden: "},
        {{kExamples + "/crc16.c"}, 2, "Kein Intel-Hex-Dateiformat: "},
        {{crc, "--until", "gibtsnicht"}, 2, "Unbekannte Stelle \"gibtsnicht\""},
        {{crc, "--until", "crc16.c:3"}, 2, "Stelle crc16.c:3: "},
        {{crc, "--expect", "gibtsnicht"}, 2, "--expect gibtsnicht: "},
        {{crc, "--bogus"}, 2, "Unbekannte Option \"--bogus\""},
        // table_sum loops for ever, with its timer interrupt: only the limit ends it.
        {{kExamples + "/table_sum.hex", "--timeout", "1"}, 3, "ZEIT  table_sum: "},
        {{kExamples + "/table_sum.hex", "--max-cycles", "100000"}, 3, "ZEIT  table_sum: "},
    };
    for (const auto& c : cases) {
        TempDir dir;
        std::vector<std::string> args = c.args;
        // The board goes behind the program: {crc, "--bogus"} becomes crc --board simulator
        // --bogus, before RunTool puts the tool's path in front. c is const, so the insertion
        // works on a copy.
        args.insert(args.begin() + 1, {"--board", GetParam()});
        const Outcome outcome = RunTool(dir, args);
        EXPECT_EQ(outcome.code, c.code) << args[0] << " " << args.back() << "\n" << outcome.output;
        EXPECT_NE(outcome.output.find(c.says), std::string::npos) << outcome.output;
    }
}

INSTANTIATE_TEST_SUITE_P(Boards, RunnerBoards, testing::Values("simulator", "virtual"));

// On a board, a place behind a call where a temporary breakpoint would cover code the program
// jumps to is reached by single steps, as far as their limit.
TEST(Runner, APlaceNoTemporaryMayTakeIsReachedBySingleSteps) {
    const std::string program = std::string(ZANDREL_TEST_PROGRAMS_DIR) + "/return_jump.hex";
    // args[1] is the place in both rows and labels a failure. The first place is reached and r6
    // checked there; the second is not, and running out of single steps ends with code 3, like the
    // time and cycle limits.
    const struct {
        std::vector<std::string> args;
        int code;
        const char* says;
    } cases[] = {
        {{"--until", "after2", "--expect", "r6 == 4"}, 0, "OK  return_jump: an after2"},
        // Behind the call that never returns.
        {{"--until", "back", "--timeout", "120"},
         3,
         "Ziel nach 2000 Einzelschritten nicht erreicht: angehalten. Programm bei 8050h"},
    };
    for (const auto& c : cases) {
        TempDir dir;
        std::vector<std::string> args = {program, "--board", "virtual"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        // 200 s instead of RunTool's default of 120 s: the default equals the tool's own --timeout
        // 120 and could kill it before it reports.
        const Outcome outcome = RunTool(dir, args, 200000);
        EXPECT_EQ(outcome.code, c.code) << c.args[1] << "\n" << outcome.output;
        EXPECT_NE(outcome.output.find(c.says), std::string::npos) << outcome.output;
    }
}

TEST(Runner, TheSimulatorCountsWhatTheSourceMustExecute) {
    TempDir dir;
    const Outcome outcome =
        RunTool(dir, {kExamples + "/crc16.hex", "--expect", "result == 0x29B1", "--lcov",
                      dir.Path("crc.info"), "--callgrind", dir.Path("crc.callgrind")});
    ASSERT_EQ(outcome.code, 0) << outcome.output;
    const std::string lcov = dir.Read("crc.info");
    // crc16_ccitt runs 3 times over 9 characters of 8 bits each.
    for (const char* record : {"FNDA:3,crc16_ccitt\n", "FNDA:1,main\n", "DA:17,3\n", "DA:19,27\n",
                               "DA:21,216\n", "DA:30,3\n", "DA:32,1\n", "DA:33,0\n"}) {
        // Each record ends with its newline, so DA:17,3 does not match a count of 30 or 31.
        EXPECT_NE(lcov.find(record), std::string::npos) << record << lcov;
    }
    // The usual tools read both files.
    EXPECT_EQ(std::system(("genhtml -q -o '" + dir.Path("html") + "' '" + dir.Path("crc.info") +
                           "' >'" + dir.Path("genhtml.log") + "' 2>&1")
                              .c_str()),
              0)
        << dir.Read("genhtml.log");
    // std::system gives the shell's wait status, 0 only if the tool ran and returned 0; a machine
    // without callgrind_annotate fails here, as one without genhtml does above.
    EXPECT_EQ(std::system(("callgrind_annotate '" + dir.Path("crc.callgrind") + "' >'" +
                           dir.Path("annotate.txt") + "' 2>&1")
                              .c_str()),
              0)
        << dir.Read("annotate.txt");
    EXPECT_NE(dir.Read("annotate.txt").find("crc16_ccitt"), std::string::npos)
        << dir.Read("annotate.txt");
}

TEST(Runner, TheProgramsOwnUartOnTheSimulator) {
    TempDir dir;
    dir.Write("in.txt", "hallo welt\n");
    Outcome outcome = RunTool(dir, {kExamples + "/echo.hex", "--uart-in", dir.Path("in.txt"),
                                    "--expect", "received == 11", "--junit", dir.Path("r.xml")});
    EXPECT_EQ(outcome.code, 0) << outcome.output;
    // The program's output comes before the tool's own lines, so it is compared at position 0
    // instead of searched for. substr(0, n) accepts an output shorter than n, so an empty log
    // fails the comparison without an exception.
    EXPECT_EQ(outcome.output.substr(0, 11), "HALLO WELT\n") << outcome.output;
    outcome = RunTool(dir, {kExamples + "/hello.hex", "--expect", "lines == 4"});
    EXPECT_EQ(outcome.code, 0) << outcome.output;
    EXPECT_NE(outcome.output.find("Zeile 1\nZeile 2\nZeile 3\n"), std::string::npos)
        << outcome.output;
    // The same line from a stimulus file, at its cycle; a wrong file names its line.
    dir.Write("rxd.stim", "# Eingabe\n2000 RXD \"hi\\n\"\n");
    // The \\n reaches the file as a backslash and an n, and the tool makes one newline of it: h, i
    // and the newline are the 3 received.
    outcome = RunTool(dir, {kExamples + "/echo.hex", "--stimuli", dir.Path("rxd.stim"), "--expect",
                            "received == 3"});
    EXPECT_EQ(outcome.code, 0) << outcome.output;
    EXPECT_EQ(outcome.output.substr(0, 3), "HI\n") << outcome.output;
    dir.Write("bad.stim", "10 P9 1\n");
    outcome = RunTool(dir, {kExamples + "/echo.hex", "--stimuli", dir.Path("bad.stim")});
    EXPECT_EQ(outcome.code, 2) << outcome.output;
    EXPECT_NE(outcome.output.find("Zeile 1: unbekannter Eingang „P9“"), std::string::npos)
        << outcome.output;
    // Without its input the program waits: only the limit ends it.
    outcome = RunTool(dir, {kExamples + "/echo.hex", "--max-cycles", "50000"});
    EXPECT_EQ(outcome.code, 3) << outcome.output;
    EXPECT_NE(outcome.output.find("Zyklengrenze von 50000 erreicht"), std::string::npos)
        << outcome.output;
}

TEST(Runner, TheProgramsOwnUartOnTheVirtualBoard) {
    // The program shares the line with the monitor: its bytes between the monitor's reports
    // reach standard output and the report.
    TempDir dir;
    const Outcome outcome =
        RunTool(dir, {kExamples + "/hello.hex", "--board", "virtual", "--baud", "9600", "--expect",
                      "lines == 4", "--junit", dir.Path("r.xml")});
    EXPECT_EQ(outcome.code, 0) << outcome.output;
    // Three lines of 8 bytes each are the 24 compared: nothing of the monitor's protocol may stand
    // before or between them.
    EXPECT_EQ(outcome.output.substr(0, 24), "Zeile 1\nZeile 2\nZeile 3\n") << outcome.output;
    // The report keeps the line breaks as they are, not as character references, or this search
    // would fail.
    EXPECT_NE(dir.Read("r.xml").find("Zeile 1\nZeile 2\nZeile 3\n"), std::string::npos)
        << dir.Read("r.xml");
}

TEST(Runner, ABoardReachedAsAPlainPort) {
    TempDir dir;
    CBoardProcess board;
    ASSERT_TRUE(board.Start({"--type", "8032", "--baud", "9600"}, dir.Dir() + "/"))
        << board.Output();
    Outcome outcome =
        RunTool(dir, {kExamples + "/crc16.hex", "--board", dir.Path("COM1"), "--controller", "8052",
                      "--baud", "9600", "--expect", "result"});
    EXPECT_EQ(outcome.code, 0) << outcome.output;
    board.Stop();

    // A board that is not there (the level converter joined back to itself) does not answer.
    CBoardProcess deaf;
    TempDir other;
    ASSERT_TRUE(deaf.Start({"--loopback"}, other.Dir() + "/")) << deaf.Output();
    outcome = RunTool(dir, {kExamples + "/crc16.hex", "--board", other.Path("COM1")});
    EXPECT_EQ(outcome.code, 4) << outcome.output;
    EXPECT_NE(outcome.output.find("KEINE ANTWORT"), std::string::npos) << outcome.output;
}

TEST(Runner, ABoardResetUnderTheRunEndsItWithTheReason) {
    TempDir dir;
    CBoardProcess board;
    ASSERT_TRUE(board.Start({"--type", "8032", "--baud", "9600"}, dir.Dir() + "/"))
        << board.Output();
    // counter runs until the time-out; the reset button comes first, between two
    // of the runner's looks (a reset in the middle of a command is a board that did not answer).
    std::thread press([&board] {
        // Three seconds leave time to load and start the program and are far below the 30 of
        // --timeout, whose end would give code 3 instead.
        std::this_thread::sleep_for(std::chrono::milliseconds(3000));
        // SIGUSR1 is the board's reset button. The lambda holds board by reference, so the thread
        // must end before board does.
        board.Signal(SIGUSR1);
    });
    const Outcome outcome =
        RunTool(dir, {kExamples + "/counter.hex", "--board", dir.Path("COM1"), "--controller",
                      "8052", "--baud", "9600", "--timeout", "30"});
    // Joined before the checks: a std::thread destroyed while joinable calls std::terminate.
    press.join();
    EXPECT_EQ(outcome.code, 2) << outcome.output;
    EXPECT_NE(outcome.output.find("Das Zielsystem wurde neu gestartet"), std::string::npos)
        << outcome.output;
}

TEST(Runner, ASuiteRunsInParallelAndReportsAsJUnitAndTap) {
    TempDir dir;
    // board stands above the first section and holds for both cases. They share one program: gut
    // runs to its end, schlecht stops at crc16_ccitt, where rounds does not hold yet.
    dir.Write("suite.txt", "board = virtual\n"
                           "[gut]\n"
                           "program = " +
                               kExamples +
                               "/crc16.hex\n"
                               "expect = result\n"
                               "[schlecht]\n"
                               "program = " +
                               kExamples +
                               "/crc16.hex\n"
                               "until = crc16_ccitt\n"
                               "expect = rounds\n");
    const Outcome outcome = RunTool(dir, {"--suite", dir.Path("suite.txt"), "--junit",
                                          dir.Path("r.xml"), "--tap", dir.Path("r.tap")});
    EXPECT_EQ(outcome.code, 1) << outcome.output;
    EXPECT_NE(outcome.output.find("OK  gut: zandrel_exit(0)"), std::string::npos);
    EXPECT_NE(outcome.output.find("FEHLER  schlecht: Erwartung nicht erfüllt: rounds"),
              std::string::npos);
    const std::string xml = dir.Read("r.xml");
    EXPECT_NE(xml.find("tests=\"2\" failures=\"1\" errors=\"0\""), std::string::npos) << xml;
    // The cases run in parallel, but the report lists them in the file's order.
    EXPECT_NE(dir.Read("r.tap").find("1..2\nok 1 - gut\nnot ok 2 - schlecht\n"), std::string::npos);

    dir.Write("bad.txt", "[a]\nprogram = x.ihx\nbord = virtual\n");
    const Outcome bad = RunTool(dir, {"--suite", dir.Path("bad.txt")});
    EXPECT_EQ(bad.code, 2);
    EXPECT_NE(bad.output.find("Zeile 3: Unbekannte Angabe \"bord\""), std::string::npos)
        << bad.output;
}

class RunnerFirmware : public testing::TestWithParam<std::pair<const char*, int>> {};

TEST_P(RunnerFirmware, AProjectTestsItselfThroughCtest) {
    const auto [board, tests] = GetParam();
    TempDir dir;
    const std::string build = dir.Path("build");
    // The build goes into the temporary directory, not the source tree. Each of the three steps
    // writes the same log anew with >, so a failure shows the output of that step alone.
    const std::string configure = std::string(ZANDREL_CMAKE_COMMAND) + " -S " + ZANDREL_SOURCE_DIR +
                                  "/examples/firmware -B " + build + " -DZANDREL_BOARD=" + board +
                                  " -DZANDREL_RUN=" + ZANDREL_RUN_PATH +
                                  " -DZANDREL_CMAKE_DIR=" + ZANDREL_SOURCE_DIR + "/cmake >" +
                                  dir.Path("log") + " 2>&1";
    ASSERT_EQ(std::system(configure.c_str()), 0) << dir.Read("log");
    ASSERT_EQ(std::system((std::string(ZANDREL_CMAKE_COMMAND) + " --build " + build + " >" +
                           dir.Path("log") + " 2>&1")
                              .c_str()),
              0)
        << dir.Read("log");
    const int status = std::system((std::string(ZANDREL_CTEST_COMMAND) + " --test-dir " + build +
                                    " --output-on-failure >" + dir.Path("log") + " 2>&1")
                                       .c_str());
    EXPECT_EQ(status, 0) << dir.Read("log");
    // ctest also returns 0 when it finds no tests, so the number is checked too.
    EXPECT_NE(
        dir.Read("log").find("100% tests passed, 0 tests failed out of " + std::to_string(tests)),
        std::string::npos)
        << dir.Read("log");
}

INSTANTIATE_TEST_SUITE_P(Boards, RunnerFirmware,
                         testing::Values(std::pair{"simulator", 3}, std::pair{"virtual", 3}));

} // namespace

} // namespace zandrel
