/*
 * Checks the parser that turns lines of time, input and value into a list of timed events, or into
 * one German error message with its line number and no events. Inputs on a fixed pin come out as
 * port and bit at once; those whose pin depends on the controller keep a symbolic name until
 * StimulusPinOf resolves it. A controller type may be passed to the parser, which then also
 * refuses inputs that type does not have. Most tests run tables of short texts, so a new rule
 * usually needs just another row.
 */
#include "emu/stimulus_file.h"

#include <gtest/gtest.h>

#include <string>

namespace zandrel {

namespace {

TEST(StimulusFile, ReadsEveryKindOfInput) {
    const auto r = ParseStimulusFile("# a comment\n"
                                     "\n"
                                     "100 P1 0A5h        ; the whole port\n"
                                     "+50 p3.2 0\n"
                                     "150 INT1 1\n"
                                     "+0 T2EX 0\n"
                                     "0x200 AN3 2,5V\n"
                                     "1000 an7 200\n"
                                     "1000 RXD@9600 41h \"b\\n\\\"\\x00\" 11b\n"
                                     "+1 rxd \" ; # \"\r\n");
    ASSERT_TRUE(r.Ok()) << r.error;
    ASSERT_EQ(r.events.size(), 8u);
    const auto& e = r.events;
    EXPECT_EQ(e[0].kind, StimulusKind::kPort);
    EXPECT_EQ(e[0].cycle, 100u);
    EXPECT_EQ(e[0].port, 1);
    EXPECT_EQ(e[0].value, 0xA5);
    EXPECT_EQ(e[0].line, 3);
    EXPECT_EQ(e[1].kind, StimulusKind::kPin);
    // A time with a plus sign is relative to the previous event: 100 + 50 = 150. The +0 further
    // down therefore stays at 150.
    EXPECT_EQ(e[1].cycle, 150u);
    EXPECT_EQ(e[1].port, 3);
    EXPECT_EQ(e[1].bit, 2);
    EXPECT_EQ(e[1].value, 0);
    // INT1 is only another name for P3.3 and is resolved while parsing.
    EXPECT_EQ(e[2].port, 3);
    EXPECT_EQ(e[2].bit, 3);
    EXPECT_EQ(e[2].value, 1);
    // T2EX keeps its name here, because it is P1.1 on the 8052 but P1.5 on the 80535.
    EXPECT_EQ(e[3].pin, StimulusPin::kT2ex);
    EXPECT_EQ(e[3].cycle, 150u);
    EXPECT_EQ(e[4].kind, StimulusKind::kAnalog);
    EXPECT_EQ(e[4].cycle, 0x200u);
    EXPECT_EQ(e[4].channel, 3);
    // The voltage was written with a decimal comma, which is accepted like the point.
    EXPECT_EQ(e[4].value, 128); // 2.5 V of 5 V
    EXPECT_EQ(e[5].channel, 7);
    EXPECT_EQ(e[5].value, 200);
    EXPECT_EQ(e[6].kind, StimulusKind::kReceive);
    EXPECT_EQ(e[6].baud, 9600.0);
    // Numbers and strings on one line join into one byte sequence: 41h is 'A' and 11b is 3. The
    // explicit length 6 is needed because the text contains a zero byte, at which the constructor
    // would otherwise stop.
    EXPECT_EQ(e[6].bytes, std::string("Ab\n\"\0\x03", 6));
    EXPECT_EQ(e[7].baud, 0.0); // the rate the program set
    // Inside quotes, ';' and '#' are data and start no comment. The CR before the line feed must
    // not end up in the bytes.
    EXPECT_EQ(e[7].bytes, " ; # ");
    EXPECT_EQ(e[7].cycle, 1001u);
}

TEST(StimulusFile, ChipDependentPinsResolvePerController) {
    // Without a controller type the parser accepts names that only some types have, so one parse
    // serves both chips below.
    const auto r = ParseStimulusFile("0 T2 1\n0 T2EX 1\n0 INT3 1\n0 INT2 1\n");
    ASSERT_TRUE(r.Ok()) << r.error;
    struct Case {
        std::size_t event;
        ChipType chip;
        int port, bit;
    } cases[] = {
        {0, ChipType::k8052, 1, 0},  {0, ChipType::k80535, 1, 7}, {1, ChipType::k8052, 1, 1},
        {1, ChipType::k80535, 1, 5}, {2, ChipType::k80535, 1, 0}, {3, ChipType::k80535, 1, 4},
    };
    for (const Case& c : cases) {
        // -1 is no valid port or bit, so a call that leaves the outputs untouched fails the
        // comparison.
        int port = -1;
        int bit = -1;
        StimulusPinOf(r.events[c.event], c.chip, port, bit);
        EXPECT_EQ(port, c.port) << c.event;
        EXPECT_EQ(bit, c.bit) << c.event;
    }
}

TEST(StimulusFile, ErrorsNameTheLineAndTheCause) {
    // The limit 2^60 is 1152921504606846976: that time itself is accepted, one more is refused,
    // and so is a +1 that would step past it. A quoted word is never taken as an input name, even
    // if it spells one. In the last row the three bytes C3h, A4h and 01h each appear as '?' in the
    // message.
    struct Case {
        const char* text;
        int line;
        const char* error;
    } cases[] = {
        {"10 P1 0\n5 P1 1\n", 2, "Zeile 2: Zeitpunkt 5 liegt vor dem der vorigen Zeile (10)"},
        {"x P1 0", 1, "Zeile 1: Zeitpunkt „x“ ungültig (Maschinenzyklen bis 2^60)"},
        {"+ P1 0", 1, "Zeile 1: Zeitpunkt „+“ ungültig (Maschinenzyklen bis 2^60)"},
        {"1152921504606846977 P1 0", 1,
         "Zeile 1: Zeitpunkt „1152921504606846977“ ungültig (Maschinenzyklen bis 2^60)"},
        {"1152921504606846976 P1 0\n+1 P1 1\n", 2,
         "Zeile 2: Zeitpunkt „+1“ ungültig (Maschinenzyklen bis 2^60)"},
        {"\n\n7", 3, "Zeile 3: Eingang fehlt"},
        {"1 P7 0", 1, "Zeile 1: unbekannter Eingang „P7“"},
        {"1 P1.8 0", 1, "Zeile 1: unbekannter Eingang „P1.8“"},
        {"1 AN8 0", 1, "Zeile 1: unbekannter Eingang „AN8“"},
        {"1 \"P1\" 0", 1, "Zeile 1: unbekannter Eingang „P1“"},
        {"1 P1", 1, "Zeile 1: Wert fehlt"},
        {"1 P1.0 2", 1, "Zeile 1: Wert „2“ ungültig (0 oder 1)"},
        {"1 INT0 H", 1, "Zeile 1: Wert „H“ ungültig (0 oder 1)"},
        {"1 P2 256", 1, "Zeile 1: Wert „256“ ungültig (0 bis 255)"},
        {"1 P2 FFh", 1, "Zeile 1: Wert „FFh“ ungültig (0 bis 255)"},
        {"1 P2 1 2", 1, "Zeile 1: überzähliges Wort „2“"},
        {"1 AN0 5.1V", 1, "Zeile 1: Wert „5.1V“ ungültig (0 bis 255 oder 0 bis 5 V)"},
        {"1 AN0 1.2.3V", 1, "Zeile 1: Wert „1.2.3V“ ungültig (0 bis 255 oder 0 bis 5 V)"},
        {"1 RXD", 1, "Zeile 1: RXD ohne Daten"},
        {"1 RXD \"\"", 1, "Zeile 1: RXD ohne Daten"},
        {"1 RXD 300", 1, "Zeile 1: Byte „300“ ungültig (0 bis 255 oder \"Text\")"},
        {"1 RXD@0 1", 1, "Zeile 1: Baudrate „0“ ungültig (1 bis 10000000)"},
        {"1 RXD@fast 1", 1, "Zeile 1: Baudrate „fast“ ungültig (1 bis 10000000)"},
        {"1 RXD \"abc", 1, "Zeile 1: Zeichenkette ohne schließendes \""},
        {"1 RXD \"a\\q\"", 1, "Zeile 1: unbekannte Angabe „\\q“ in der Zeichenkette"},
        {"1 RXD \"\\x4\"", 1,
         "Zeile 1: ungültige Angabe \\x in der Zeichenkette (zwei Hexziffern)"},
        {"1 P\xC3\xA4\x01 0", 1, "Zeile 1: unbekannter Eingang „P???“"},
    };
    for (const Case& c : cases) {
        const auto r = ParseStimulusFile(c.text);
        EXPECT_EQ(r.errorLine, c.line) << c.text;
        EXPECT_EQ(r.error, c.error) << c.text;
        EXPECT_TRUE(r.events.empty()) << c.text;
    }
}

TEST(StimulusFile, InputsTheControllerLacksAreRefusedWithTheirLine) {
    struct Case {
        const char* line;
        ChipType chip;
        const char* error; // nullptr: accepted
    } cases[] = {
        {"5 P4 0", ChipType::k8052, "Zeile 2: P4 gibt es beim 8032/8052 nicht"},
        {"5 P6.1 0", ChipType::k8051, "Zeile 2: P6.1 gibt es beim 8031/8051 nicht"},
        {"5 P6 0", ChipType::k80535, nullptr},
        {"5 AN0 1", ChipType::k8052, "Zeile 2: AN0 gibt es beim 8032/8052 nicht"},
        {"5 AN0 1", ChipType::k80535, nullptr},
        {"5 T2 1", ChipType::k8051, "Zeile 2: T2 gibt es beim 8031/8051 nicht"},
        {"5 T2EX 1", ChipType::k8051, "Zeile 2: T2EX gibt es beim 8031/8051 nicht"},
        {"5 T2 1", ChipType::k8052, nullptr},
        {"5 INT4 1", ChipType::k8052, "Zeile 2: INT4 gibt es beim 8032/8052 nicht"},
        {"5 INT4 1", ChipType::k80535, nullptr},
        {"5 RXD 1", ChipType::k8051, nullptr},
    };
    for (const Case& c : cases) {
        const auto r = ParseStimulusFile(std::string("0 P1 0\n") + c.line + "\n", c.chip);
        if (c.error == nullptr) {
            EXPECT_TRUE(r.Ok()) << c.line << ": " << r.error;
            // The leading P1 event and the tested one.
            EXPECT_EQ(r.events.size(), 2u) << c.line;
        } else {
            EXPECT_EQ(r.error, c.error) << c.line;
            EXPECT_TRUE(r.events.empty()) << c.line;
        }
    }
}

TEST(StimulusFile, NumbersInTheFormsOf8051Sources) {
    // Hexadecimal is written with a trailing h or a leading 0x, binary with a trailing b: 0C8h =
    // 12 * 16 + 8 = 200 and 11001000b = 128 + 64 + 8 = 200. C8h is refused because a number must
    // begin with a digit, 12b because 2 is no binary digit, and 100h because 256 exceeds a port's
    // 255.
    struct Case {
        const char* value;
        int expected; // -1: refused
    } cases[] = {
        {"200", 200}, {"0C8h", 200}, {"0C8H", 200}, {"0xc8", 200}, {"11001000b", 200},
        {"0", 0},     {"C8h", -1},   {"0x", -1},    {"12b", -1},   {"-1", -1},
        {"1e2", -1},  {"0FFh", 255}, {"100h", -1},
    };
    for (const Case& c : cases) {
        const auto r = ParseStimulusFile(std::string("0 P0 ") + c.value);
        if (c.expected < 0) {
            EXPECT_FALSE(r.Ok()) << c.value;
        } else {
            ASSERT_TRUE(r.Ok()) << c.value << ": " << r.error;
            EXPECT_EQ(r.events[0].value, c.expected) << c.value;
        }
    }
}

} // namespace

} // namespace zandrel
