// C programs compiled with SDCC, run from reset to their final "SJMP $" on our emulator and on
// s51: the stop address, the cycle count, internal RAM, the SFRs, the first 4 KB of external
// RAM and what the UART sent must agree.

#include "board_setup.h"
#include "emu/emulator.h"
#include "hex_image.h"
#include "s51_deviations.h"
#include "s51_process.h"
#include "s51_transcript.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace zandrel {

namespace {

constexpr unsigned kXramChecked = 0x1000;
constexpr std::uint64_t kCycleLimit = 20000000;

struct Program {
    const char* name;
    ChipType chip;
    /// Where s51's timing departs from the manual (the rule stands here), only what does not
    /// depend on that timing is compared: the bytes sent and the external RAM outside
    /// [timingFirst, timingLast], where the program keeps what it measured.
    const char* s51TimingRule = nullptr;
    unsigned timingFirst = 0;
    unsigned timingLast = 0;
};

const char* const kS51UartRule =
    "a transmission starts at the first divide-by-16 rollover after SBUF is written, so the bit "
    "times are synchronised to that counter, and TI is set at the beginning of the stop bit; "
    "s51 sets TI ten bit times after the write";
const char* const kS51InterruptCallRule =
    "the hardware LCALL to an interrupt vector takes two machine cycles; s51 charges one, so "
    "every interrupt shifts its timer phase against the program";

// The 8051 runs what fits it; the rest needs the 8052's upper RAM or timer 2.
const Program kPrograms[] = {
    {"crc32", ChipType::k8051},
    {"sort", ChipType::k8051},
    {"intmath", ChipType::k8051},
    {"floats", ChipType::k8051},
    {"format", ChipType::k8052},
    {"strings52", ChipType::k8052},
    {"timer_modes", ChipType::k8051},
    {"timer0_irq", ChipType::k8051, kS51InterruptCallRule, 0x0001, 0x0041},   // samples, loops
    {"irq_priority", ChipType::k8051, kS51InterruptCallRule, 0x0000, 0x0041}, // log .. nestings
    {"timer2_52", ChipType::k8052, kS51InterruptCallRule, 0x0001, 0x0020},    // samples
    {"uart_poll", ChipType::k8051, kS51UartRule, 0x0000, 0x0011},             // polls
    {"uart_irq", ChipType::k8052, kS51UartRule, 0x0002, 0x0003},              // counter
    {"uart_t2", ChipType::k8052, kS51UartRule, 0x0000, 0x000A},               // polls
};

constexpr std::uint8_t kSfrs8051[] = {0x80, 0x81, 0x82, 0x83, 0x87, 0x88, 0x89, 0x8A, 0x8B, 0x8C,
                                      0x8D, 0x90, 0x98, 0xA0, 0xA8, 0xB0, 0xB8, 0xD0, 0xE0, 0xF0};
constexpr std::uint8_t kSfrs8052[] = {0xC8, 0xCA, 0xCB, 0xCC, 0xCD};

std::string ProgramPath(const char* name) {
    return std::string(ZANDREL_DIFF_PROGRAM_DIR) + "/" + name + ".ihx";
}

std::string Hex(unsigned v, int digits) {
    char b[16];
    std::snprintf(b, sizeof b, "0x%0*x", digits, v);
    return b;
}

std::uint8_t OurSfr(CEmulator& emu, std::uint8_t address) {
    switch (address) {
    case 0x80:
        return emu.PortLatch(0);
    case 0x90:
        return emu.PortLatch(1);
    case 0xA0:
        return emu.PortLatch(2);
    case 0xB0:
        return emu.PortLatch(3);
    default:
        return emu.Sfr(address);
    }
}

/// A board of the program's chip with cleared memories, the image loaded, just out of reset.
std::unique_ptr<CEmulator> LoadedBoard(const Program& program, const CHexImage& image) {
    BoardOptions options;
    options.chip = program.chip;
    auto emu = std::make_unique<CEmulator>(options);
    emu->FillMemories(0);
    LoadImage(*emu, image);
    emu->Reset();
    return emu;
}

// Names the program in test listings instead of dumping its bytes.
void PrintTo(const Program& program, std::ostream* out) {
    *out << program.name;
}

// After a disagreement: both run the program again one step at a time, and the first step
// after which the program counter or the step's cycles differ is shown with the steps before
// it. s51 folds a hardware interrupt call into the step that follows it; ours is folded alike.
std::string FirstDivergence(const Program& program, const CHexImage& image, const std::string& path,
                            std::uint64_t instructions, bool toFirstInterrupt = false) {
    constexpr std::uint64_t kMaxSteps = 15000;
    const std::uint64_t steps = instructions < kMaxSteps ? instructions : kMaxSteps;
    struct Step {
        unsigned pcBefore;
        unsigned pcAfter;
        unsigned cycles;
        bool interrupt;
        std::string text;
    };
    // One entry per step() of ours first; a step that ended with an interrupt call is then
    // folded with the first instruction of the handler, as s51 counts its steps.
    std::vector<Step> raw;
    auto emu = LoadedBoard(program, image);
    int afterInterrupt = -1;
    while (raw.size() < steps && afterInterrupt != 0) {
        Step s{emu->Pc(), 0, 0, false, ""};
        emu->Disassemble(emu->Pc(), s.text);
        const int cycles = emu->Step();
        if (cycles < 1) {
            break;
        }
        // A step that ends where an interrupt is due includes the call into the vector.
        s.interrupt = emu->LastStepWasInterrupt();
        if (s.interrupt) {
            s.text += ", then interrupt call";
            if (afterInterrupt < 0 && toFirstInterrupt) {
                afterInterrupt = 1;
            }
        }
        char timers[96];
        std::snprintf(timers, sizeof timers, "  TCON=%02X TL0=%02X TL1=%02X TL2=%02X IE=%02X",
                      emu->Sfr(0x88), emu->Sfr(0x8A), emu->Sfr(0x8B), emu->Sfr(0xCC),
                      emu->Sfr(0xA8));
        s.text += timers;
        s.pcAfter = emu->Pc();
        s.cycles = static_cast<unsigned>(cycles);
        raw.push_back(s);
        if (afterInterrupt > 0) {
            --afterInterrupt;
        }
    }
    if (toFirstInterrupt && afterInterrupt < 0) {
        return "no interrupt was taken";
    }
    std::vector<Step> ours;
    for (size_t k = 0; k < raw.size(); ++k) {
        Step s = raw[k];
        if (s.interrupt && k + 1 < raw.size()) {
            s.text += " and " + raw[k + 1].text;
            s.cycles += raw[k + 1].cycles;
            s.pcAfter = raw[k + 1].pcAfter;
            k += 1;
        } else if (s.interrupt) {
            break; // the fold is not complete
        }
        ours.push_back(s);
    }
    const bool is52 = program.chip != ChipType::k8051;
    std::vector<std::string> commands = {"fill iram 0 " + Hex(is52 ? 0xFF : 0x7F, 2) + " 0",
                                         "fill xram 0 0xffff 0", "file \"" + path + "\""};
    const size_t first = commands.size();
    commands.insert(commands.end(), ours.size(), "step");
    std::string output;
    if (S51Process::Run(is52 ? "52" : "51", commands, {}, output) != 0) {
        return "s51 could not be run again";
    }
    S51Transcript t(commands, output);
    for (size_t i = 0; i < ours.size(); ++i) {
        unsigned pc = 0;
        unsigned long ticks = 0;
        if (!t.Step(first + i, pc, ticks)) {
            return "s51 gave no step output";
        }
        // s51 charges one cycle less for the interrupt call (see kS51InterruptCallRule).
        const unsigned s51Cycles = ours[i].cycles - (ours[i].interrupt ? 1u : 0u);
        if (pc == ours[i].pcAfter && ticks == 12ul * s51Cycles) {
            continue;
        }
        std::string report = "first divergence at step " + std::to_string(i) + ":";
        for (size_t j = i >= 6 ? i - 6 : 0; j <= i; ++j) {
            unsigned p = 0;
            unsigned long k = 0;
            t.Step(first + j, p, k);
            char line[256];
            std::snprintf(line, sizeof line,
                          "\n  %04X %-40s ours: %u cycles, then %04X | s51: %lu cycles, then %04X",
                          ours[j].pcBefore, ours[j].text.c_str(), ours[j].cycles, ours[j].pcAfter,
                          k / 12, p);
            report += line;
        }
        return report;
    }
    return toFirstInterrupt ? "" : "no divergence within " + std::to_string(ours.size()) + " steps";
}

// Up to its first interrupt a program runs the same on both, so both must take that interrupt
// at the same instruction boundary: three machine cycles at least after the flag rose, the
// call made only at the end of an instruction.
TEST(InterruptLatency, FirstInterruptTakenWhereS51TakesIt) {
    // Timer interrupts only: s51 raises TI at another time (kS51UartRule).
    for (const char* name : {"timer0_irq", "irq_priority", "timer2_52"}) {
        const Program* program = nullptr;
        for (const Program& p : kPrograms) {
            if (std::string(p.name) == name) {
                program = &p;
            }
        }
        ASSERT_NE(program, nullptr) << name;
        const std::string path = ProgramPath(name);
        CHexImage image;
        std::string error;
        ASSERT_EQ(image.Load(path, error), 0) << error;
        EXPECT_EQ(FirstDivergence(*program, image, path, 15000, true), "") << name;
    }
}

class ProgramDiff : public ::testing::TestWithParam<Program> {};

TEST_P(ProgramDiff, AgreesWithS51) {
    const Program& program = GetParam();
    const std::string path = ProgramPath(program.name);
    CHexImage image;
    std::string error;
    ASSERT_EQ(image.Load(path, error), 0) << error;

    auto emu = LoadedBoard(program, image);
    const std::uint64_t start = emu->Cycles();
    std::uint64_t instructions = 0;
    while (!(emu->Code(emu->Pc()) == 0x80 &&
             emu->Code(static_cast<std::uint16_t>(emu->Pc() + 1)) == 0xFE)) {
        ASSERT_GE(emu->Step(), 1) << "reserved opcode at " << Hex(emu->Pc(), 4);
        ++instructions;
        ASSERT_LT(emu->Cycles() - start, kCycleLimit) << "the program does not end";
    }
    const std::uint16_t end = emu->Pc();
    const std::uint64_t cycles = emu->Cycles() - start;

    const bool is52 = program.chip != ChipType::k8051;
    const unsigned iramTop = is52 ? 0xFF : 0x7F;
    TempDir scratch;
    const std::string serialPath = scratch.Path("serial");

    std::vector<std::string> commands = {
        "fill iram 0 " + Hex(iramTop, 2) + " 0",
        "fill xram 0 0xffff 0",
        "file \"" + path + "\"",
        "break " + Hex(end, 4),
        "run",
        "state",
        "dump iram 0x00 " + Hex(iramTop, 2) + " 16",
        "dump sfr 0x80 0xff 16",
        "dump xram 0x0000 " + Hex(kXramChecked - 1, 4) + " 16",
    };
    std::string output;
    int rc = S51Process::Run(is52 ? "52" : "51", commands, {"-S", std::string("out=") + serialPath},
                             output);
    const std::string s51Serial = scratch.Read("serial");
    ASSERT_EQ(rc, 0) << "s51 could not be run";
    S51Transcript t(commands, output);
    ASSERT_TRUE(t.Complete()) << output.substr(0, 2000);

    unsigned s51Stop = 0;
    unsigned long long clocks = 0;
    std::vector<std::uint8_t> iram, sfrs, xram;
    ASSERT_TRUE(t.StopAddress(4, s51Stop));
    ASSERT_TRUE(t.TotalClocks(5, clocks));
    ASSERT_TRUE(t.Dump(6, 0x00, iramTop, iram));
    ASSERT_TRUE(t.Dump(7, 0x80, 0xFF, sfrs));
    ASSERT_TRUE(t.Dump(8, 0x0000, kXramChecked - 1, xram));

    EXPECT_EQ(s51Stop, end) << "s51 stopped elsewhere";
    EXPECT_EQ(clocks % 12, 0u);
    if (program.s51TimingRule) {
        std::printf("%s: s51 deviation: %s; machine cycles s51 %llu, ours %llu\n", program.name,
                    program.s51TimingRule, clocks / 12, static_cast<unsigned long long>(cycles));
    } else {
        EXPECT_EQ(clocks / 12, cycles) << "machine cycles from reset to the end";
    }

    int faults = 0;
    auto check = [&](const char* what, unsigned address, unsigned s51, unsigned ours) {
        if (s51 == ours || faults >= 24) {
            return;
        }
        const char* rule = S51Deviation({0, what, address, s51, ours, emu->Acc()});
        if (rule) {
            std::printf("%s: s51 deviation excused: %s %s: s51 %02X, ours %02X (%s)\n",
                        program.name, what, Hex(address, 2).c_str(), s51, ours, rule);
            return;
        }
        ++faults;
        ADD_FAILURE() << program.name << ": " << what << " " << Hex(address, 2) << ": s51 "
                      << Hex(s51, 2) << ", ours " << Hex(ours, 2);
    };
    // Registers, stack and timers hold timing too when the timing differs.
    if (!program.s51TimingRule) {
        for (unsigned a = 0; a <= iramTop; ++a) {
            check("iram", a, iram[a], emu->Iram(static_cast<std::uint8_t>(a)));
        }
        for (std::uint8_t s : kSfrs8051) {
            check("sfr", s, sfrs[s - 0x80u], OurSfr(*emu, s));
        }
        if (is52) {
            for (std::uint8_t s : kSfrs8052) {
                check("sfr", s, sfrs[s - 0x80u], OurSfr(*emu, s));
            }
        }
    }
    for (unsigned a = 0; a < kXramChecked; ++a) {
        if (program.s51TimingRule && a >= program.timingFirst && a <= program.timingLast) {
            continue;
        }
        check("xram", a, xram[a], emu->Xdata(static_cast<std::uint16_t>(a)));
    }

    if (HasFailure() && !program.s51TimingRule) {
        std::printf("%s: %s\n", program.name,
                    FirstDivergence(program, image, path, instructions).c_str());
    }

    // Let the last frame leave the line, then compare what went out.
    emu->Run(20000);
    std::string ourSerial;
    UartTxByte tx;
    while (emu->TakeTransmitted(tx)) {
        ourSerial += static_cast<char>(tx.data);
    }
    EXPECT_EQ(ourSerial, s51Serial) << "bytes sent by the UART";
}

INSTANTIATE_TEST_SUITE_P(Programs, ProgramDiff, ::testing::ValuesIn(kPrograms),
                         [](const ::testing::TestParamInfo<Program>& info) {
                             return std::string(info.param.name);
                         });

} // namespace

} // namespace zandrel
