#pragma once

#include "debug/step_control.h"
#include "debug/target_memory.h"
#include "emu/emulator.h"
#include "example_program.h"
#include "hex_image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

namespace zandrel {

// The example program on the emulator, as a stopped program that the source-level code reads,
// writes and steps. Interrupts taken during a step run to their end, as the monitor's step
// lets none in between.
class EmuTarget : public TargetMemory, public StepControl {
public:
    static constexpr int kRunLimit = 2000000;

    EmuTarget() {
        BoardOptions o;
        o.chip = ChipType::k8051;
        o.crystalHz = 11059200;
        cpu = std::make_unique<CEmulator>(o);
    }

    void Load() {
        CHexImage image;
        std::string error;
        ASSERT_EQ(image.Load(example::Path("sensor_log.hex"), error), 0) << error;
        for (std::uint32_t a = image.lowest(); a <= image.highest(); ++a) {
            if (image.present(static_cast<std::uint16_t>(a))) {
                const std::uint8_t b = image.bytes()[a];
                ASSERT_EQ(cpu->LoadCode(static_cast<std::uint16_t>(a), &b, 1), 0);
            }
        }
        // The monitor's forwarding of the timer 0 vector into the program.
        const std::uint8_t vector[] = {0x02, 0x80, 0x0B};
        ASSERT_EQ(cpu->LoadEprom(0x000B, vector, sizeof vector), 0);
        cpu->SetPc(0x8000);
    }

    /// Runs until pc, the given number of times over.
    void RunTo(std::uint16_t pc, int times = 1) {
        for (int t = 0; t < times; ++t) {
            int n = 0;
            do {
                cpu->Step();
            } while (cpu->Pc() != pc && ++n < kRunLimit);
            ASSERT_EQ(cpu->Pc(), pc);
        }
    }

    LinkResult Read(MemorySpace space, std::uint16_t address,
                    std::span<std::uint8_t> out) override {
        ++reads;
        for (std::size_t i = 0; i < out.size(); ++i) {
            const auto a = static_cast<std::uint16_t>(address + i);
            out[i] = space == MemorySpace::InternalData   ? cpu->Iram(static_cast<std::uint8_t>(a))
                     : space == MemorySpace::ExternalData ? cpu->Xdata(a)
                                                          : cpu->Code(a);
        }
        return 1;
    }
    LinkResult Write(MemorySpace space, std::uint16_t address,
                     std::span<const std::uint8_t> bytes) override {
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            const auto a = static_cast<std::uint16_t>(address + i);
            if (space == MemorySpace::InternalData) {
                cpu->SetIram(static_cast<std::uint8_t>(a), bytes[i]);
            } else if (space == MemorySpace::ExternalData) {
                cpu->SetXdata(a, bytes[i]);
            } else {
                return -1;
            }
        }
        return 1;
    }
    LinkResult ReadSfr(std::uint8_t address, std::uint8_t& value) override {
        ++reads;
        value = cpu->Sfr(address);
        return 1;
    }
    LinkResult WriteSfr(std::uint8_t address, std::uint8_t value) override {
        cpu->SetSfr(address, value);
        return 1;
    }
    std::uint16_t Pc() const override { return cpu->Pc(); }

    LinkResult Step(std::uint16_t pc, std::uint16_t& newPc) override {
        cpu->SetPc(pc);
        ++steps;
        cpu->Step();
        while (cpu->LastStepWasInterrupt()) {
            const std::uint8_t sp = cpu->Sp();
            const auto ret = static_cast<std::uint16_t>(cpu->Iram(sp) << 8 | cpu->Iram(sp - 1));
            int n = 0;
            do {
                cpu->Step();
            } while (!(cpu->Pc() == ret && cpu->Sp() == sp - 2) && ++n < kRunLimit);
            if (cpu->Pc() == ret && cpu->Sp() == sp - 2) {
                break;
            }
            return -1;
        }
        newPc = cpu->Pc();
        return 1;
    }
    LinkResult RunTo(std::uint16_t pc, std::uint16_t target, std::uint8_t maxSp,
                     std::optional<std::uint16_t>&) override {
        cpu->SetPc(pc);
        ++runs;
        int n = 0;
        do {
            cpu->Step();
        } while (!(cpu->Pc() == target && cpu->Sp() <= maxSp) && ++n < kRunLimit);
        return n < kRunLimit ? 1 : -1;
    }

    std::unique_ptr<CEmulator> cpu;
    int reads = 0;
    int steps = 0;
    int runs = 0;
};

} // namespace zandrel
