#include "debug/expression_evaluator.h"
#include "debug/variable_reader.h"
#include "emu_target.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>

namespace zandrel {

namespace {

std::string Hex(const char* format, unsigned value) {
    char buf[64];
    std::snprintf(buf, sizeof buf, format, value);
    return buf;
}

// The example stopped in its second pass, where the line that sets the alarm is next: every
// value follows from the source.
class StoppedExample : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(CCdbReader::ReadFile(example::Path("sensor_log.cdb"), info), 1);
        target.Load();
        target.RunTo(example::AddressOf(info, "alarm = last.value > limit;"), 2);
    }
    std::map<std::string, VariableNode> ByName(const std::vector<VariableNode>& nodes) {
        std::map<std::string, VariableNode> out;
        for (const VariableNode& n : nodes) {
            out[n.name] = n;
        }
        return out;
    }
    std::string Eval(std::string_view text, bool hex = false) {
        DebugValue v;
        std::string error;
        if (!evaluator.Evaluate(text, v, error)) {
            return "error: " + error;
        }
        return reader.ValueText(v, hex);
    }
    std::uint16_t AddressOf(const char* name) { return info.FindVariable(name, 0)->address; }

    CDebugInfo info;
    EmuTarget target;
    CValueAccess access{info, target};
    CVariableReader reader{access};
    CExpressionEvaluator evaluator{access};
};

TEST_F(StoppedExample, EveryLocalAndGlobalShowsItsValue) {
    auto globals = ByName(reader.Globals(false));
    auto locals = ByName(reader.Locals(target.Pc(), false));
    const std::map<std::string, std::string> expected = {
        {"passes", "1"},
        {"limit", "40 '('"},
        {"offset", "-3"},
        {"mode", "2"},
        {"alarm", "0"}, // placed by the listing: the debug file has no address for bit 0
        {"total", "5"},
        {"average", "2.5"},
        {"window", "{1, 4, 7, 10, 13, 16}"},
        {"flags", "{0, 91 '['}"},
        {"last", "{channel=1, value=5, stamp=11}"},
        {"log", "[4]"},
        {"gains", "{1, 2, 4, 8}"},
        {"win_ptr", Hex("__idata 0x%02X -> 7", AddressOf("window") + 2)},
        {"any_ptr", Hex("__idata 0x%02X -> 16", AddressOf("window") + 5)},
        {"flag_ptr", Hex("__data 0x%02X -> 91 '['", AddressOf("flags") + 1)},
        {"gain_ptr", Hex("__code 0x%04X -> 2", AddressOf("gains") + 1)},
        {"log_ptr", Hex("__xdata 0x%04X -> 1", AddressOf("log") + 7)},
    };
    for (const auto& [name, value] : expected) {
        ASSERT_EQ(globals.count(name), 1u) << name;
        EXPECT_EQ(globals[name].value, value) << name;
    }
    // The timer's count is whatever the interrupts made it: as the memory holds it.
    const std::uint16_t ticks = AddressOf("ticks");
    EXPECT_EQ(globals["ticks"].value,
              std::to_string(target.cpu->Iram(ticks) | target.cpu->Iram(ticks + 1) << 8));
    // i and depth are dead here: their registers hold what they hold.
    EXPECT_EQ(locals.size(), 2u);
    EXPECT_EQ(locals["i"].value, std::to_string(target.cpu->Iram(5)));
    EXPECT_EQ(locals["depth"].value,
              std::to_string(target.cpu->Iram(6) | target.cpu->Iram(7) << 8));
    EXPECT_EQ(locals["depth"].type, "unsigned int");

    auto log = ByName(reader.Children(globals["log"], false));
    EXPECT_EQ(log["[0]"].value, "{channel=0, value=0, stamp=10}");
    EXPECT_EQ(log["[1]"].value, "{channel=1, value=5, stamp=11}");
    EXPECT_EQ(log["[1]"].expression, "log[1]");
    auto member = ByName(reader.Children(log["[1]"], false));
    EXPECT_EQ(member["stamp"].expression, "(log[1]).stamp");
    EXPECT_EQ(member["stamp"].type, "long");
    auto target = ByName(reader.Children(globals["any_ptr"], false));
    EXPECT_EQ(target["*"].value, "16");
    EXPECT_TRUE(target["*"].editable);

    auto hex = ByName(reader.Globals(true));
    EXPECT_EQ(hex["offset"].value, "0xFD");
    EXPECT_EQ(hex["total"].value, "0x00000005");
    EXPECT_EQ(hex["average"].value, "0x40200000");
}

TEST_F(StoppedExample, LiveLocalsInTheInnerBlock) {
    target.RunTo(example::AddressOf(info, "cur.stamp = depth + passes;"));
    auto locals = ByName(reader.Locals(target.Pc(), false));
    ASSERT_EQ(locals.size(), 3u);
    EXPECT_EQ(locals["depth"].value, "10"); // register-allocated, bank 0
    EXPECT_EQ(locals["i"].value, std::to_string(target.cpu->Iram(5)));
    auto cur = ByName(reader.Children(locals["cur"], false));
    EXPECT_EQ(cur["channel"].value, "2");
    EXPECT_EQ(cur["value"].value, "17"); // window[1] = 1 * 3 + 2, times gain 4, less 3
    EXPECT_EQ(Eval("cur.value"), "17");
    DebugValue depth;
    std::string error;
    ASSERT_TRUE(evaluator.Evaluate("depth", depth, error));
    ASSERT_EQ(reader.SetValue(depth, "1000", error), 1) << error;
    target.RunTo(example::AddressOf(info, "last = cur;"));
    EXPECT_EQ(Eval("cur.stamp"), "1002");
}

TEST_F(StoppedExample, StackLocalsOfAReentrantFunctionAreFoundFromItsFramePointer) {
    ASSERT_TRUE(info.hasFramePointer);
    target.RunTo(example::AddressOf(info, "if (n == 0)"));
    auto locals = ByName(reader.Locals(target.Pc(), false));
    EXPECT_EQ(locals["n"].value, "4");
    EXPECT_EQ(locals["kept"].value, "{4, 8}");
    // One call deeper, the frame pointer has moved with the frame.
    target.RunTo(example::AddressOf(info, "if (n == 0)"));
    EXPECT_EQ(Eval("kept"), "{3, 6}");
    DebugValue kept;
    std::string error;
    ASSERT_TRUE(evaluator.Evaluate("kept[1]", kept, error));
    ASSERT_EQ(reader.SetValue(kept, "99", error), 1) << error;
    const std::uint8_t bp = target.cpu->Iram(info.framePointer);
    EXPECT_EQ(target.cpu->Iram(static_cast<std::uint8_t>(bp + 2)), 99);
}

// A local with neither a type nor an address from any file is listed with the reason as its
// value, not left out.
TEST(UntypedLocal, ThatNothingPlacesSaysSo) {
    CDebugInfo info;
    CCdbReader::ReadText("U:Lprog.f$lost$1_0$5({2}SI:U),F,0,0\n"
                         "S:Lprog.f$kept$1_0$6({2}SI:S),F,0,0\n",
                         info);
    ASSERT_EQ(info.symbols.size(), 2u);
    EmuTarget target;
    CValueAccess access(info, target);
    CVariableReader reader(access);
    const DebugValue lost = access.FromSymbol(info.symbols[0]);
    EXPECT_EQ(lost.type.Text(), "ohne Typ (2 Bytes)");
    EXPECT_EQ(reader.ValueText(lost, false),
              "<Ort unbekannt: weder Debug-Datei noch Listing geben ihn an>");
    // A typed one without its address keeps the plain reason.
    EXPECT_EQ(reader.ValueText(access.FromSymbol(info.symbols[1]), false), "<Adresse unbekannt>");
}

// The compiler wrote no type for scaled's channel, which lives in the overlay segment; the
// listing gives its place and size: it shows as an unsigned byte in hex, marked as untyped.
TEST_F(StoppedExample, AnUntypedParameterShowsItsBytesFromTheListing) {
    target.RunTo(example::AddressOf(info, "int v = raw * gains[channel & 3];"), 2);
    auto locals = ByName(reader.Locals(target.Pc(), false));
    ASSERT_EQ(locals.count("channel"), 1u);
    const VariableNode& channel = locals["channel"];
    EXPECT_EQ(channel.type, "ohne Typ (1 Byte)");
    EXPECT_EQ(channel.value, Eval("(unsigned char)channel", true));
    EXPECT_EQ(channel.value, Eval("(unsigned char)(passes & 3)", true))
        << "main passes cur.channel";
    EXPECT_NE(channel.value, Eval("passes & 3", false)) << "shown in hex";
    EXPECT_EQ(Eval("channel + 1 == (passes & 3) + 1"), "1");
    // Written back like any byte.
    std::string error;
    ASSERT_EQ(reader.SetValue(channel.object, "3", error), 1) << error;
    EXPECT_EQ(Eval("channel"), Eval("(unsigned char)3", true));
}

TEST(FramePointer, TheMapLineOfBpGivesItsAddress) {
    const struct {
        const char* text;
        bool found;
        int address;
    } cases[] = {
        {"     00000008  _bp                                _bp\n", true, 8},
        {"C:   00000008  s_OSEG\n     0000001A  _bp      _bp\r\n", true, 0x1A},
        {"     00000008  _bpx                               _bp\n", false, 0},
        {"     00000108  _bp                                _bp\n", false, 0},
        {"_bp 00000008\n", false, 0},
        {"", false, 0},
    };
    for (const auto& c : cases) {
        CDebugInfo info;
        EXPECT_EQ(CCdbReader::ReadFramePointer(c.text, info), c.found) << c.text;
        EXPECT_EQ(info.hasFramePointer, c.found) << c.text;
        EXPECT_EQ(info.framePointer, c.address) << c.text;
    }
}

TEST_F(StoppedExample, AStructureIsReadInOneGo) {
    const int before = target.reads;
    EXPECT_EQ(Eval("last"), "{channel=1, value=5, stamp=11}");
    EXPECT_EQ(target.reads - before, 3); // one read per member, none twice
    const int again = target.reads;
    DebugValue v;
    std::string error;
    ASSERT_TRUE(evaluator.Evaluate("last", v, error));
    std::vector<std::uint8_t> bytes;
    ASSERT_EQ(access.Read(v, bytes, error), 1);
    EXPECT_EQ(bytes.size(), 7u);
    EXPECT_EQ(target.reads - again, 1);
}

TEST_F(StoppedExample, ExpressionsReachWhatTheSourceNames) {
    struct Case {
        const char* text;
        std::string value;
    };
    const Case cases[] = {
        {"window[3]", "10"},
        {"window[ passes ]", "4"},
        {"*win_ptr", "7"},
        {"win_ptr[1]", "10"},
        {"gain_ptr[2]", "8"},
        {"last.stamp", "11"},
        {"log[1].value", "5"},
        {"log_ptr[7]", "0"},
        {"(*log_ptr)", "1"},
        {"i:0x%02X", ""},
        {"x:0x0007", "1"},
        {"0x1F", "31"},
        {"1Fh", "31"},
        {"0FFh", "255"},
        {"window[6]", "error: Index 6 außerhalb von 0..5"},
        {"nosuch", "error: Unbekannter Name: nosuch"},
        {"last.nope", "error: kein Feld nope in struct sample"},
        {"*passes", "error: *: kein Zeiger"},
        {"window[1", "error: ] fehlt"},
        {"", "error: Ausdruck fehlt"},
        {"passes passes", "error: Unerwartetes Zeichen 'p'"},
        {"q:12", "error: Unbekannter Speicher 'q:' (x:, i:, c:, s:)"},
        {"i:256", "error: Adresse außerhalb des Speichers"},
        {"s:0x10", "error: Adresse außerhalb des Speichers"},
    };
    for (const Case& c : cases) {
        if (std::string(c.text) == "i:0x%02X") {
            EXPECT_EQ(Eval(Hex(c.text, AddressOf("window"))), "1");
            continue;
        }
        EXPECT_EQ(Eval(c.text), c.value) << c.text;
    }
    EXPECT_EQ(Eval("c:0x8000"), std::to_string(target.cpu->Code(0x8000)));
    EXPECT_EQ(Eval("SP", true), Hex("0x%02X", target.cpu->Sp()));
    EXPECT_EQ(Eval("PC", true), Hex("0x%04X", target.cpu->Pc()));
    EXPECT_EQ(Eval("r6", true), Hex("0x%02X", target.cpu->Iram(6)));
    EXPECT_EQ(Eval("P1", true), Hex("0x%02X", target.cpu->Sfr(0x90)));
    EXPECT_EQ(Eval("EA"), "1");
    EXPECT_EQ(Eval("ET0"), "1");
    EXPECT_EQ(Eval(std::string(2000, '*')), "error: Ausdruck zu lang");
    EXPECT_EQ(Eval(std::string(100, '*') + "passes"), "error: Ausdruck zu tief geschachtelt");
}

TEST_F(StoppedExample, ArithmeticAndComparisonsAsInC) {
    // window holds {1, 3, 7, 10, 4, 9} at this stop, passes 4.
    const std::pair<const char*, const char*> cases[] = {
        {"window[3] + 1", "11"},
        {"window[3] * 2 - window[0]", "19"},
        {"1 + 2 * 3", "7"},
        {"(1 + 2) * 3", "9"},
        {"window[1 + 1]", "7"},
        {"10 / 3", "3"},
        {"10 % 3", "1"},
        {"-window[0]", "-1"},
        {"0 - 5 < 0", "1"},
        {"window[3] == 10", "1"},
        {"window[3] != 10", "0"},
        {"window[3] >= 10 && window[0] < 2", "1"},
        {"passes > 4 || !passes", "0"},
        {"1 << 4 | 3", "19"},
        {"0xF0 & 0x3C ^ 0x01", "49"},
        {"~0 == -1", "1"},
        {"0xE34F8703 == 0xE34F8703", "1"},
        {"0 - 5", "-5"},
        {"5 - 7 + 1", "-1"},
        {"1 / 0", "error: Division durch null"},
        {"1 << 40", "error: Verschiebung um 40 Bits geht nicht"},
        {"last + 1", "error: Rechnen geht nur mit Zahlen"},
        {"1 +", "error: Ausdruck fehlt"},
        {"win_ptr->x", "error: keine Struktur"},
    };
    for (const auto& [text, value] : cases) {
        EXPECT_EQ(Eval(text), value) << text;
    }
}

// Casts wrap as C converts, and an address points where the object lies.
TEST_F(StoppedExample, CastsAndAddresses) {
    const std::pair<const char*, const char*> cases[] = {
        {"(unsigned char)(window[3] * 30)", "44 ','"},
        {"(long)window[3] * 10000", "100000"},
        {"(int)40000", "-25536"},
        {"(unsigned int)-1", "65535"},
        {"(float)window[3] / 4", "2.5"},
        {"(char)(unsigned char)200 < 0", "1"},
        {"*&window[2]", "7"},
        {"(&window[1])[2]", "10"},
        {"*(unsigned char __xdata *)0x0007", "1"},
        {"(passes)", "1"},
        {"&P1", "error: &: Dieser Wert hat keine Adresse."},
        {"&5", "error: &: Dieser Wert hat keine Adresse."},
        {"(struct sample *)0x30", "__xdata 0x0030"},
        {"(unsigned char", "error: Unbekannter Name: unsigned"},
    };
    for (const auto& [text, value] : cases) {
        EXPECT_EQ(Eval(text), value) << text;
    }
    EXPECT_NE(Eval("&last").find("0x"), std::string::npos) << Eval("&last");
}

TEST_F(StoppedExample, AnEditedLimitChangesWhatTheProgramDecides) {
    DebugValue limit;
    std::string error;
    ASSERT_TRUE(evaluator.Evaluate("limit", limit, error));
    EXPECT_EQ(reader.SetValue(limit, "300", error), 0);
    EXPECT_EQ(error, "Der Wert liegt nicht zwischen 0 und 255.");
    ASSERT_EQ(reader.SetValue(limit, "2", error), 1) << error;
    target.RunTo(example::AddressOf(info, "P1 = passes;"));
    EXPECT_EQ(Eval("mode"), "5");
}

TEST_F(StoppedExample, ValuesOfEveryKindAreWrittenBack) {
    struct Case {
        const char* expression;
        const char* text;
        std::string shown;
    };
    const Case cases[] = {
        {"offset", "-100", "-100"},
        {"last.value", "-7", "-7"},
        {"last.stamp", "0x12345678", "305419896"},
        {"average", "-1.25", "-1.25"},
        {"TF1", "1", "1"},
        {"alarm", "1", "1"},
        {"window[4]", "'A'", "65 'A'"},
        {"log[2].channel", "7", "7"},
        {"depth", "513", "513"},
        {"any_ptr", "x:0x0007", "__xdata 0x0007 -> 1"},
        {"P1", "0x5A", "90 'Z'"},
    };
    for (const Case& c : cases) {
        DebugValue v;
        std::string error;
        ASSERT_TRUE(evaluator.Evaluate(c.expression, v, error)) << c.expression;
        ASSERT_EQ(reader.SetValue(v, c.text, error), 1) << c.expression << ": " << error;
        EXPECT_EQ(Eval(c.expression), c.shown) << c.expression;
    }
    const Case refused[] = {
        {"offset", "-129", "Der Wert liegt nicht zwischen -128 und 255."},
        {"average", "abc", "Keine gültige Gleitkommazahl: abc"},
        {"TF1", "2", "Ein Bit ist 0 oder 1."},
        {"window", "1", "Dieser Wert kann nicht als Ganzes geändert werden."},
        {"gains[1]", "1", "Programmspeicher ist hier nicht änderbar."},
        {"PC", "1", "Dieser Wert ist kein Speicherplatz."},
        {"passes", "zwölf", "Keine gültige Zahl: zwölf"},
    };
    for (const Case& c : refused) {
        DebugValue v;
        std::string error;
        ASSERT_TRUE(evaluator.Evaluate(c.expression, v, error)) << c.expression;
        EXPECT_NE(reader.SetValue(v, c.text, error), 1) << c.expression;
        EXPECT_EQ(error, c.shown) << c.expression;
    }
}

} // namespace

} // namespace zandrel
