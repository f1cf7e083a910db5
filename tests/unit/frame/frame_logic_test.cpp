// The Qt-free rules behind the main window and its dialogs: the program directory, the
// framework's integer field, the extension check and the value dialog's resolution.
#include "files/program_dir.h"
#include "logic/ddx_number.h"
#include "logic/extension_check.h"
#include "logic/info_option.h"
#include "logic/value_logic.h"

#include <gtest/gtest.h>

#include <climits>
#include <unistd.h>
#include <vector>

namespace zandrel {

TEST(ProgramDir, KeepsTheTrailingSlash) {
    EXPECT_EQ(ProgramDirOf("/opt/zandrel/bin/zandrel"), "/opt/zandrel/bin/");
    EXPECT_EQ(ProgramDirOf("/zandrel"), "/");
    // At least one character goes, even when the path ends in a slash.
    EXPECT_EQ(ProgramDirOf("/opt/zandrel/"), "/opt/");
    EXPECT_EQ(ProgramDirOf("zandrel"), "");
    EXPECT_EQ(ProgramDirOf(""), "");
}

TEST(ProgramDir, OfThisProcess) {
    char path[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    ASSERT_GT(n, 0);
    path[n] = '\0';
    const std::string dir = ProgramDir();
    ASSERT_FALSE(dir.empty());
    EXPECT_EQ(dir.back(), '/');
    EXPECT_EQ(std::string(path).rfind(dir, 0), 0U);
    EXPECT_EQ(std::string(path).find('/', dir.size()), std::string::npos);
}

TEST(InfoOption, FirstOfHelpAndVersionBeforeTheEndOfOptions) {
    struct Case {
        std::vector<const char*> m_args; // after the program name
        InfoOption m_expected;
    };
    const Case cases[] = {
        {{}, InfoOption::kNone},
        {{"--help"}, InfoOption::kHelp},
        {{"-h"}, InfoOption::kHelp},
        {{"--version"}, InfoOption::kVersion},
        {{"-platform", "offscreen", "--version", "--help"}, InfoOption::kVersion},
        {{"--", "--help"}, InfoOption::kNone},
        {{"--helpme", "-hv", "-version"}, InfoOption::kNone},
    };
    for (const Case& c : cases) {
        std::vector<const char*> argv{"zandrel"};
        argv.insert(argv.end(), c.m_args.begin(), c.m_args.end());
        EXPECT_EQ(FindInfoOption(static_cast<int>(argv.size()), argv.data()), c.m_expected)
            << (c.m_args.empty() ? "(none)" : c.m_args.front());
    }
}

TEST(DdxInt, FrameworkRule) {
    struct Case {
        const char* m_text;
        bool m_ok;
        int m_value;
    };
    const Case cases[] = {
        {"0", true, 0},           {"65", true, 65},
        {" \t65 \t", true, 65},   {"+7", true, 7},
        {"-1", true, -1},         {"32767", true, 32767},
        {"-32768", true, -32768}, {"000012", true, 12},
        {"00", true, 0},          {"32768", false, 0},
        {"-32769", false, 0},     {"70000", false, 0},
        {"", false, 0},           {" ", false, 0},
        {"-", false, 0},          {"+", false, 0},
        {"-0", false, 0},         {"+0", false, 0},
        {"12a", false, 0},        {"1 2", false, 0},
        {"0x10", false, 0},       {"99999999999999999999", false, 0},
        {"--1", false, 0},
    };
    for (const Case& c : cases) {
        std::int16_t value = 4711;
        EXPECT_EQ(ParseDdxInt16(c.m_text, value), c.m_ok) << '"' << c.m_text << '"';
        EXPECT_EQ(value, c.m_ok ? c.m_value : 4711) << '"' << c.m_text << '"';
    }
}

TEST(ExtensionCheck, UpperCaseAndCharacterSet) {
    struct Case {
        const char* m_text;
        bool m_ok;
        const char* m_upper;
    };
    const Case cases[] = {
        {"obj", true, "OBJ"},
        {"", true, ""},
        {"\xE4"
         "1",
         true,
         "\xC4"
         "1"},
        {"\xF6\xFC\xDF", true, "\xD6\xDC\xDF"},
        {"!#$", true, "!#$"},
        {"~_^", true, "~_^"},
        {"abcd", false, nullptr},
        {"a.b", false, nullptr},
        {"a b", false, nullptr},
        {"@", false, nullptr},
        {"'", false, nullptr},
        {"`", false, nullptr},
        {"\xE9", false, nullptr},
        {"*", false, nullptr},
        {"a\xF1", false, nullptr},
    };
    for (const Case& c : cases) {
        std::string upper;
        EXPECT_EQ(CheckExtension(c.m_text, upper), c.m_ok) << c.m_text;
        if (c.m_ok) {
            EXPECT_EQ(upper, c.m_upper);
        }
    }
}

TEST(ValueLogic, FieldsOfAByte) {
    const ValueFields fields = ValueFieldsOf(0x41);
    EXPECT_EQ(fields.m_decimal, 65);
    EXPECT_EQ(fields.m_hex, "41");
    EXPECT_EQ(fields.m_binary, "01000001");
    EXPECT_EQ(fields.m_character, "A");
    EXPECT_EQ(ValueFieldsOf(0).m_character, std::string(1, '\0'));
}

TEST(ValueLogic, LaterFieldsWinAndProblemsGiveTheStart) {
    ValueProblem problem = ValueProblem::kNone;
    ValueFields fields = ValueFieldsOf(0x41);
    fields.m_hex = "42";
    fields.m_binary = "01000100";
    fields.m_decimal = 69;
    fields.m_character = "F";
    EXPECT_EQ(ResolveValue(fields, problem), 'F');
    fields.m_character = "A";
    EXPECT_EQ(ResolveValue(fields, problem), 69);
    fields.m_decimal = 65;
    EXPECT_EQ(ResolveValue(fields, problem), 0x44);
    fields.m_binary = "01000001";
    EXPECT_EQ(ResolveValue(fields, problem), 0x42);
    EXPECT_EQ(problem, ValueProblem::kNone);

    fields.m_hex = "100";
    EXPECT_EQ(ResolveValue(fields, problem), 0x41);
    EXPECT_EQ(problem, ValueProblem::kInvalidValue);
    fields.m_hex = "41";
    fields.m_decimal = 256;
    EXPECT_EQ(ResolveValue(fields, problem), 0x41);
    EXPECT_EQ(problem, ValueProblem::kInvalidValue);
    fields.m_decimal = 65;
    fields.m_character = "AB";
    EXPECT_EQ(ResolveValue(fields, problem), 0x41);
    EXPECT_EQ(problem, ValueProblem::kMoreThanOneCharacter);
}

} // namespace zandrel
