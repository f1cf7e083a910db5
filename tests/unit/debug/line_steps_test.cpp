#include "debug/call_stack.h"
#include "debug/line_stepper.h"
#include "emu_target.h"

#include <gtest/gtest.h>

namespace zandrel {

namespace {

class ExampleSteps : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(CCdbReader::ReadFile(example::Path("sensor_log.cdb"), info), 1);
        target.Load();
    }
    // Runs the step to its end as a front end would, handing each run's stop back.
    int Step(CLineStepper::Kind kind) {
        CLineStepper stepper(info, target, target);
        std::uint16_t pc = target.Pc();
        CLineStepper::Outcome o = stepper.Begin(kind, pc);
        while (o == CLineStepper::Outcome::Running) {
            pc = target.Pc();
            o = stepper.Resume(pc);
        }
        EXPECT_EQ(o, CLineStepper::Outcome::Stopped) << stepper.Error();
        EXPECT_EQ(pc, target.Pc());
        const CdbLine* line = info.LineAt(pc);
        return line != nullptr ? line->line : 0;
    }
    std::vector<StackFrame> Frames(std::string& note) {
        std::vector<StackFrame> frames;
        EXPECT_EQ(CCallStack::Build(info, target, frames, note), 1);
        return frames;
    }
    CDebugInfo info;
    EmuTarget target;
};

using example::AddressOf;
using example::LineOf;
using K = CLineStepper::Kind;

TEST_F(ExampleSteps, TheThreeStepsLandOnTheLinesTheSourceSays) {
    struct Case {
        const char* from;
        K kind;
        const char* to;
        bool lineStart; // the step ends at the first address of a line
    };
    const Case cases[] = {
        {"unsigned int depth = sum_to(4);", K::Over, "for (i = 0; i < 6; i++) {", true},
        {"unsigned int depth = sum_to(4);", K::Into, "kept[0] = n;", true},
        {"cur.value = scaled(window[1], cur.channel);", K::Into,
         "int v = raw * gains[channel & 3];", true},
        {"record(&cur);", K::Into, "unsigned char slot = passes & 3;", true},
        {"record(&cur);", K::Over, "average = total / (float)(passes + 1);", true},
        // The float arithmetic calls library code without lines: run through, also on into.
        {"average = total / (float)(passes + 1);", K::Into, "alarm = last.value > limit;", true},
        {"average = total / (float)(passes + 1);", K::Over, "alarm = last.value > limit;", true},
        {"v += offset;", K::Out, "cur.value = scaled(window[1], cur.channel);", false},
        {"total += s->value;", K::Over, "}", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from);
        EmuTarget fresh;
        fresh.Load();
        target.cpu.swap(fresh.cpu);
        target.RunTo(AddressOf(info, c.from));
        const int line = Step(c.kind);
        const int expected = std::string(c.to) == "}" ? LineOf(c.from) + 1 : LineOf(c.to);
        EXPECT_EQ(line, expected) << "to " << c.to;
        EXPECT_EQ(info.IsLineStart(target.Pc()), c.lineStart);
    }
}

TEST_F(ExampleSteps, StepsInARecursionStayInTheirFrame) {
    const std::uint16_t recurse = AddressOf(info, "return kept[0] + sum_to(n - 1);");
    target.RunTo(recurse); // n is 4
    const std::uint8_t sp = target.cpu->Sp();
    std::string note;
    EXPECT_EQ(Frames(note).size(), 2u); // sum_to(4) and main
    EXPECT_EQ(Step(K::Over), LineOf("return kept[0] + sum_to(n - 1);") + 1);
    EXPECT_EQ(Frames(note).size(), 2u);
    EXPECT_EQ(target.cpu->Dptr(), 10); // the whole recursion's result: 4 + 3 + 2 + 1
    EXPECT_GT(target.runs, 0);

    EmuTarget fresh;
    fresh.Load();
    target.cpu.swap(fresh.cpu);
    target.RunTo(recurse, 2); // n is 3, one frame deeper
    const std::uint8_t deeper = target.cpu->Sp();
    EXPECT_GT(deeper, sp);
    EXPECT_EQ(Step(K::Out), LineOf("return kept[0] + sum_to(n - 1);"));
    EXPECT_FALSE(info.IsLineStart(target.Pc()));
    EXPECT_LT(target.cpu->Sp(), deeper);
    EXPECT_EQ(Frames(note).size(), 2u);
}

TEST_F(ExampleSteps, TheCallStackFollowsTheRecursion) {
    target.RunTo(AddressOf(info, "return 0;"));
    std::string note;
    const auto frames = Frames(note);
    EXPECT_EQ(note, "");
    ASSERT_EQ(frames.size(), 6u);
    for (int i = 0; i < 5; ++i) {
        ASSERT_NE(frames[i].function, nullptr);
        EXPECT_EQ(frames[i].function->name, "sum_to");
        EXPECT_TRUE(frames[i].certain);
    }
    EXPECT_EQ(frames[0].line->line, LineOf("return 0;"));
    EXPECT_EQ(frames[1].line->line, LineOf("return kept[0] + sum_to(n - 1);"));
    EXPECT_EQ(frames[5].function->name, "main");
    EXPECT_EQ(frames[5].line->line, LineOf("unsigned int depth = sum_to(4);"));
    for (int i = 1; i < 6; ++i) {
        EXPECT_LT(frames[i].returnSlot, i > 1 ? frames[i - 1].returnSlot : 0x100);
        EXPECT_EQ(frames[i].pc, target.cpu->Iram(frames[i].returnSlot) << 8 |
                                    target.cpu->Iram(frames[i].returnSlot - 1));
    }
}

TEST_F(ExampleSteps, ACallerShowsTheLineOfItsCallWhereTheReturnOpensTheNextLine) {
    // The call to record() ends its line: the return address is the next line's first.
    target.RunTo(AddressOf(info, "unsigned char slot = passes & 3;"));
    std::string note;
    const auto frames = Frames(note);
    ASSERT_GE(frames.size(), 2u);
    ASSERT_NE(info.LineAt(frames[1].pc), nullptr);
    EXPECT_NE(info.LineAt(frames[1].pc)->line, LineOf("record(&cur);"));
    ASSERT_NE(frames[1].line, nullptr);
    EXPECT_EQ(frames[1].line->line, LineOf("record(&cur);"));
}

TEST_F(ExampleSteps, AnInterruptedFrameIsMarkedUncertain) {
    target.RunTo(AddressOf(info, "ticks++;"));
    std::string note;
    const auto frames = Frames(note);
    ASSERT_GE(frames.size(), 2u);
    EXPECT_TRUE(frames[0].function->isInterrupt);
    EXPECT_FALSE(frames[1].certain);
    EXPECT_NE(frames[1].function, nullptr);
}

TEST_F(ExampleSteps, AtTheEntryTheChainIsTheOneFrameWithoutANote) {
    // Nothing has run yet: SP stands below the stack, which holds no caller to doubt.
    ASSERT_LT(target.cpu->Sp(), CCallStack::StackBottom(info));
    std::string note;
    const auto frames = Frames(note);
    EXPECT_EQ(frames.size(), 1u);
    EXPECT_EQ(note, "");
}

TEST_F(ExampleSteps, AStackThatHoldsNoCallEndsWithANote) {
    target.RunTo(AddressOf(info, "int v = raw * gains[channel & 3];"));
    // Wipe the return address: the chain cannot go on beyond the stop's function.
    const std::uint8_t sp = target.cpu->Sp();
    for (int a = CCallStack::StackBottom(info); a <= sp; ++a) {
        target.cpu->SetIram(static_cast<std::uint8_t>(a), 0);
    }
    std::string note;
    const auto frames = Frames(note);
    EXPECT_EQ(frames.size(), 1u);
    EXPECT_EQ(note, "Weitere Aufrufer nicht sicher erkennbar");
    CLineStepper stepper(info, target, target);
    std::uint16_t pc = target.Pc();
    EXPECT_EQ(stepper.Begin(K::Out, pc), CLineStepper::Outcome::Failed);
    EXPECT_EQ(stepper.Error(), "Rücksprungadresse nicht sicher erkennbar.");
}

} // namespace

} // namespace zandrel
