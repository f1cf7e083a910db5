// zandrel-run's reports: the exit code of a set of cases, the German lines, and JUnit XML
// and TAP that the published schema and a TAP parser accept.
#include "run/run_report.h"

#include "temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace zandrel {

namespace {

CaseResult Result(std::string name, RunExit verdict, std::string message) {
    CaseResult r;
    r.m_name = std::move(name);
    r.m_verdict = verdict;
    r.m_message = std::move(message);
    return r;
}

// The tests address these cases by position: passed, failed, timeout, error. The names carry
// characters that need care in the reports, such as markup and quotes for XML and a # for TAP.
std::vector<CaseResult> Mixed() {
    CaseResult passed = Result("crc", RunExit::kPassed, "");
    passed.m_end = "zandrel_exit(0)";
    passed.m_prints = {"result = 10673"};
    passed.m_checks = {"result == 0x29B1: erfüllt"};
    passed.m_output = "Zeile 1\n";
    passed.m_cycles = 1234;
    passed.m_seconds = 0.25;
    CaseResult failed = Result("grenze <&> \"x\"", RunExit::kFailed,
                               "Erwartung nicht erfüllt: a == 1");
    failed.m_checks = {"a == 1: nicht erfüllt (Wert 0)"};
    // A program may send any byte: control characters and broken UTF-8.
    failed.m_output = std::string("A\x01\x1b[0m\xc3\x28 \xc3\xa4\n", 13);
    return {passed, failed,
            Result("ewig # lang", RunExit::kTimeout,
                   "Zeitüberschreitung nach 1000 ms, Programm bei 8003h"),
            Result("kaputt", RunExit::kError, "Datei kann nicht geöffnet werden: x.ihx")};
}

// An empty set counts as passed. Otherwise the worst case decides, whatever its position: the
// timeout outranks the error and the failure, and once it is set to passed the error comes out on
// top.
TEST(RunReport, TheHighestCodeOfTheCasesIsTheExitCode) {
    EXPECT_EQ(OverallExit({}), RunExit::kPassed);
    std::vector<CaseResult> results = Mixed();
    EXPECT_EQ(OverallExit(results), RunExit::kTimeout);
    results[2].m_verdict = RunExit::kPassed;
    EXPECT_EQ(OverallExit(results), RunExit::kError);
    results.push_back(Result("weg", RunExit::kNoAnswer, "Controller antwortet nicht!"));
    EXPECT_EQ(OverallExit(results), RunExit::kNoAnswer);
}

TEST(RunReport, OneGermanLinePerCase) {
    // Only the first case has cycles set, and only its line shows them; the time is always
    // printed, with a decimal comma and three places.
    const std::vector<CaseResult> results = Mixed();
    EXPECT_EQ(CaseLine(results[0]), "OK  crc: zandrel_exit(0) (1234 Zyklen, 0,250 s)");
    EXPECT_EQ(CaseLine(results[1]),
              "FEHLER  grenze <&> \"x\": Erwartung nicht erfüllt: a == 1 (0,000 s)");
    EXPECT_EQ(CaseLine(results[2]),
              "ZEIT  ewig # lang: Zeitüberschreitung nach 1000 ms, Programm bei 8003h (0,000 s)");
    EXPECT_EQ(CaseLine(results[3]),
              "FEHLER (Lauf)  kaputt: Datei kann nicht geöffnet werden: x.ihx (0,000 s)");
}

TEST(RunReport, JUnitXmlMatchesThePublishedSchema) {
    TempDir dir;
    const std::string xml = JUnitXml(Mixed(), "suite & co", "2027-01-03T02:10:00", "host");
    dir.Write("report.xml", xml);
    // xmllint exits with 0 only if the file is well-formed and matches the schema. The paths are
    // quoted because the command runs through a shell, and its messages go to a file so that a
    // failure can show them.
    const std::string command = "xmllint --noout --schema '" + std::string(ZANDREL_JUNIT_XSD) +
                                "' '" + dir.Path("report.xml") + "' 2>'" + dir.Path("err") + "'";
    EXPECT_EQ(std::system(command.c_str()), 0) << dir.Read("err") << xml;
    // An unmet expectation counts as a failure, while the timeout and the file that could not be
    // opened count as the two errors.
    EXPECT_NE(xml.find("tests=\"4\" failures=\"1\" errors=\"2\""), std::string::npos);
    EXPECT_NE(xml.find("<failure message=\"Erwartung nicht erfüllt: a == 1\" type=\"Erwartung\">"),
              std::string::npos);
    EXPECT_NE(xml.find("type=\"Zeitüberschreitung\""), std::string::npos);
    EXPECT_NE(xml.find("grenze &lt;&amp;&gt; &quot;x&quot;"), std::string::npos);
    // Control characters go, well-formed UTF-8 stays.
    EXPECT_NE(xml.find("A??[0m?( ä"), std::string::npos);
}

TEST(RunReport, TapIsReadByATapParser) {
    TempDir dir;
    const std::string tap = TapText(Mixed());
    // The 32 characters end with the first letter of the second case's "not ok" line.
    EXPECT_EQ(tap.substr(0, 32), "TAP version 13\n1..4\nok 1 - crc\nn");
    // A # would start a directive in a TAP line, so the name's # is replaced with an underscore.
    EXPECT_NE(tap.find("not ok 3 - ewig _ lang\n"), std::string::npos);
    dir.Write("report.tap", tap);
    // prove parses the stream as a test's output: one passed, three failed, nothing malformed.
    const std::string command =
        "prove -e cat '" + dir.Path("report.tap") + "' >'" + dir.Path("out") + "' 2>&1";
    // The exit code alone is not enough, since prove also fails on a malformed stream; the output
    // is searched to tell three failed cases from parse errors.
    EXPECT_NE(std::system(command.c_str()), 0);
    const std::string out = dir.Read("out");
    EXPECT_NE(out.find("Failed 3/4 subtests"), std::string::npos) << out;
    EXPECT_EQ(out.find("Parse errors"), std::string::npos) << out;
    // With just the passed case, prove must exit with 0, which shows that the earlier nonzero code
    // came from the failed cases.
    dir.Write("ok.tap", TapText({Mixed()[0]}));
    EXPECT_EQ(std::system(("prove -e cat '" + dir.Path("ok.tap") + "' >/dev/null 2>&1").c_str()),
              0);
}

} // namespace

} // namespace zandrel
