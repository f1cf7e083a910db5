// Where a breakpoint's 3-byte patch may stand, checked against what the example programs do
// when they run: no byte a placed patch covers beyond its own instruction is ever reached by
// a jump, call, return or table.
#include "debug/patch_safety.h"
#include "debug/source_session.h"
#include "debug/symbol_loader.h"
#include "emu/emulator.h"
#include "mcs51/opcode_table.h"

#include <gtest/gtest.h>

#include <bitset>
#include <fstream>
#include <memory>
#include <string>

namespace zandrel {

namespace {

std::string ExamplePath(const std::string& name) {
    return std::string(ZANDREL_EXAMPLES_DIR) + "/" + name;
}

int LineCount(const std::string& path) {
    std::ifstream in(path);
    int count = 0;
    for (std::string line; std::getline(in, line);) {
        ++count;
    }
    return count;
}

// One example as the debugger loads it, and where its code goes when it runs.
struct Program {
    std::string name;
    CProgramImage image;
    CSymbolTable symbols;
    CSourceSession session;
    std::bitset<0x10000> reachedByJump;   // addresses entered other than by falling through
    std::bitset<0x10000> returnAddresses; // where a call executed returns to

    explicit Program(const std::string& base) : name(base) {
        const std::string hex = ExamplePath(base + ".hex");
        EXPECT_TRUE(image.LoadHex(hex)) << hex;
        std::string note;
        EXPECT_TRUE(session.Load(hex, note)) << note;
        LoadSymbolsBeside(hex, session, symbols);
        Trace();
    }

    // Runs the program on the emulator with both timers interrupting, as the board forwards
    // the vectors into the program.
    void Trace() {
        BoardOptions options;
        options.chip = ChipType::k8052;
        auto cpu = std::make_unique<CEmulator>(options);
        for (unsigned a = 0x8000; a < 0x10000; ++a) {
            if (image.Has(static_cast<std::uint16_t>(a))) {
                const std::uint8_t b = image.At(static_cast<std::uint16_t>(a));
                ASSERT_EQ(cpu->LoadCode(static_cast<std::uint16_t>(a), &b, 1), 0);
            }
        }
        for (unsigned v = 0x03; v < 0x33; v += 8) {
            const std::uint8_t forward[] = {0x02, 0x80, static_cast<std::uint8_t>(v)};
            ASSERT_EQ(cpu->LoadEprom(static_cast<std::uint16_t>(v), forward, sizeof forward), 0);
        }
        cpu->SetPc(0x8000);
        // The return from an interrupt is left out: the link steps the program out of a
        // patch's bytes before it plants the patch again, and no interrupt comes in between.
        constexpr std::uint8_t kReti = 0x32;
        for (int i = 0; i < 400000; ++i) {
            const std::uint16_t before = cpu->Pc();
            const std::uint8_t opcode = cpu->Code(before);
            if (opcode == 0x12 || (opcode & 0x1F) == 0x11) { // LCALL, ACALL
                returnAddresses.set(
                    static_cast<std::uint16_t>(before + kOpcodeTable[opcode].length));
            }
            cpu->Step();
            if (cpu->Pc() != static_cast<std::uint16_t>(before + kOpcodeTable[opcode].length) &&
                opcode != kReti) {
                reachedByJump.set(cpu->Pc());
            }
        }
    }
};

class PatchSafetyOnExamples : public ::testing::TestWithParam<const char*> {};

TEST_P(PatchSafetyOnExamples, EveryLinePlacedWhereThePatchChangesNothing) {
    Program p(GetParam());
    const CDebugInfo& info = p.session.Info();
    const CPatchSafety safety(p.image, p.symbols, info);
    int placed = 0;
    int refused = 0;
    for (const std::string& file : info.SourceFiles()) {
        const int lines = LineCount(ExamplePath(file));
        ASSERT_GT(lines, 0) << file;
        for (int line = 1; line <= lines; ++line) {
            const auto addresses = info.AddressesOfLine(file, line);
            std::uint16_t address = 0;
            std::string error;
            if (!safety.LineAddress(file, line, address, error)) {
                EXPECT_FALSE(error.empty());
                refused += addresses.empty() ? 0 : 1;
                continue;
            }
            ++placed;
            ASSERT_FALSE(addresses.empty()) << file << ":" << line;
            EXPECT_NE(std::find(addresses.begin(), addresses.end(), address), addresses.end())
                << file << ":" << line << " placed off its line";
            const int length = kOpcodeTable[p.image.At(address)].length;
            for (int i = length; i < CPatchSafety::kPatchLength; ++i) {
                const auto covered = static_cast<std::uint16_t>(address + i);
                EXPECT_FALSE(p.reachedByJump.test(covered))
                    << file << ":" << line << " at " << std::hex << address << " covers " << covered
                    << ", which the running program jumps to";
            }
            // A line whose first instruction is 3 bytes long covers nothing else: it keeps it.
            if (kOpcodeTable[p.image.At(addresses.front())].length >= 3) {
                EXPECT_EQ(address, addresses.front()) << file << ":" << line;
            }
        }
    }
    EXPECT_GT(placed, 0);
    EXPECT_GT(p.reachedByJump.count(), 10u) << "the program ran";
    RecordProperty("refused", refused);
}

// Step over and step out plant their temporary at a call's return address: where the check
// lets it stand there, no byte it covers beyond its instruction is ever entered; elsewhere the
// engine gets there by single steps.
TEST_P(PatchSafetyOnExamples, TemporariesAtReturnAddressesCoverNothingTheProgramEnters) {
    Program p(GetParam());
    const CPatchSafety safety(p.image, p.symbols, p.session.Info());
    int planted = 0;
    for (unsigned a = 0; a < 0x10000; ++a) {
        if (!p.returnAddresses.test(a)) {
            continue;
        }
        const auto address = static_cast<std::uint16_t>(a);
        if (!safety.Check(address).empty()) {
            continue;
        }
        ++planted;
        const int length = kOpcodeTable[p.image.At(address)].length;
        for (int i = length; i < CPatchSafety::kPatchLength; ++i) {
            const auto covered = static_cast<std::uint16_t>(address + i);
            EXPECT_FALSE(p.reachedByJump.test(covered))
                << "a temporary at " << std::hex << address << " covers " << covered
                << ", which the running program jumps to";
        }
    }
    EXPECT_GT(planted, 0);
    RecordProperty("stepped", static_cast<int>(p.returnAddresses.count()) - planted);
}

INSTANTIATE_TEST_SUITE_P(Examples, PatchSafetyOnExamples,
                         ::testing::Values("sensor_log", "table_sum", "dispatch"));

// Reasons the check gives for the code shapes that need it, found in the example.
TEST(PatchSafety, NamesWhatThePatchWouldCover) {
    Program p("dispatch");
    const CDebugInfo& info = p.session.Info();
    const CPatchSafety safety(p.image, p.symbols, info);
    const CdbFunction* nothing = info.FindFunction("nothing");
    const CdbFunction* one = info.FindFunction("one");
    ASSERT_TRUE(nothing && one && nothing->hasStart && one->hasStart);
    // nothing() is a lone RET right before one().
    ASSERT_EQ(p.image.At(nothing->start), 0x22);
    ASSERT_EQ(one->start, nothing->start + 1);
    EXPECT_NE(safety.Check(nothing->start).find("Funktion one"), std::string::npos)
        << safety.Check(nothing->start);
    // The GUI's word for it, as in every other message.
    EXPECT_EQ(safety.Check(nothing->start).rfind("Ein Breakpoint bei ", 0), 0U);

    // The switch's JMP @A+DPTR is one byte; the table of jumps follows it.
    int jump = -1;
    for (unsigned a = 0x8000; a < 0x10000 && jump < 0; ++a) {
        const auto at = static_cast<std::uint16_t>(a);
        if (p.image.Has(at) && p.image.At(at) == 0x73 && info.FunctionAt(at) &&
            info.FunctionAt(at)->name == "step") {
            jump = static_cast<int>(a);
        }
    }
    ASSERT_GE(jump, 0);
    EXPECT_NE(safety.Check(static_cast<std::uint16_t>(jump)).find("Sprung"), std::string::npos)
        << safety.Check(static_cast<std::uint16_t>(jump));

    // Code of the program's constants or beyond the image is no code to wreck.
    EXPECT_EQ(safety.Check(0x7FFF), "");
    // An LCALL covers only itself.
    for (unsigned a = 0x8000; a < 0x10000; ++a) {
        const auto at = static_cast<std::uint16_t>(a);
        if (p.image.Has(at) && p.image.At(at) == 0x12 && info.IsLineStart(at)) {
            EXPECT_EQ(safety.Check(at), "") << std::hex << a;
            break;
        }
    }
}

// The closing brace of the interrupt routine sits on its RETI; the function after it starts
// right behind. A breakpoint there is refused or moved, never planted over the next function.
TEST(PatchSafety, TheInterruptRoutinesClosingBraceKeepsTheNextFunctionWhole) {
    Program p("sensor_log");
    const CDebugInfo& info = p.session.Info();
    const CPatchSafety safety(p.image, p.symbols, info);
    const CdbFunction* isr = info.FindFunction("timer0_isr");
    ASSERT_TRUE(isr && isr->hasEnd);
    ASSERT_EQ(p.image.At(isr->end), 0x32) << "RETI";
    EXPECT_NE(safety.Check(isr->end), "");
    const CdbLine* brace = info.LineAt(isr->end);
    ASSERT_NE(brace, nullptr);
    std::uint16_t address = 0;
    std::string error;
    if (safety.LineAddress(brace->file, brace->line, address, error)) {
        EXPECT_LE(address + CPatchSafety::kPatchLength - 1, isr->end) << std::hex << address;
    } else {
        EXPECT_NE(error.find("Zeile " + std::to_string(brace->line)), std::string::npos) << error;
    }
}

} // namespace

} // namespace zandrel
