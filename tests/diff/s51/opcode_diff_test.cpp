// Every opcode from many random machine states, one instruction at a time, on our emulator and
// on s51; registers, internal RAM, the SFRs, the external RAM touched and the cycles must agree.
//
// One s51 run takes a batch of cases. Internal RAM is carried from case to case (each case
// re-randomises the bytes its instruction works on), so a stray write that only one side makes
// still shows up in the next full comparison; the emulator is loaded with s51's state before
// each case, so one disagreement does not spread into the next.

#include "emu/emulator.h"
#include "emu/sfr_address.h"
#include "instruction_format.h"
#include "mcs51/opcode_table.h"
#include "s51_deviations.h"
#include "s51_process.h"
#include "s51_transcript.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace zandrel {

namespace {

// SFRs that instructions may change in these cases; every case sets them all.
// The timer registers and IP join them: with the timers stopped and IE clear they are plain
// storage, so instructions may work on them too.
constexpr std::uint8_t kCoreSfrs[] = {sfr::kSp,     sfr::kDpl, sfr::kDph, sfr::kP1,   sfr::kP2,
                                      sfr::kPsw,    sfr::kAcc, sfr::kB,   sfr::kTmod, sfr::kTl0,
                                      sfr::kTl1,    sfr::kTh0, sfr::kTh1, sfr::kIp,   sfr::kRcap2l,
                                      sfr::kRcap2h, sfr::kTl2, sfr::kTh2};
// The SFRs of an 8052, compared in full every few cases.
constexpr std::uint8_t kAllSfrs[] = {0x80, 0x81, 0x82, 0x83, 0x87, 0x88, 0x89, 0x8A, 0x8B,
                                     0x8C, 0x8D, 0x90, 0x98, 0x99, 0xA0, 0xA8, 0xB0, 0xB8,
                                     0xC8, 0xCA, 0xCB, 0xCC, 0xCD, 0xD0, 0xE0, 0xF0};
// Direct and bit operands stay in RAM or in the SFRs above that have no side effects, so no
// case starts a timer or enables an interrupt behind the comparison's back.
constexpr std::uint8_t kSafeDirectSfrs[] = {0x81, 0x82, 0x83, 0x89, 0x8A, 0x8B, 0x8C, 0x8D, 0x90,
                                            0xA0, 0xB8, 0xCA, 0xCB, 0xCC, 0xCD, 0xD0, 0xE0, 0xF0};
constexpr std::uint8_t kSafeBitBytes[] = {0x90, 0xA0, 0xB8, 0xD0, 0xE0, 0xF0};

constexpr int kFullSfrEvery = 8;

int StatesPerOpcode() {
    const char* env = std::getenv("ZANDREL_DIFF_STATES");
    int n = env ? std::atoi(env) : 0;
    return n > 0 ? n : 48;
}

unsigned Seed() {
    const char* env = std::getenv("ZANDREL_DIFF_SEED");
    return env ? static_cast<unsigned>(std::strtoul(env, nullptr, 0)) : 0x8051u;
}

std::string Hex2(unsigned v) {
    char b[8];
    std::snprintf(b, sizeof b, "0x%02x", v & 0xFF);
    return b;
}

std::string Hex4(unsigned v) {
    char b[8];
    std::snprintf(b, sizeof b, "0x%04x", v & 0xFFFF);
    return b;
}

struct Case {
    std::uint8_t bytes[3] = {0, 0, 0};
    int length = 1;
    std::uint16_t pc = 0;
    std::vector<std::pair<std::uint8_t, std::uint8_t>> iramSets;
    std::uint8_t sfrValues[sizeof kCoreSfrs] = {};
    std::vector<std::pair<std::uint16_t, std::uint8_t>> xramSets;
    std::vector<std::pair<std::uint16_t, std::uint8_t>> codeSets;
    std::vector<std::uint16_t> xramWatch;
    std::uint32_t movcSum = 0;
    bool fullSfr = false;

    /// The value the case gives one of kCoreSfrs.
    std::uint8_t Sfr(std::uint8_t address) const {
        for (size_t i = 0; i < sizeof kCoreSfrs; ++i) {
            if (kCoreSfrs[i] == address) {
                return sfrValues[i];
            }
        }
        return 0;
    }
    size_t stepCommand = 0;
    size_t iramCommand = 0;
    size_t sfrCommand = 0;
    size_t fullSfrCommand = 0;
    std::vector<size_t> xramCommands;
};

class CaseGenerator {
public:
    explicit CaseGenerator(unsigned seed) : m_rng(seed) {}

    std::uint8_t Byte() { return static_cast<std::uint8_t>(m_rng() & 0xFF); }
    unsigned Below(unsigned n) { return static_cast<unsigned>(m_rng() % n); }

    std::uint8_t Direct() {
        if (Below(100) < 65) {
            return static_cast<std::uint8_t>(Below(0x80));
        }
        return kSafeDirectSfrs[Below(sizeof kSafeDirectSfrs)];
    }

    std::uint8_t Bit() {
        if (Below(100) < 65) {
            return static_cast<std::uint8_t>(Below(0x80));
        }
        return static_cast<std::uint8_t>(kSafeBitBytes[Below(sizeof kSafeBitBytes)] + Below(8));
    }

    std::uint8_t StackPointer() {
        switch (Below(16)) {
        case 0:
            return 0xFF;
        case 1:
            return 0xFE;
        case 2:
            return 0x07;
        default:
            return static_cast<std::uint8_t>(0x08 + Below(0xF0));
        }
    }

    Case Make(std::uint8_t op) {
        Case c;
        std::string format = InstructionFormat(op);
        c.length = 1 + static_cast<int>(format.size());
        c.bytes[0] = op;
        for (size_t i = 0; i < format.size(); ++i) {
            std::uint8_t v;
            switch (format[i]) {
            case 'D':
            case 'S':
            case 'T':
                v = Direct();
                break;
            case 'B':
                v = Bit();
                break;
            default:
                v = Byte();
                break;
            }
            c.bytes[i + 1] = v;
        }
        c.pc = static_cast<std::uint16_t>(Below(0xFFFD));
        if (Below(8) == 0) { // near a 2 KB page end, for AJMP/ACALL and relative jumps
            c.pc = static_cast<std::uint16_t>((c.pc | 0x07FF) - Below(3));
            if (c.pc > 0xFFFC) {
                c.pc = 0xFFFC;
            }
        }

        std::uint8_t a = Byte();
        std::uint8_t psw = static_cast<std::uint8_t>((Byte() & 0xFE) | __builtin_parity(a));
        std::uint8_t sp = StackPointer();
        std::uint8_t dpl = Byte();
        std::uint8_t dph = Byte();
        std::uint8_t p2 = Byte();
        if (TouchesExternalData(op)) { // the board's data RAM ends at 7FFFh
            dph &= 0x7F;
            p2 &= 0x7F;
        }
        std::uint8_t values[] = {sp,     dpl,    dph,    Byte(), p2,     psw,
                                 a,      Byte(), Byte(), Byte(), Byte(), Byte(),
                                 Byte(), Byte(), Byte(), Byte(), Byte(), Byte()};
        static_assert(sizeof values == sizeof kCoreSfrs);
        for (size_t i = 0; i < sizeof values; ++i) {
            c.sfrValues[i] = values[i];
        }

        // The bytes the instruction will address get fresh values: what RET, RETI and POP read,
        // the direct operands, then the register bank (so R0 and R1 are what they are set to
        // here) and last the byte @Ri points at.
        for (int d = -1; d <= 1; ++d) {
            c.iramSets.push_back({static_cast<std::uint8_t>(sp + d), Byte()});
        }
        for (size_t i = 0; i < format.size(); ++i) {
            std::uint8_t v = c.bytes[i + 1];
            bool direct = format[i] == 'D' || format[i] == 'S' || format[i] == 'T';
            if (direct && v < 0x80) {
                c.iramSets.push_back({v, Byte()});
            } else if (format[i] == 'B' && v < 0x80) {
                c.iramSets.push_back({static_cast<std::uint8_t>(0x20 + (v >> 3)), Byte()});
            }
        }
        std::uint8_t bank = static_cast<std::uint8_t>(psw & 0x18);
        std::uint8_t r0 = Byte();
        std::uint8_t r1 = Byte();
        c.iramSets.push_back({static_cast<std::uint8_t>(bank + 0), r0});
        c.iramSets.push_back({static_cast<std::uint8_t>(bank + 1), r1});
        for (int n = 2; n < 8; ++n) {
            c.iramSets.push_back({static_cast<std::uint8_t>(bank + n), Byte()});
        }
        if ((op & 0x0F) == 6 || (op & 0x0F) == 7) {
            std::uint8_t target = (op & 1) ? r1 : r0;
            if (target != bank + 0 && target != bank + 1) {
                c.iramSets.push_back({target, Byte()});
            }
        }

        if (TouchesExternalData(op)) {
            std::uint16_t address =
                (op & 0x0F) == 0 ? static_cast<std::uint16_t>(dph << 8 | dpl)
                                 : static_cast<std::uint16_t>(p2 << 8 | ((op & 1) ? r1 : r0));
            c.xramSets.push_back({address, Byte()});
            c.xramWatch.push_back(address);
        }
        if (op == 0x93) { // MOVC A,@A+DPTR
            c.movcSum = static_cast<std::uint32_t>((dph << 8 | dpl) + a);
        } else if (op == 0x83) { // MOVC A,@A+PC
            c.movcSum = static_cast<std::uint32_t>(c.pc + 1 + a);
        }
        if (op == 0x83 || op == 0x93) {
            c.codeSets.push_back({static_cast<std::uint16_t>(c.movcSum), Byte()});
        }
        return c;
    }

private:
    std::mt19937 m_rng;
};

// Appends the s51 commands of one case and notes where its outputs will be.
void AddCommands(Case& c, std::vector<std::string>& commands) {
    for (const auto& [address, value] : c.iramSets) {
        commands.push_back("set mem iram " + Hex2(address) + " " + Hex2(value));
    }
    for (size_t i = 0; i < sizeof kCoreSfrs; ++i) {
        commands.push_back("set mem sfr " + Hex2(kCoreSfrs[i]) + " " + Hex2(c.sfrValues[i]));
    }
    for (const auto& [address, value] : c.xramSets) {
        commands.push_back("set mem xram " + Hex4(address) + " " + Hex2(value));
    }
    for (const auto& [address, value] : c.codeSets) {
        commands.push_back("set mem rom " + Hex4(address) + " " + Hex2(value));
    }
    std::string code = "set mem rom " + Hex4(c.pc);
    for (int i = 0; i < c.length; ++i) {
        code += " " + Hex2(c.bytes[i]);
    }
    commands.push_back(code);
    commands.push_back("pc " + Hex4(c.pc));
    c.stepCommand = commands.size();
    commands.push_back("step");
    c.iramCommand = commands.size();
    commands.push_back("dump iram 0x00 0xff 16");
    c.sfrCommand = commands.size();
    std::string get = "get sfr";
    for (std::uint8_t s : kCoreSfrs) {
        get += " " + Hex2(s);
    }
    commands.push_back(get);
    if (c.fullSfr) {
        c.fullSfrCommand = commands.size();
        commands.push_back("dump sfr 0x80 0xff 16");
    }
    for (std::uint16_t address : c.xramWatch) {
        c.xramCommands.push_back(commands.size());
        commands.push_back("dump xram " + Hex4(address) + " " + Hex4(address));
    }
}

std::string Describe(const Case& c, CEmulator& emu) {
    std::string text;
    emu.Disassemble(c.pc, text);
    char b[96];
    std::snprintf(b, sizeof b, "%04X:", c.pc);
    std::string out = b;
    for (int i = 0; i < c.length; ++i) {
        std::snprintf(b, sizeof b, " %02X", c.bytes[i]);
        out += b;
    }
    out += "  " + text + "  [";
    for (size_t i = 0; i < sizeof kCoreSfrs; ++i) {
        std::snprintf(b, sizeof b, "%s%02X=%02X", i ? " " : "", kCoreSfrs[i], c.sfrValues[i]);
        out += b;
    }
    return out + "]";
}

class Comparison {
public:
    Comparison(const Case& c, std::uint8_t ourAcc, std::uint8_t ourTmod)
        : m_case(c), m_ourAcc(ourAcc), m_ourTmod(ourTmod) {}

    void Check(const char* what, unsigned address, unsigned s51, unsigned ours) {
        if (s51 == ours) {
            return;
        }
        const char* rule = S51Deviation({m_case.bytes[0], what, address, s51, ours, m_ourAcc,
                                         m_case.movcSum, m_case.Sfr(sfr::kTmod), m_ourTmod});
        char b[160];
        std::snprintf(b, sizeof b, "%s %02X: s51 %02X, ours %02X", what, address, s51, ours);
        if (rule) {
            m_excused.push_back(std::string(b) + " (" + rule + ")");
        } else {
            m_faults.push_back(b);
        }
    }

    const std::vector<std::string>& faults() const { return m_faults; }
    const std::vector<std::string>& excused() const { return m_excused; }

private:
    const Case& m_case;
    std::uint8_t m_ourAcc;
    std::uint8_t m_ourTmod;
    std::vector<std::string> m_faults;
    std::vector<std::string> m_excused;
};

void LoadState(CEmulator& emu, const Case& c, const std::vector<std::uint8_t>& iram) {
    for (int a = 0; a < 256; ++a) {
        emu.SetIram(static_cast<std::uint8_t>(a), iram[static_cast<size_t>(a)]);
    }
    for (size_t i = 0; i < sizeof kCoreSfrs; ++i) {
        std::uint8_t v = c.sfrValues[i];
        switch (kCoreSfrs[i]) {
        case sfr::kSp:
            emu.SetSp(v);
            break;
        case sfr::kPsw:
            emu.SetPsw(v);
            break;
        case sfr::kAcc:
            emu.SetAcc(v);
            break;
        case sfr::kB:
            emu.SetB(v);
            break;
        default:
            emu.SetSfr(kCoreSfrs[i], v);
            break;
        }
    }
    for (const auto& [address, value] : c.iramSets) {
        emu.SetIram(address, value);
    }
    for (const auto& [address, value] : c.xramSets) {
        emu.SetXdata(address, value);
    }
    for (const auto& [address, value] : c.codeSets) {
        emu.SetCode(address, value);
    }
    for (int i = 0; i < c.length; ++i) {
        emu.SetCode(static_cast<std::uint16_t>(c.pc + i), c.bytes[i]);
    }
    emu.SetPc(c.pc);
}

std::uint8_t OurSfr(CEmulator& emu, std::uint8_t address) {
    switch (address) {
    case sfr::kP0:
        return emu.PortLatch(0);
    case sfr::kP1:
        return emu.PortLatch(1);
    case sfr::kP2:
        return emu.PortLatch(2);
    case sfr::kP3:
        return emu.PortLatch(3);
    case sfr::kPsw:
        return emu.Psw();
    default:
        return emu.Sfr(address);
    }
}

class OpcodeDiff : public ::testing::TestWithParam<int> {};

TEST_P(OpcodeDiff, AgreesWithS51) {
    const int group = GetParam();
    CaseGenerator gen(Seed() * 31u + static_cast<unsigned>(group));
    const int states = StatesPerOpcode();

    std::vector<Case> cases;
    for (int s = 0; s < states; ++s) {
        for (int low = 0; low < 16; ++low) {
            std::uint8_t op = static_cast<std::uint8_t>(group << 4 | low);
            if (op == 0xA5) { // reserved: no instruction to compare
                continue;
            }
            cases.push_back(gen.Make(op));
            cases.back().fullSfr = cases.size() % kFullSfrEvery == 0;
        }
    }

    std::vector<std::uint8_t> iram(256);
    std::vector<std::string> commands;
    std::string init = "set mem iram 0x00";
    for (auto& b : iram) {
        b = gen.Byte();
        init += " " + Hex2(b);
    }
    commands.push_back(init);
    for (Case& c : cases) {
        AddCommands(c, commands);
    }

    std::string output;
    ASSERT_EQ(S51Process::Run("52", commands, {}, output), 0)
        << "s51 could not be run: " << S51Process::Program();
    S51Transcript transcript(commands, output);
    ASSERT_TRUE(transcript.Complete()) << "s51 did not execute every command";

    BoardOptions options;
    options.chip = ChipType::k8052;
    CEmulator emu(options);
    emu.Reset();

    int faults = 0;
    int excused = 0;
    for (const Case& c : cases) {
        LoadState(emu, c, iram);
        std::string description = Describe(c, emu);
        const std::uint64_t before = emu.Cycles();
        const int cycles = emu.Step();
        ASSERT_GE(cycles, 1) << description;
        ASSERT_EQ(emu.Cycles() - before, static_cast<std::uint64_t>(cycles)) << description;

        unsigned s51Pc = 0;
        unsigned long ticks = 0;
        std::vector<std::uint8_t> s51Iram;
        int named[256];
        ASSERT_TRUE(transcript.Step(c.stepCommand, s51Pc, ticks)) << description;
        ASSERT_TRUE(transcript.Dump(c.iramCommand, 0x00, 0xFF, s51Iram)) << description;
        transcript.NamedValues(c.sfrCommand, named);

        Comparison cmp(c, emu.Acc(), emu.Sfr(sfr::kTmod));
        cmp.Check("PC", 0, s51Pc >> 8, emu.Pc() >> 8);
        cmp.Check("PC", 1, s51Pc & 0xFF, emu.Pc() & 0xFFu);
        cmp.Check("cycles", 0, static_cast<unsigned>(ticks / 12), static_cast<unsigned>(cycles));
        for (int a = 0; a < 256; ++a) {
            cmp.Check("iram", static_cast<unsigned>(a), s51Iram[static_cast<size_t>(a)],
                      emu.Iram(static_cast<std::uint8_t>(a)));
        }
        for (std::uint8_t s : kCoreSfrs) {
            ASSERT_GE(named[s], 0) << description << ": s51 did not show SFR " << Hex2(s);
            cmp.Check("sfr", s, static_cast<unsigned>(named[s]), OurSfr(emu, s));
        }
        if (c.fullSfr) {
            std::vector<std::uint8_t> all;
            ASSERT_TRUE(transcript.Dump(c.fullSfrCommand, 0x80, 0xFF, all)) << description;
            for (std::uint8_t s : kAllSfrs) {
                cmp.Check("sfr", s, all[s - 0x80u], OurSfr(emu, s));
            }
        }
        for (size_t i = 0; i < c.xramWatch.size(); ++i) {
            std::vector<std::uint8_t> x;
            ASSERT_TRUE(transcript.Dump(c.xramCommands[i], c.xramWatch[i], c.xramWatch[i], x));
            cmp.Check("xram", c.xramWatch[i], x[0], emu.Xdata(c.xramWatch[i]));
        }

        for (const std::string& e : cmp.excused()) {
            if (excused++ < 4) {
                std::printf("s51 deviation excused: %s: %s\n", description.c_str(), e.c_str());
            }
        }
        if (!cmp.faults().empty()) {
            std::string all;
            for (const std::string& f : cmp.faults()) {
                all += "\n    " + f;
            }
            ADD_FAILURE() << description << all;
            if (++faults >= 20) {
                FAIL() << "too many disagreements, stopping";
            }
        }
        iram = s51Iram; // s51's state carries into the next case
    }
    if (excused > 0) {
        std::printf("%d disagreement(s) excused as known s51 deviations\n", excused);
    }
}

// The test's own reading of the encoding and the emulator's table must agree on every length;
// the s51 runs then check both against a third.
TEST(InstructionFormat, LengthsAgreeWithTheEmulatorTable) {
    for (int op = 0; op < 256; ++op) {
        const std::uint8_t code = static_cast<std::uint8_t>(op);
        EXPECT_EQ(OpcodeTable()[code].length, 1 + InstructionFormat(code).size()) << Hex2(code);
    }
}

INSTANTIATE_TEST_SUITE_P(Opcodes, OpcodeDiff, ::testing::Range(0, 16),
                         [](const ::testing::TestParamInfo<int>& info) {
                             char b[16];
                             std::snprintf(b, sizeof b, "Opcodes%X0to%XF", info.param, info.param);
                             return std::string(b);
                         });

} // namespace

} // namespace zandrel
