#pragma once

#include "emu/emulator.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

namespace zandrel {

/// A board with a program placed in code RAM at 8000h and the PC on it.
class EmuFixture : public ::testing::Test {
protected:
    static constexpr std::uint16_t kOrg = 0x8000;

    explicit EmuFixture(ChipType chip = ChipType::k8051, std::uint32_t crystal = 12000000) {
        BoardOptions o;
        o.chip = chip;
        o.crystalHz = crystal;
        cpu = std::make_unique<CEmulator>(o);
    }

    void load(std::initializer_list<std::uint8_t> bytes, std::uint16_t at = kOrg) {
        const std::vector<std::uint8_t> v(bytes);
        ASSERT_EQ(cpu->LoadCode(at, v.data(), v.size()), 0);
        cpu->SetPc(at);
    }

    /// Steps n instructions; returns the cycles of the last one.
    int step(int n = 1) {
        int c = 0;
        for (int i = 0; i < n; ++i) {
            c = cpu->Step();
        }
        return c;
    }

    /// Runs instructions until the PC reaches `pc` or a step limit; returns the steps taken.
    int runTo(std::uint16_t pc, int limit = 100000) {
        int n = 0;
        while (cpu->Pc() != pc && n < limit) {
            cpu->Step();
            ++n;
        }
        return n;
    }

    bool cy() { return (cpu->Psw() & 0x80) != 0; }
    bool ac() { return (cpu->Psw() & 0x40) != 0; }
    bool ov() { return (cpu->Psw() & 0x04) != 0; }
    bool p() { return (cpu->Psw() & 0x01) != 0; }

    std::unique_ptr<CEmulator> cpu;
};

class Emu8052Fixture : public EmuFixture {
protected:
    Emu8052Fixture() : EmuFixture(ChipType::k8052, 11059200) {}
};

class Emu80535Fixture : public EmuFixture {
protected:
    Emu80535Fixture() : EmuFixture(ChipType::k80535, 12000000) {}
};

} // namespace zandrel
