#include "logic/console_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zandrel {

namespace {

/// Feeds the chunks one after the other and returns all the text.
std::string FeedAll(const std::vector<std::string>& chunks) {
    CConsoleText console;
    std::string text;
    for (const std::string& chunk : chunks) {
        text += console.Feed(chunk);
    }
    return text;
}

} // namespace

TEST(ConsoleText, LineEndsAndControlCharacters) {
    struct Case {
        std::vector<std::string> chunks;
        std::string text;
    };
    const Case cases[] = {
        {{"a\nb\n"}, "a\nb\n"},
        {{"a\r\nb\r\n"}, "a\nb\n"},
        {{"a\rb"}, "a\nb"},
        {{"a\r", "\nb"}, "a\nb"}, // a CR LF split between two chunks
        {{"a\n\rb"}, "a\n\nb"},   // LF CR is two line ends
        {{"a\r\r\nb"}, "a\n\nb"},
        {{"x\ty"}, "x\ty"},
        {{"ab\b\bc"}, "ab\b\bc"},
        {{std::string("\x1B[2J\x07\x7F\x00z", 8)}, "<1B>[2J<07><7F><00>z"},
        // Code page 1252 bytes go through as they are.
        {{"Gr\xFC\xDF"
          "e \x80"},
         "Gr\xFC\xDF"
         "e \x80"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FeedAll(c.chunks), c.text) << c.text;
    }
}

TEST(ConsoleText, AnEndlessLineGoesOnInANewOne) {
    CConsoleText console;
    const std::size_t max = CConsoleText::kMaxLineLength;
    std::string text = console.Feed(std::string(max, 'a'));
    EXPECT_EQ(text, std::string(max, 'a'));
    // The next character, and a code that would not fit whole, start new lines.
    text = console.Feed("b" + std::string(max - 2, 'c') + "\x01");
    EXPECT_EQ(text, "\nb" + std::string(max - 2, 'c') + "\n<01>");
    // A backspace takes a column back, a line end starts counting anew.
    CConsoleText other;
    EXPECT_EQ(other.Feed(std::string(max, 'a') + "\bz"), std::string(max, 'a') + "\bz");
    EXPECT_EQ(other.Feed("\n" + std::string(max, 'd')), "\n" + std::string(max, 'd'));
}

TEST(ConsoleText, ClearForgetsAHalfLineEnd) {
    CConsoleText console;
    EXPECT_EQ(console.Feed("a\r"), "a\n");
    console.Clear();
    EXPECT_EQ(console.Feed("\nb"), "\nb");
}

} // namespace zandrel
