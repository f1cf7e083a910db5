// The 80535's compare unit against an instruction that rewrites its setup: a match that falls
// due inside the instruction, before its write in the last cycle, still drives the pin and sets
// the flag; one due after the write follows the new setup.
#include "emu/emulator.h"
#include "emu/sfr_address.h"

#include <gtest/gtest.h>

namespace zandrel {

namespace {

struct WriteCase {
    const char* name;
    std::uint8_t address; // T2CON or CCEN
    std::uint8_t value;   // what the instruction writes there
    unsigned matchIn;     // timer-2 steps from the instruction's start to the match
    bool matches;         // the match happens
};

const WriteCase kWriteCases[] = {
    {"CcenOffAfterAMatchInTheFirstCycle", sfr::kCcen, 0x00, 1, true},
    {"T2conStopAfterAMatchInTheFirstCycle", sfr::kT2con, 0x00, 1, true},
    {"CcenOffBeforeAMatchAtTheEnd", sfr::kCcen, 0x00, 2, false},
    {"T2conStopBeforeAMatchAtTheEnd", sfr::kT2con, 0x00, 2, false},
    {"CcenUnchangedKeepsTheMatchAtTheEnd", sfr::kCcen, 0x08, 2, true},
};

TEST(CompareWrite, AMatchBeforeTheWriteIsNotLost) {
    for (const WriteCase& c : kWriteCases) {
        SCOPED_TRACE(c.name);
        BoardOptions options;
        options.chip = ChipType::k80535;
        CEmulator cpu(options);
        // MOV direct,#data (2 cycles), then NOPs.
        const std::uint8_t code[] = {0x75, c.address, c.value, 0x00, 0x00};
        ASSERT_EQ(cpu.LoadCode(0x8000, code, sizeof code), 0);
        cpu.SetPc(0x8000);
        cpu.SetSfr(sfr::kP1, 0x00);    // the pins low while the port still takes writes
        cpu.SetSfr(sfr::kT2con, 0x01); // timer 2 counts machine cycles, compare mode 0
        cpu.SetSfr(sfr::kCcen, 0x08);  // CC1 in compare mode
        cpu.SetSfr(sfr::kTl2, 0x10);
        cpu.SetSfr(sfr::kTh2, 0x00);
        cpu.SetSfr(sfr::kCcl1, static_cast<std::uint8_t>(0x10 + c.matchIn));
        cpu.SetSfr(static_cast<std::uint8_t>(sfr::kCcl1 + 1), 0x00);
        ASSERT_EQ(cpu.Step(), 2);
        EXPECT_EQ((cpu.StoredSfr(sfr::kIrcon) & 0x08) != 0, c.matches); // IEX4
        EXPECT_EQ((cpu.PortLatch(1) & 0x02) != 0, c.matches);           // CC1 went high
    }
}

} // namespace

} // namespace zandrel
