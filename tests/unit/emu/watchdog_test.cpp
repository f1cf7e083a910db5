// The 80535's watchdog against its user's manual: started by SWDT (which sets WDTS), refreshed
// only by WDT and then SWDT with a one-cycle instruction in the cycle after, a reset at counter
// state FFFCh that lasts until the count wraps, and no way to stop it, not even its own reset.

#include "emu/emulator.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <vector>

namespace zandrel {

namespace {

struct Case {
    const char* name;
    std::vector<std::uint8_t> program; // at 8000h
    int resets;                        // within 300000 cycles
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

constexpr std::uint8_t kSetbWdt[] = {0xD2, 0xAE};      // IEN0.6, one cycle
constexpr std::uint8_t kSetbSwdt[] = {0xD2, 0xBE};     // IEN1.6, one cycle
constexpr std::uint8_t kOrlWdt[] = {0x43, 0xA8, 0x40}; // two cycles
constexpr std::uint8_t kOrlSwdt[] = {0x43, 0xB8, 0x40};

std::vector<std::uint8_t> Loop(std::vector<std::uint8_t> refresh) {
    // SETB SWDT; then: refresh; MOV R6,#0; DJNZ R6,$ (512 cycles); SJMP back to the refresh.
    std::vector<std::uint8_t> p = {kSetbSwdt[0], kSetbSwdt[1]};
    p.insert(p.end(), refresh.begin(), refresh.end());
    p.insert(p.end(), {0x7E, 0x00, 0xDE, 0xFE, 0x80});
    p.push_back(static_cast<std::uint8_t>(-static_cast<int>(refresh.size() + 6)));
    return p;
}

std::vector<std::uint8_t> Cat(std::initializer_list<std::vector<std::uint8_t>> parts) {
    std::vector<std::uint8_t> out;
    for (const auto& p : parts) {
        out.insert(out.end(), p.begin(), p.end());
    }
    return out;
}

const std::vector<std::uint8_t> kWdt(kSetbWdt, kSetbWdt + 2);
const std::vector<std::uint8_t> kSwdt(kSetbSwdt, kSetbSwdt + 2);
const std::vector<std::uint8_t> kOrlW(kOrlWdt, kOrlWdt + 3);
const std::vector<std::uint8_t> kOrlS(kOrlSwdt, kOrlSwdt + 3);

// Four resets in 300000 cycles: at counter state FFFCh, every 65536 cycles.
const Case kCases[] = {
    {"NeverStarted", {0x80, 0xFE}, 0},
    {"StartedAndLeftAlone", {kSetbSwdt[0], kSetbSwdt[1], 0x80, 0xFE}, 4},
    {"RefreshedInTime", Loop(Cat({kWdt, kSwdt})), 0},
    {"WdtByATwoCycleInstruction", Loop(Cat({kOrlW, kSwdt})), 0},
    {"SwdtByATwoCycleInstruction", Loop(Cat({kWdt, kOrlS})), 4},
    {"BothByTwoCycleInstructions", Loop(Cat({kOrlW, kOrlS})), 4},
    {"SwdtAloneDoesNotRefresh", Loop(kSwdt), 4},
    {"WdtAloneDoesNotRefresh", Loop(kWdt), 4},
    {"NopBetweenDoesNotRefresh", Loop(Cat({kWdt, {0x00}, kSwdt})), 4},
    {"WrongOrderDoesNotRefresh", Loop(Cat({kSwdt, kWdt})), 4},
    {"ClearingEnablesDoesNotStop",
     {kSetbSwdt[0], kSetbSwdt[1], 0x75, 0xA8, 0x00, 0x75, 0xB8, 0x00, 0x80, 0xFE},
     4},
};

std::unique_ptr<CEmulator> Board(const std::vector<std::uint8_t>& program) {
    BoardOptions options;
    options.chip = ChipType::k80535;
    options.crystalHz = 12000000;
    auto cpu = std::make_unique<CEmulator>(options);
    cpu->LoadCode(0x8000, program.data(), program.size());
    // The reset entry counts resets in RAM 30h, which a reset keeps, and waits there.
    const std::uint8_t entry[] = {0x05, 0x30, 0x80, 0xFE}; // INC 30h; SJMP $
    cpu->LoadCode(0x0000, entry, sizeof entry);
    cpu->Reset();
    cpu->SetPc(0x8000);
    return cpu;
}

class Watchdog : public ::testing::TestWithParam<Case> {};

TEST_P(Watchdog, ResetsOnlyWhenNotRefreshedInTime) {
    const Case& c = GetParam();
    auto cpu = Board(c.program);
    cpu->Run(300000);
    EXPECT_EQ(cpu->Iram(0x30), c.resets) << "resets";
    const bool started = c.name != std::string("NeverStarted");
    EXPECT_EQ((cpu->Sfr(0xA9) & 0x40) != 0, started) << "WDTS";
    EXPECT_EQ(cpu->WatchdogRunning(), started) << "it runs on through its own reset";
    EXPECT_EQ(cpu->Sfr(0xB8) & 0x40, 0) << "SWDT reads 0";
}

INSTANTIATE_TEST_SUITE_P(Refreshes, Watchdog, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             return info.param.name;
                         });

TEST(WatchdogTiming, StartSetsWdtsAndTheResetComesAtFFFChUntilTheWrap) {
    auto cpu = Board({kSetbSwdt[0], kSetbSwdt[1], 0x80, 0xFE}); // counts from cycle 1
    EXPECT_EQ(cpu->Sfr(0xA9) & 0x40, 0);
    cpu->Step();
    EXPECT_EQ(cpu->Sfr(0xA9) & 0x40, 0x40) << "WDTS once it runs";
    cpu->SetSfr(0xA9, 0); // the program may clear it
    cpu->Run(0xFFFA);     // SJMP $ from cycle 1: to the boundary at state FFFAh
    EXPECT_EQ(cpu->Cycles(), 1 + 0xFFFAu);
    EXPECT_EQ(cpu->Pc(), 0x8002) << "still running";
    EXPECT_EQ(cpu->Sfr(0xA9) & 0x40, 0);
    cpu->Run(1); // the next SJMP ends at state FFFCh
    EXPECT_EQ(cpu->Sfr(0xA9) & 0x40, 0x40) << "WDTS after the watchdog's reset";
    EXPECT_EQ(cpu->Sp(), 0x07) << "a full reset";
    EXPECT_EQ(cpu->Pc(), 0x0000);
    EXPECT_EQ(cpu->Iram(0x30), 0) << "held in reset until the count wraps";
    while (cpu->Cycles() < 1 + 0x10000) {
        EXPECT_EQ(cpu->Step(), 1);
        EXPECT_EQ(cpu->Pc(), 0x0000);
    }
    cpu->Step();
    EXPECT_EQ(cpu->Iram(0x30), 1) << "runs again from 0000h at the wrap";
    cpu->Reset(); // the reset pin clears WDTS and stops it
    EXPECT_EQ(cpu->Sfr(0xA9), 0);
    EXPECT_FALSE(cpu->WatchdogRunning());
}

TEST(WatchdogTiming, ARefreshMustWriteSwdtBeforeCounterStateFFFCh) {
    // SETB WDT; SETB SWDT, the second writing at state FFFBh (in time) or FFFCh (too late).
    for (const std::uint64_t late : {0, 1}) {
        auto cpu = Board({kSetbSwdt[0], kSetbSwdt[1], 0x80, 0xFE});
        std::vector<std::uint8_t> sled(8, 0x00); // NOPs
        sled.insert(sled.end(), {kSetbWdt[0], kSetbWdt[1], kSetbSwdt[0], kSetbSwdt[1], 0x80, 0xFE});
        cpu->LoadCode(0x9000, sled.data(), sled.size());
        cpu->Step(); // started: state 0 at cycle 1
        const std::uint64_t wdtAt = 1 + 0xFFFA + late;
        cpu->Run(wdtAt - 8 - cpu->Cycles());
        cpu->SetPc(static_cast<std::uint16_t>(0x9000 + 8 - (wdtAt - cpu->Cycles())));
        cpu->Run(wdtAt + 2 - cpu->Cycles());
        ASSERT_EQ(cpu->Cycles(), wdtAt + 2) << late;
        cpu->Run(100);
        EXPECT_EQ(cpu->Pc() == 0x900C, late == 0) << late;
        EXPECT_EQ(cpu->Pc() == 0x0002, late == 1) << late;
    }
}

TEST(WatchdogTiming, WdtReadsOneOnlyInTheCycleAfterItWasSet) {
    // SETB WDT; then MOV A,IEN0 (reads at once) / NOP; MOV A,IEN0 / JB WDT,x (which samples in
    // its second cycle)
    struct Row {
        std::vector<std::uint8_t> program;
        std::uint8_t acc;
    } rows[] = {
        {{0xD2, 0xAE, 0xE5, 0xA8, 0x80, 0xFE}, 0x40},
        {{0xD2, 0xAE, 0x00, 0xE5, 0xA8, 0x80, 0xFE}, 0x00},
        {{0xD2, 0xAE, 0x20, 0xAE, 0x02, 0x80, 0xFE, 0x74, 0x40, 0x80, 0xFE}, 0x00},
    };
    for (const Row& r : rows) {
        auto cpu = Board(r.program);
        cpu->Run(20);
        EXPECT_EQ(cpu->Acc(), r.acc) << r.program.size();
        EXPECT_EQ(cpu->Sfr(0xA8) & 0x40, 0) << "cleared by the second cycle";
    }
}

TEST(WatchdogTiming, OtherControllersHaveNone) {
    BoardOptions options;
    CEmulator cpu(options);
    const std::uint8_t program[] = {0xD2, 0xAE, 0x80, 0xFE}; // SETB IE.6: an unused bit there
    cpu.LoadCode(0x8000, program, sizeof program);
    cpu.Reset();
    cpu.SetPc(0x8000);
    cpu.Run(100000);
    EXPECT_FALSE(cpu.WatchdogRunning());
    EXPECT_EQ(cpu.Pc(), 0x8002);
}

} // namespace

} // namespace zandrel
