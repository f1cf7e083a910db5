// An interrupt request flag set by an instruction, on s51 and on ours: the return address the
// call pushes shows after which instruction each took it. s51 takes it directly after the
// setting instruction; ours lets one more run (kS51SoftwareFlagRule). Both sides are run, so
// a change on either shows up.

#include "emu/emulator.h"
#include "emu/sfr_address.h"
#include "s51_deviations.h"
#include "s51_process.h"
#include "s51_transcript.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace zandrel {

namespace {

constexpr std::uint16_t kOrg = 0x0100;

struct Case {
    const char* name;
    std::vector<std::uint8_t> setter;
    std::uint8_t ie;
    std::uint8_t tcon; ///< before the setter: IT0/IT1 for the edge requests
    std::uint16_t vector;
};

const Case kCases[] = {
    {"SETB TF0", {0xD2, 0x8D}, 0x82, 0x00, 0x000B},
    {"SETB IE0", {0xD2, 0x89}, 0x81, 0x01, 0x0003},
    {"SETB TF1", {0xD2, 0x8F}, 0x88, 0x00, 0x001B},
    {"MOV TCON,#20h", {0x75, 0x88, 0x20}, 0x82, 0x00, 0x000B},
    {"SETB TI", {0xD2, 0x99}, 0x90, 0x00, 0x0023},
};

std::string Hex(unsigned v, int digits) {
    char b[16];
    std::snprintf(b, sizeof b, "0x%0*x", digits, v);
    return b;
}

/// NOP, the setter, MUL AB, INC A, INC A; the vector holds INC 30h and RETI.
std::vector<std::uint8_t> Program(const Case& c) {
    std::vector<std::uint8_t> code(1 + c.setter.size() + 3, 0x04);
    code[0] = 0x00;
    std::copy(c.setter.begin(), c.setter.end(), code.begin() + 1);
    code[1 + c.setter.size()] = 0xA4;
    return code;
}

unsigned OurReturnAddress(const Case& c) {
    CEmulator emu;
    const std::uint8_t handler[] = {0x05, 0x30, 0x32};
    emu.LoadEprom(c.vector, handler, sizeof handler);
    const std::vector<std::uint8_t> code = Program(c);
    emu.LoadEprom(kOrg, code.data(), code.size());
    emu.SetSfr(sfr::kTcon, c.tcon);
    emu.SetSfr(sfr::kIe, c.ie);
    emu.SetPc(kOrg);
    for (int i = 0; i < 4 && !emu.LastStepWasInterrupt(); ++i) {
        emu.Step();
    }
    return emu.LastStepWasInterrupt() ? (emu.Iram(0x09) << 8) | emu.Iram(0x08) : 0;
}

bool S51ReturnAddress(const Case& c, unsigned& address) {
    std::string code = "set mem rom " + Hex(kOrg, 4);
    for (std::uint8_t b : Program(c)) {
        code += " " + Hex(b, 2);
    }
    std::vector<std::string> commands = {
        "set mem rom " + Hex(c.vector, 4) + " 0x05 0x30 0x32",
        code,
        "set mem sfr 0x88 " + Hex(c.tcon, 2),
        "set mem sfr 0xa8 " + Hex(c.ie, 2),
        "pc " + Hex(kOrg, 4),
        "step",
        "step",
        "step",
        "dump iram 0x08 0x09",
    };
    std::string output;
    if (S51Process::Run("51", commands, {}, output) != 0) {
        return false;
    }
    S51Transcript t(commands, output);
    std::vector<std::uint8_t> stack;
    if (!t.Complete() || !t.Dump(8, 0x08, 0x09, stack)) {
        return false;
    }
    address = (stack[1] << 8) | stack[0];
    return true;
}

TEST(SoftwareSetFlag, OursRunsOneMoreInstructionWhereS51CallsAtOnce) {
    for (const Case& c : kCases) {
        const unsigned afterSetter = kOrg + 1 + static_cast<unsigned>(c.setter.size());
        unsigned s51 = 0;
        ASSERT_TRUE(S51ReturnAddress(c, s51)) << "s51 could not be run";
        EXPECT_EQ(OurReturnAddress(c), afterSetter + 1) << c.name << ": MUL AB runs first";
        EXPECT_EQ(s51, afterSetter) << c.name << ": s51 no longer calls at once";
        std::printf("%s: s51 deviation: %s; s51 returns to %04X, ours to %04X\n", c.name,
                    kS51SoftwareFlagRule, s51, afterSetter + 1);
    }
}

} // namespace

} // namespace zandrel
