// zandrel-run's command line and suite files: what each accepts, and the German message
// with the line for what it does not.
#include "run/run_options.h"
#include "run/suite_file.h"

#include "temp_dir.h"

#include <gtest/gtest.h>

#include <vector>

namespace zandrel {

namespace {

// Checks that command-line arguments and suite text turn into run settings, and that refused input
// comes back as one exact German message. The parsers report through their return value: an empty
// string means success, and the settings land in an object the caller passes in. The command-line
// tests go through a helper that hands over the bare arguments, with no executable name in front.
// The suite tests give text straight to the parser, or write it to a temporary directory where
// opening the file and its location matter. Table rows start from a fresh result object, so no
// setting carries over from one row to the next.
std::string Parse(std::vector<const char*> args, RunOptions& options) {
    // For an empty list data() may be null, so the count of 0 is what tells the parser there is
    // nothing to read.
    return ParseRunOptions(static_cast<int>(args.size()), args.data(), options);
}

TEST(RunOptions, EveryOptionReachesTheCase) {
    RunOptions o;
    // Covers both spellings of a value, joined as in --controller=8052 and as a separate argument.
    // The assertion ends the test on a message, because the fields below mean nothing after a
    // failed parse.
    ASSERT_EQ(Parse({"p.ihx",     "--board",   "virtual",      "--controller=8052",
                     "--baud",    "9600",      "--until",      "_done",
                     "--until",   "main.c:42", "--expect",     "a == 1",
                     "--print",   "buf[3]",    "--max-cycles", "5000",
                     "--timeout", "2.5",       "--junit",      "j.xml",
                     "--tap",     "t.tap",     "--jobs",       "3",
                     "-q"},
                    o),
              "");
    EXPECT_EQ(o.m_case.m_program, "p.ihx");
    EXPECT_EQ(o.m_case.m_board, BoardKind::kVirtual);
    EXPECT_EQ(o.m_case.m_chip, ChipType::k8052);
    EXPECT_EQ(o.m_case.m_baud, 9600);
    // A repeated --until adds to the list in the order given; the second value does not replace
    // the first.
    EXPECT_EQ(o.m_case.m_until, (std::vector<std::string>{"_done", "main.c:42"}));
    EXPECT_EQ(o.m_case.m_expects, std::vector<std::string>{"a == 1"});
    EXPECT_EQ(o.m_case.m_prints, std::vector<std::string>{"buf[3]"});
    EXPECT_EQ(o.m_case.m_maxCycles, 5000u);
    EXPECT_DOUBLE_EQ(o.m_case.m_timeoutSeconds, 2.5);
    EXPECT_EQ(o.m_junit, "j.xml");
    EXPECT_EQ(o.m_tap, "t.tap");
    EXPECT_EQ(o.m_jobs, 3);
    EXPECT_TRUE(o.m_quiet);
}

TEST(RunOptions, BoardsAndControllers) {
    // The two words select built-in boards and leave the port empty. The Windows and the Linux
    // port name are both expected to be kept letter for letter, whichever platform runs the test.
    const struct {
        const char* board;
        BoardKind kind;
        const char* port;
    } boards[] = {{"simulator", BoardKind::kSimulator, ""},
                  {"virtual", BoardKind::kVirtual, ""},
                  {"COM2", BoardKind::kPort, "COM2"},
                  {"/dev/ttyUSB0", BoardKind::kPort, "/dev/ttyUSB0"}};
    for (const auto& b : boards) {
        RunOptions o;
        ASSERT_EQ(Parse({"p.ihx", "--board", b.board}, o), "") << b.board;
        EXPECT_EQ(o.m_case.m_board, b.kind) << b.board;
        EXPECT_EQ(o.m_case.m_port, b.port) << b.board;
    }
    // The ROM-less 8031 and 8032 share the chip type of their siblings, so five accepted names
    // give three types.
    const std::pair<const char*, ChipType> chips[] = {{"8031", ChipType::k8051},
                                                      {"8051", ChipType::k8051},
                                                      {"8032", ChipType::k8052},
                                                      {"8052", ChipType::k8052},
                                                      {"80535", ChipType::k80535}};
    for (const auto& [given, type] : chips) {
        RunOptions o;
        ASSERT_EQ(Parse({"p.ihx", "--controller", given}, o), "") << given;
        EXPECT_EQ(o.m_case.m_chip, type) << given;
    }
}

TEST(RunOptions, WrongInputIsSaidInGerman) {
    // Some rows pin down less obvious choices. "program" is a name in suite files but not an
    // option here. The "-5" after --max-cycles is taken as its value despite the dash, so the
    // message can quote it. "nan" has a row beside "0" because NaN compares false with everything,
    // and a plain test for "at most 0" would let it through.
    const struct {
        std::vector<const char*> args;
        const char* message;
    } cases[] = {
        {{}, "Kein Programm angegeben (zandrel-run PROGRAMM.ihx, oder --suite DATEI)"},
        {{"a.ihx", "b.ihx"}, "Nur ein Programm, nicht auch \"b.ihx\" (mehrere: --suite)"},
        {{"a.ihx", "--suite", "s.txt"}, "Ein Programm oder --suite, nicht beides"},
        {{"a.ihx", "--bogus"}, "Unbekannte Option \"--bogus\" (--help zeigt alle)"},
        {{"a.ihx", "-x"}, "Unbekannte Option \"-x\" (--help zeigt alle)"},
        {{"a.ihx", "--program", "b"}, "Unbekannte Option \"--program\" (--help zeigt alle)"},
        {{"a.ihx", "--expect"}, "--expect braucht einen Wert"},
        {{"a.ihx", "--controller", "8086"},
         "Unbekannter Controller \"8086\" (8031, 8051, 8032, 8052 oder 80535)"},
        {{"a.ihx", "--baud", "300"},
         "Baudrate \"300\" gibt es nicht (1200, 2400, 4800, 9600, 19200, 57600 oder 115200)"},
        {{"a.ihx", "--max-cycles", "-5"},
         "--max-cycles braucht eine ganze Zahl über 0, nicht \"-5\""},
        {{"a.ihx", "--timeout", "nan"},
         "--timeout braucht Sekunden über 0 (höchstens 86400), nicht \"nan\""},
        {{"a.ihx", "--timeout", "0"},
         "--timeout braucht Sekunden über 0 (höchstens 86400), nicht \"0\""},
        {{"a.ihx", "--jobs", "0"}, "--jobs braucht eine Zahl von 1 bis 256, nicht \"0\""},
    };
    for (const auto& c : cases) {
        RunOptions o;
        // The whole text is compared, so a change of wording, or of the list of allowed values
        // inside a message, has to be made here as well.
        EXPECT_EQ(Parse(c.args, o), c.message);
    }
}

TEST(RunOptions, HelpAndVersionNeedNoProgram) {
    RunOptions help;
    EXPECT_EQ(Parse({"--help"}, help), "");
    EXPECT_TRUE(help.m_help);
    RunOptions version;
    EXPECT_EQ(Parse({"--version"}, version), "");
    EXPECT_TRUE(version.m_version);
    const std::string text = RunHelpText();
    // The two spaces on each side make the digit stand alone as an entry; without them the 1 in a
    // word like 8051 would satisfy the search.
    for (const char* code : {"  0  ", "  1  ", "  2  ", "  3  ", "  4  "}) {
        EXPECT_NE(text.find(code), std::string::npos) << code;
    }
}

TEST(SuiteFile, DefaultsCasesAndPathsBesideTheSuite) {
    RunCase base;
    // The base differs from the suite's own lines, so the first case can show a value inherited
    // from the caller and the second one overridden by its own board line.
    base.m_board = BoardKind::kVirtual;
    std::vector<RunCase> cases;
    // Lines before the first [Name] are defaults for the cases that follow. A name has to end at
    // the first equals sign: cut at a later one, "expect = result == 0x29B1" would give a name
    // that does not exist.
    ASSERT_EQ(ParseSuiteText("# Kommentar\n"
                             "controller = 8052\n"
                             "timeout = 5\n"
                             "\n"
                             "[crc]\n"
                             "program = crc.ihx\n"
                             "expect = result == 0x29B1\n"
                             "expect = rounds == 3\n"
                             "; noch ein Kommentar\n"
                             "[hello]\n"
                             "program = /abs/hello.ihx\n"
                             "board = simulator\n"
                             "uart-in = in.txt\n",
                             "s.txt", "/suite", base, cases),
              "");
    ASSERT_EQ(cases.size(), 2u);
    EXPECT_EQ(cases[0].m_name, "crc");
    // A relative program is joined to the suite's directory, giving /suite/crc.ihx, while the
    // absolute path of the second case stays as written. The uart-in file follows the same rule.
    EXPECT_EQ(cases[0].m_program, "/suite/crc.ihx");
    EXPECT_EQ(cases[0].m_chip, ChipType::k8052);
    EXPECT_EQ(cases[0].m_board, BoardKind::kVirtual);
    EXPECT_DOUBLE_EQ(cases[0].m_timeoutSeconds, 5);
    // Two expect lines in one case add up instead of the later one winning.
    EXPECT_EQ(cases[0].m_expects.size(), 2u);
    EXPECT_EQ(cases[1].m_program, "/abs/hello.ihx");
    EXPECT_EQ(cases[1].m_board, BoardKind::kSimulator);
    EXPECT_EQ(cases[1].m_uartIn, "/suite/in.txt");
    // The expectations of [crc] must not leak into the next case; only the base and the lines
    // before the first header are shared.
    EXPECT_TRUE(cases[1].m_expects.empty());
}

TEST(SuiteFile, ErrorsNameTheLine) {
    const struct {
        const char* text;
        const char* message;
    } cases[] = {
        {"[a]\nprogram = a.ihx\nfoo = 1\n",
         "Suite-Datei s.txt, Zeile 3: Unbekannte Angabe \"foo\""},
        {"[a]\nprogram a.ihx\n",
         "Suite-Datei s.txt, Zeile 2: Erwartet wird \"Name = Wert\" oder [Fall]"},
        {"[a]\nprogram = a.ihx\n[a]\nprogram = b.ihx\n",
         "Suite-Datei s.txt, Zeile 3: Den Fall \"a\" gibt es schon"},
        {"x = 1\n", "Suite-Datei s.txt, Zeile 1: Unbekannte Angabe \"x\""},
        {"[a]\n\n[b]\nprogram = b.ihx\n",
         "Suite-Datei s.txt, Zeile 1: Dem Fall \"a\" fehlt program = ..."},
        {"[a\n", "Suite-Datei s.txt, Zeile 1: Ein Fall beginnt mit [Name]"},
        {"[a]\nprogram = a.ihx\nbaud = 12\n",
         "Suite-Datei s.txt, Zeile 3: Baudrate \"12\" gibt es nicht (1200, 2400, 4800, 9600, "
         "19200, 57600 oder 115200)"},
        {"[a]\nprogram = a.ihx\nname = b\n",
         "Suite-Datei s.txt, Zeile 3: Der Name eines Falls steht in seiner Kopfzeile [Name]"},
        {"# nur ein Kommentar\n", "Suite-Datei s.txt: Kein Fall darin ([Name] beginnt einen)"},
    };
    for (const auto& c : cases) {
        std::vector<RunCase> out;
        EXPECT_EQ(ParseSuiteText(c.text, "s.txt", "", RunCase{}, out), c.message);
    }
}

TEST(SuiteFile, FilesThatAreNoSuite) {
    TempDir dir;
    std::vector<RunCase> cases;
    // A missing file and a directory must give the same message. On Linux a file stream can open a
    // directory and fail only when reading, so a successful open alone does not prove there is a
    // file.
    EXPECT_EQ(ReadSuiteFile(dir.Path("fehlt.txt"), RunCase{}, cases),
              "Suite-Datei kann nicht geöffnet werden: " + dir.Path("fehlt.txt"));
    EXPECT_EQ(ReadSuiteFile(dir.Dir(), RunCase{}, cases),
              "Suite-Datei kann nicht geöffnet werden: " + dir.Dir());
    dir.Write("s.txt", "[a]\nprogram = a.ihx\n");
    // The list is the one passed to the two failed reads, so index 0 is this case only if they
    // left nothing behind in it.
    ASSERT_EQ(ReadSuiteFile(dir.Path("s.txt"), RunCase{}, cases), "");
    // The program is looked for beside the suite file, not in the directory the test happens to
    // run in.
    EXPECT_EQ(cases[0].m_program, dir.Path("a.ihx"));
}

} // namespace

} // namespace zandrel
