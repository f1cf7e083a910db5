// The threaded run against the step on the SDCC programs of the diff tests: a board that runs
// them in slices of Run() and one that steps them must be in the same state after every slice.
// Run() keeps the PC and the cycle count in locals and finds requests, holds and events through
// one comparison; Step() goes the general way, so any state the run loop fails to hand over
// shows here as a difference.

#include "board_setup.h"
#include "emu/emulator.h"
#include "hex_image.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zandrel {

namespace {

struct Program {
    const char* name;
    ChipType chip;
};

// Plain computation, timers and their interrupts, nested priorities, both UART set-ups.
const Program kPrograms[] = {
    {"crc32", ChipType::k8051},      {"floats", ChipType::k8051},
    {"strings52", ChipType::k8052},  {"timer_modes", ChipType::k8051},
    {"timer0_irq", ChipType::k8051}, {"irq_priority", ChipType::k8051},
    {"timer2_52", ChipType::k8052},  {"uart_poll", ChipType::k8051},
    {"uart_irq", ChipType::k8052},   {"uart_t2", ChipType::k8052},
};

void PrintTo(const Program& program, std::ostream* out) {
    *out << program.name;
}

std::unique_ptr<CEmulator> Board(const Program& program, const CHexImage& image) {
    BoardOptions options;
    options.chip = program.chip;
    auto emu = std::make_unique<CEmulator>(options);
    emu->FillMemories(0);
    LoadImage(*emu, image);
    emu->Reset();
    return emu;
}

bool AtFinalLoop(const CEmulator& emu) {
    return emu.Code(emu.Pc()) == 0x80 && emu.Code(static_cast<std::uint16_t>(emu.Pc() + 1)) == 0xFE;
}

class RunAgainstStep : public ::testing::TestWithParam<Program> {};

TEST_P(RunAgainstStep, EverySliceEndsInTheStateTheStepsReach) {
    const Program& program = GetParam();
    CHexImage image;
    std::string error;
    ASSERT_EQ(
        image.Load(std::string(ZANDREL_DIFF_PROGRAM_DIR) + "/" + program.name + ".ihx", error), 0)
        << error;
    auto run = Board(program, image);
    auto step = Board(program, image);
    // Slices of one instruction, of a few, and long ones that cross many events and requests.
    const std::uint64_t kSlices[] = {1, 3, 17, 250, 2, 1024, 9, 40};
    std::vector<std::uint8_t> a;
    std::vector<std::uint8_t> b;
    int slices = 0;
    while (!AtFinalLoop(*run) && run->Cycles() < 30000000) {
        const RunResult r = run->Run(kSlices[slices % std::size(kSlices)]);
        ASSERT_EQ(r.reason, StopReason::kCycleLimit) << "slice " << slices;
        while (step->Cycles() < run->Cycles()) {
            ASSERT_GT(step->Step(), 0) << "slice " << slices;
        }
        ASSERT_EQ(step->Cycles(), run->Cycles()) << "slice " << slices << " at " << step->Pc();
        ASSERT_EQ(step->Pc(), run->Pc()) << "slice " << slices;
        // One step on both, so that the state holds no trace of how the last one was reached
        // (Run() leaves LastStepWasInterrupt() false).
        ASSERT_EQ(run->Step(), step->Step()) << "slice " << slices;
        a.clear();
        b.clear();
        run->SaveState(a);
        step->SaveState(b);
        ASSERT_EQ(a, b) << "slice " << slices << " at " << run->Pc();
        ++slices;
    }
    EXPECT_TRUE(AtFinalLoop(*run)) << "the program did not end";
    EXPECT_GE(slices, static_cast<int>(std::size(kSlices))) << "every slice length once";
}

INSTANTIATE_TEST_SUITE_P(Programs, RunAgainstStep, ::testing::ValuesIn(kPrograms),
                         [](const ::testing::TestParamInfo<Program>& info) {
                             return std::string(info.param.name);
                         });

} // namespace

} // namespace zandrel
