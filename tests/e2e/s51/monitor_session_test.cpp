// The monitor images on s51: a canned session of command bytes is the serial input file, and
// the bytes s51's UART sends out must be the monitor's answers, byte for byte. The session
// ends with 89h, which jumps to 8000h, where a breakpoint ends the simulation.
#include "child_process.h"
#include "symbol_table.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <sys/wait.h>

namespace zandrel {

namespace {

constexpr int kAny = -1;

// One command of the session and what the monitor must answer (kAny: any byte).
struct Exchange {
    std::string what;
    std::vector<int> send;
    std::vector<int> expect;
};

struct Image {
    const char* name;
    const char* cpu; // s51 -t
    int tmod;        // TMOD as the monitor leaves it to the program: timer 1 as baud clock or not
    const char* crystal = "11.0592M";
    /// s51 commands that stand in for a baud clock s51 does not simulate.
    const char* clock = "";
};

// s51 simulates no 80535, but the C517 of the same family, whose SFRs the monitor's 80535 image
// uses at the same addresses (IP0, IP1, ADCON, IEN1, P4, P5). It does not simulate the internal
// baud-rate generator that ADCON's BD switches on (its UART takes timer 1 or timer 2 only), so
// timer 2 clocks the UART in its place: RCLK and TCLK with a reload of FFD9h, which the 80535
// monitor never touches before its 89h. Everything else runs as the monitor programs it.
const char* const kC517BaudClock = "set mem sfr 0xca 0xd9\n"
                                   "set mem sfr 0xcb 0xff\n"
                                   "set mem sfr 0xc8 0x34\n";

void PrintTo(const Image& image, std::ostream* os) {
    *os << image.name << " on s51 -t " << image.cpu;
}

// Value of a label in the image's assembler symbol table; -1 if missing.
int MonitorSymbol(const std::string& image, const std::string& label) {
    return SymbolTableValue(
        std::string(ZANDREL_FIRMWARE_BUILD_DIR) + "/" + image + "/" + image + ".sym", label);
}

// A download record as the PC sends it, with its checksum (spoilt by `spoil`).
std::vector<int> Record(int address, const std::vector<int>& data, int spoil = 0) {
    std::vector<int> bytes{0x87, static_cast<int>(data.size()), address >> 8, address & 0xFF};
    bytes.insert(bytes.end(), data.begin(), data.end());
    int sum = 0;
    for (std::size_t i = 1; i < bytes.size(); ++i) {
        sum += bytes[i];
    }
    bytes.push_back((0x100 - (sum & 0xFF) + spoil) & 0xFF);
    return bytes;
}

// Runs s51 on the image with the serial input; returns what its UART sent, or false.
bool RunS51(const Image& image, const std::vector<std::uint8_t>& input,
            std::vector<std::uint8_t>& output, std::string& error) {
    char pattern[] = "/tmp/zandrel-s51-XXXXXX";
    if (!mkdtemp(pattern)) {
        error = "no temporary directory";
        return false;
    }
    const std::string dir = pattern;
    const std::string in = dir + "/in.bin";
    const std::string out = dir + "/out.bin";
    const std::string script = dir + "/session.cmd";
    {
        std::ofstream f(in, std::ios::binary);
        f.write(reinterpret_cast<const char*>(input.data()),
                static_cast<std::streamsize>(input.size()));
    }
    {
        // uart0_check_often: s51 otherwise looks at its input file only now and then and
        // loses bytes. The decoder makes xdata 8000h-FFFFh the code RAM, as on the board.
        std::ofstream f(script);
        f << "expression uart0_check_often=1\n"
          << "memory create addressdecoder xram 0x8000 0xffff rom_chip 0x8000\n"
          << "file \"" << ZANDREL_BIN_DIR << "/" << image.name << ".hex\"\n"
          << "fill iram 0 0xff 0\n"
          << "fill xram 0 0x7fff 0\n"
          << "fill rom 0x8000 0xffff 0\n"
          << image.clock << "break 0x8000\n"
          << "run\n"
          << "quit\n";
    }

    CChildProcess s51;
    int status = 0;
    bool finished = false;
    if (s51.Start({ZANDREL_S51_PATH, "-t", image.cpu, "-X", image.crystal, "-S",
                   "in=" + in + ",out=" + out, "-C", script})) {
        finished = s51.Wait(120000, status);
        if (!finished) {
            s51.Stop(SIGKILL);
            error = "s51 did not reach the end of the session";
        }
    } else {
        error = "s51 could not be started";
    }
    std::ifstream f(out, std::ios::binary);
    output.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    return finished && WIFEXITED(status) && WEXITSTATUS(status) != 127;
}

class MonitorOnS51 : public ::testing::TestWithParam<Image> {};

TEST_P(MonitorOnS51, CannedSession) {
    const std::string image = GetParam().name;
    const int breakEntry = MonitorSymbol(image, "break_entry");
    ASSERT_GT(breakEntry, 0) << "symbol table of " << image;

    // A program to step through: MOV A,#12h; INC A; MOV R2,A; LCALL 8108h; NOP;
    // 8108h: INC R3; RET.
    const std::vector<int> program{0x74, 0x12, 0x04, 0xFA, 0x12, 0x81, 0x08, 0x00, 0x0B, 0x22};
    const std::vector<Exchange> session = {
        {"probe", {0x81}, {'K'}},
        {"write registers",
         {0x9F, 0x5A, 0xA5, 0x30, 0x12, 0x34, 0x00, 0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17},
         {'U'}},
        {"read registers",
         {0x9D},
         {0x5A, 0xA5, 0x30, 0x12, 0x34, 0x00, 0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17}},
        {"write PSW: bank 2", {0x9B, 0xD0, 0x10}, {'U'}},
        {"read bank 2", {0x9D}, {0x5A, 0xA5, 0x30, 0x12, 0x34, 0x10, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"write PSW: bank 0", {0x9B, 0xD0, 0x00}, {'U'}},
        {"write internal RAM", {0xA7, 0x40, 0xC3}, {'U'}},
        {"read internal RAM", {0xA5, 0x40}, {0xC3}},
        {"read R3 of bank 0", {0xA5, 0x03}, {0x13}},
        {"write external RAM", {0xA3, 0x12, 0x34, 0x77}, {'U'}},
        {"read external RAM", {0xA1, 0x12, 0x34}, {0x77}},
        {"write into the work area", {0xA3, 0x7F, 0x10, 0x00}, {'0'}},
        {"good record", Record(0x8100, program), {'1'}},
        {"bad record", Record(0x8200, {0x01, 0x02}, 1), {'0'}},
        {"read code", {0xA9, 0x81, 0x00}, {0x74}},
        {"read code RAM as external data", {0xA1, 0x81, 0x08}, {0x0B}},
        {"plant a breakpoint", {0x93, 0x81, 0x04}, {0x12, 0x81, 0x08}},
        {"patch byte 0", {0xA9, 0x81, 0x04}, {0x12}},
        {"patch byte 1", {0xA9, 0x81, 0x05}, {breakEntry >> 8}},
        {"patch byte 2", {0xA9, 0x81, 0x06}, {breakEntry & 0xFF}},
        {"lift it", {0x95, 0x81, 0x04, 0x12, 0x81, 0x08}, {'U'}},
        {"lifted", {0xA9, 0x81, 0x05}, {0x81}},
        // The program's copies: deaf UART, another rate, power-down; the steps below run with
        // them and the monitor still answers at its own rate.
        {"write SCON: the program's copy", {0x9B, 0x98, 0x00}, {'U'}},
        {"write TH1: the program's copy", {0x9B, 0x8D, 0x12}, {'U'}},
        {"write PCON with PD: not kept", {0x9B, 0x87, 0x02}, {'U'}},
        {"probe after the writes", {0x81}, {'K'}},
        {"step MOV A,#12h", {0x91, 0x00, 0x81}, {0x81, 0x02}},
        {"step INC A", {0x91, 0x02, 0x81}, {0x81, 0x03}},
        {"step MOV R2,A", {0x91, 0x03, 0x81}, {0x81, 0x04}},
        {"registers after three steps",
         {0x9D},
         {0x13, 0xA5, 0x30, 0x12, 0x34, 0x01, 0x10, 0x11, 0x13, 0x13, 0x14, 0x15, 0x16, 0x17}},
        {"step LCALL", {0x91, 0x04, 0x81}, {0x81, 0x08}},
        {"stack after the call",
         {0x9D},
         {0x13, 0xA5, 0x32, 0x12, 0x34, 0x01, 0x10, 0x11, 0x13, 0x13, 0x14, 0x15, 0x16, 0x17}},
        {"return address on the stack", {0xA5, 0x31}, {0x07}},
        {"step INC R3", {0x91, 0x08, 0x81}, {0x81, 0x09}},
        {"step RET", {0x91, 0x09, 0x81}, {0x81, 0x07}},
        {"registers after the return",
         {0x9D},
         {0x13, 0xA5, 0x30, 0x12, 0x34, 0x01, 0x10, 0x11, 0x13, 0x14, 0x14, 0x15, 0x16, 0x17}},
        {"stop while stopped: the PC", {0x8D}, {0x81, 0x07}},
    };

    // The SFR block: the program's copies, the UART set-up and the reset values of the ports.
    std::vector<int> sfr(128, kAny);
    sfr[0x80 - 0x80] = 0xFF; // P0
    sfr[0x81 - 0x80] = 0x30; // SP
    sfr[0x82 - 0x80] = 0x34; // DPL
    sfr[0x83 - 0x80] = 0x12; // DPH
    sfr[0x87 - 0x80] = 0x00; // PCON: the program's copy, PD dropped
    sfr[0x89 - 0x80] = GetParam().tmod;
    sfr[0x8D - 0x80] = 0x12; // TH1: the program's copy
    sfr[0x98 - 0x80] = 0x00; // SCON: the program's copy
    sfr[0x90 - 0x80] = 0xFF; // P1
    sfr[0xA0 - 0x80] = 0xFF; // P2
    sfr[0xB0 - 0x80] = 0xFF; // P3, P3.2 released after the steps
    sfr[0xD0 - 0x80] = 0x01; // PSW as the program left it
    sfr[0xE0 - 0x80] = 0x13; // ACC
    sfr[0xF0 - 0x80] = 0xA5; // B
    sfr.push_back('U');

    std::vector<std::uint8_t> input{0x00, 0x00};
    std::vector<int> expected;
    std::vector<std::pair<std::size_t, std::string>> starts; // where each answer begins
    auto add = [&](const std::string& what, const std::vector<int>& send,
                   const std::vector<int>& answer) {
        for (int b : send) {
            input.push_back(static_cast<std::uint8_t>(b));
        }
        // Idle bytes (00h is no command) while the answer goes out: the UART would overrun.
        // Twice its length: at 115200 Bd s51 delivers them faster than the monitor sends a long
        // answer (the SFR block), and the command behind them would be overrun.
        input.insert(input.end(), 2 * answer.size() + 2, 0x00);
        starts.emplace_back(expected.size(), what);
        expected.insert(expected.end(), answer.begin(), answer.end());
    };
    for (const Exchange& e : session) {
        add(e.what, e.send, e.expect);
    }
    add("SFR block", {0x97}, sfr);
    add("start without debugging", {0x89}, {'U'});

    std::vector<std::uint8_t> output;
    std::string error;
    ASSERT_TRUE(RunS51(GetParam(), input, output, error)) << error;
    ASSERT_EQ(output.size(), expected.size()) << "bytes sent by the monitor";
    for (std::size_t i = 0; i < expected.size(); ++i) {
        if (expected[i] == kAny) {
            continue;
        }
        std::size_t s = 0;
        while (s + 1 < starts.size() && starts[s + 1].first <= i) {
            ++s;
        }
        EXPECT_EQ(output[i], expected[i])
            << starts[s].second << ", answer byte " << i - starts[s].first;
    }
}

std::string ImageName(const ::testing::TestParamInfo<Image>& info) {
    return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(
    Images, MonitorOnS51,
    ::testing::Values(Image{"mon5112", "51", 0x20}, Image{"mon5124", "51", 0x20},
                      Image{"mon5148", "52", 0x20}, Image{"mon5196", "52", 0x20},
                      Image{"mon5119", "52", 0x20}, Image{"mon5157", "51", 0x20},
                      Image{"mon5211", "52", 0x00},
                      Image{"mon535", "517", 0x00, "12M", kC517BaudClock}),
    ImageName);

} // namespace

} // namespace zandrel
