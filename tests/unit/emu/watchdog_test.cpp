// The 80535's watchdog against its user's manual: started by SWDT, refreshed only by WDT and
// SWDT in two consecutive instructions, a reset 65536 machine cycles after the last start or
// refresh that sets WDTS, and no way to stop it but a reset.

#include "emu/emulator.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <vector>

namespace {

struct Case {
    const char* name;
    std::vector<std::uint8_t> program; // at 8000h
    bool resets;                       // within 300000 cycles
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

constexpr std::uint8_t kSetbWdt[] = {0xD2, 0xAE};  // IEN0.6
constexpr std::uint8_t kSetbSwdt[] = {0xD2, 0xBE}; // IEN1.6

std::vector<std::uint8_t> Loop(std::vector<std::uint8_t> refresh) {
    // SETB SWDT; then: refresh; MOV R6,#0; DJNZ R6,$ (512 cycles); SJMP back to the refresh.
    std::vector<std::uint8_t> p = {kSetbSwdt[0], kSetbSwdt[1]};
    p.insert(p.end(), refresh.begin(), refresh.end());
    p.insert(p.end(), {0x7E, 0x00, 0xDE, 0xFE, 0x80});
    p.push_back(static_cast<std::uint8_t>(-static_cast<int>(refresh.size() + 6)));
    return p;
}

const Case kCases[] = {
    {"NeverStarted", {0x80, 0xFE}, false},
    {"StartedAndLeftAlone", {kSetbSwdt[0], kSetbSwdt[1], 0x80, 0xFE}, true},
    {"RefreshedInTime", Loop({kSetbWdt[0], kSetbWdt[1], kSetbSwdt[0], kSetbSwdt[1]}), false},
    {"RefreshedByOrl", Loop({0x43, 0xA8, 0x40, 0x43, 0xB8, 0x40}), false},
    {"SwdtAloneDoesNotRefresh", Loop({kSetbSwdt[0], kSetbSwdt[1]}), true},
    {"WdtAloneDoesNotRefresh", Loop({kSetbWdt[0], kSetbWdt[1]}), true},
    {"NopBetweenDoesNotRefresh", Loop({kSetbWdt[0], kSetbWdt[1], 0x00, kSetbSwdt[0], kSetbSwdt[1]}),
     true},
    {"WrongOrderDoesNotRefresh", Loop({kSetbSwdt[0], kSetbSwdt[1], kSetbWdt[0], kSetbWdt[1]}),
     true},
    {"ClearingEnablesDoesNotStop",
     {kSetbSwdt[0], kSetbSwdt[1], 0x75, 0xA8, 0x00, 0x75, 0xB8, 0x00, 0x80, 0xFE},
     true},
};

std::unique_ptr<CEmulator> Board(const std::vector<std::uint8_t>& program) {
    BoardOptions options;
    options.chip = ChipType::k80535;
    options.crystalHz = 12000000;
    auto cpu = std::make_unique<CEmulator>(options);
    cpu->loadCode(0x8000, program.data(), program.size());
    // The reset entry counts resets in RAM 30h, which a reset keeps, and stops there.
    const std::uint8_t entry[] = {0x05, 0x30, 0x80, 0xFE}; // INC 30h; SJMP $
    cpu->loadCode(0x0000, entry, sizeof entry);
    cpu->reset();
    cpu->setPc(0x8000);
    return cpu;
}

class Watchdog : public ::testing::TestWithParam<Case> {};

TEST_P(Watchdog, ResetsOnlyWhenNotRefreshedInTime) {
    const Case& c = GetParam();
    auto cpu = Board(c.program);
    cpu->run(300000);
    EXPECT_EQ(cpu->iram(0x30), c.resets ? 1 : 0) << "resets";
    EXPECT_EQ((cpu->sfr(0xA9) & 0x40) != 0, c.resets) << "WDTS";
    EXPECT_EQ(cpu->watchdogRunning(), !c.resets && c.name != std::string("NeverStarted"));
    EXPECT_EQ(cpu->sfr(0xA8) & 0x40, 0) << "WDT reads 0";
    EXPECT_EQ(cpu->sfr(0xB8) & 0x40, 0) << "SWDT reads 0";
}

INSTANTIATE_TEST_SUITE_P(Refreshes, Watchdog, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             return info.param.name;
                         });

TEST(WatchdogTiming, RunsOver65536CyclesAfterItsStart) {
    auto cpu = Board({kSetbSwdt[0], kSetbSwdt[1], 0x80, 0xFE}); // started by the end of cycle 1
    cpu->run(65534);
    EXPECT_EQ(cpu->pc(), 0x8002);
    EXPECT_EQ(cpu->sfr(0xA9) & 0x40, 0);
    cpu->run(2); // the boundary at cycle 65537
    EXPECT_EQ(cpu->sfr(0xA9) & 0x40, 0x40);
    EXPECT_EQ(cpu->sp(), 0x07) << "a full reset";
    cpu->reset(); // the reset pin clears WDTS
    EXPECT_EQ(cpu->sfr(0xA9), 0);
    EXPECT_FALSE(cpu->watchdogRunning());
}

TEST(WatchdogTiming, PowerDownStopsItsClock) {
    // SETB SWDT; ORL PCON,#02h; ORL PCON,#40h: power-down.
    auto cpu = Board({kSetbSwdt[0], kSetbSwdt[1], 0x43, 0x87, 0x02, 0x43, 0x87, 0x40, 0x80, 0xFE});
    cpu->run(300000);
    EXPECT_TRUE(cpu->poweredDown());
    EXPECT_EQ(cpu->iram(0x30), 0);
}

TEST(WatchdogTiming, OtherControllersHaveNone) {
    BoardOptions options;
    CEmulator cpu(options);
    const std::uint8_t program[] = {0xD2, 0xAE, 0x80, 0xFE}; // SETB IE.6: an unused bit there
    cpu.loadCode(0x8000, program, sizeof program);
    cpu.reset();
    cpu.setPc(0x8000);
    cpu.run(100000);
    EXPECT_FALSE(cpu.watchdogRunning());
    EXPECT_EQ(cpu.pc(), 0x8002);
}

} // namespace
