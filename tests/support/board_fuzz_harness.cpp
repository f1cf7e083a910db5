#include "support/board_fuzz_harness.h"

#include "board_setup.h"
#include "command_line.h"
#include "emu/emulator.h"
#include "hex_image.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace zandrel {

namespace {
constexpr double kMonitorBaud = 9600;
constexpr std::uint64_t kFrameCycles = 1000; // one 8N1 frame at 9600 Bd, 11.0592 MHz, rounded up
constexpr std::uint64_t kBootCycles = 20000;

// Reads the input one byte at a time; zeros once it is used up.
class Input {
public:
    explicit Input(std::span<const std::uint8_t> data) : m_data(data) {}
    std::uint8_t Byte() { return m_pos < m_data.size() ? m_data[m_pos++] : 0; }
    std::uint16_t Word() {
        const int high = Byte();
        return static_cast<std::uint16_t>(high << 8 | Byte());
    }
    bool More() const { return m_pos < m_data.size(); }

private:
    std::span<const std::uint8_t> m_data;
    std::size_t m_pos = 0;
};

// The board with the monitor for 8051 at 9600 Bd, fresh from reset and past the monitor's
// start.
class MonitorBoard {
public:
    explicit MonitorBoard(const CHexImage& monitor) {
        LoadImage(m_emu, monitor);
        m_emu.Reset();
        m_emu.Run(kBootCycles);
        UartTxByte out;
        while (m_emu.TakeTransmitted(out)) {
        }
    }

    // Sends bytes and collects the answer until `expected` bytes came and the line stayed
    // quiet for a few frames, or the budget ran out. Returns what came.
    std::vector<std::uint8_t> Exchange(const std::vector<std::uint8_t>& bytes, std::size_t expected,
                                       std::uint64_t budget) {
        std::vector<std::uint8_t> reply;
        const std::uint64_t end =
            m_emu.Cycles() + budget + (bytes.size() + expected) * kFrameCycles;
        std::size_t next = 0;
        std::uint64_t quietSince = m_emu.Cycles();
        while (m_emu.Cycles() < end) {
            while (next < bytes.size() && m_emu.InjectReceive(bytes[next], kMonitorBaud) == 0) {
                ++next;
            }
            if (m_emu.Run(500).reason == StopReason::kReservedOpcode) {
                break;
            }
            UartTxByte out;
            while (m_emu.TakeTransmitted(out)) {
                reply.push_back(out.data);
                quietSince = m_emu.Cycles();
            }
            if (next == bytes.size() && reply.size() >= expected &&
                m_emu.Cycles() - quietSince > 4 * kFrameCycles) {
                break;
            }
        }
        return reply;
    }

private:
    CEmulator m_emu;
};
} // namespace

std::string FuzzBoardInput(std::span<const std::uint8_t> data) {
    if (data.empty()) {
        return {};
    }
    const auto rest = data.subspan(1);
    if ((data[0] & 1) != 0) {
        const std::string text(reinterpret_cast<const char*>(rest.data()), rest.size());
        CHexImage image;
        std::string error;
        const int r = image.Parse(text, "f.hex", error);
        if (r == 0) {
            if (image.empty() || image.highest() > 0xFFFF || image.lowest() > image.highest() ||
                !image.present(static_cast<std::uint16_t>(image.lowest())) ||
                !image.present(static_cast<std::uint16_t>(image.highest()))) {
                return "an image read with bounds that do not hold";
            }
            return {};
        }
        if (r != -1 || error.rfind("f.hex", 0) != 0 || error.find('\n') != std::string::npos) {
            return "a refused HEX text without its one-line message: " + error;
        }
        return {};
    }
    std::vector<std::string> args{"zandrel-board"};
    std::string current;
    for (const std::uint8_t b : rest) {
        if (b == 0) {
            args.push_back(current);
            current.clear();
        } else {
            current += static_cast<char>(b);
        }
    }
    args.push_back(current);
    if (args.size() > 24) {
        args.resize(24);
    }
    std::vector<const char*> argv;
    for (const std::string& a : args) {
        argv.push_back(a.c_str());
    }
    argv.push_back(nullptr);
    BoardSettings settings;
    std::string text;
    const CommandLineResult r =
        ParseCommandLine(static_cast<int>(args.size()), argv.data(), settings, text);
    // One line, unless it quotes an argument that holds a line break itself.
    const bool quotesBreak = std::any_of(args.begin(), args.end(), [](const std::string& a) {
        return a.find('\n') != std::string::npos;
    });
    if (r == CommandLineResult::kError &&
        (text.empty() || (!quotesBreak && text.find('\n') != std::string::npos))) {
        return "a refused command line without its one-line message";
    }
    if (r == CommandLineResult::kRun &&
        (settings.chip < ChipType::k8051 || settings.chip > ChipType::k80535 ||
         settings.ramBytes > 32768)) {
        return "a command line taken with settings out of range";
    }
    return {};
}

std::string FuzzEmulator(std::span<const std::uint8_t> data) {
    if (data.size() < 16) {
        return {};
    }
    Input in(data);
    BoardOptions options;
    options.chip = static_cast<ChipType>(1 + in.Byte() % 3);
    options.crystalHz = options.chip == ChipType::k80535 ? 12000000 : 11059200;
    CEmulator emu(options);
    const auto code = data.subspan(16);
    emu.LoadEprom(0, code.data(), std::min<std::size_t>(code.size(), 0x8000));
    emu.LoadCode(0x8000, code.data(), std::min<std::size_t>(code.size(), 0x8000));
    emu.FillMemories(in.Byte());
    emu.SetPc(in.Word());
    emu.SetAcc(in.Byte());
    emu.SetB(in.Byte());
    emu.SetSp(in.Byte());
    emu.SetPsw(in.Byte());
    emu.SetDptr(in.Word());
    // Timers, the UART and the interrupts as the code would find them.
    for (const std::uint8_t sfr : {0x88, 0x89, 0x98, 0xA8, 0xB8}) {
        emu.SetSfr(sfr, in.Byte());
    }
    // The start as a saved state: a second emulator that takes it over must replay every step
    // the same, the way the simulator's step back relies on.
    std::vector<std::uint8_t> start;
    emu.SaveState(start);
    std::vector<int> steps;
    std::vector<std::vector<std::uint8_t>> states;
    constexpr int kStateEvery = 1000;
    for (int i = 0; i < 20000; ++i) {
        const std::uint64_t before = emu.Cycles();
        const int cycles = emu.Step();
        steps.push_back(cycles);
        if (cycles == CEmulator::kStepReserved) {
            break;
        }
        if (cycles < 1 || cycles > 6) {
            return "a step took " + std::to_string(cycles) + " cycles";
        }
        if (emu.Cycles() - before != static_cast<std::uint64_t>(cycles)) {
            return "a step counted other cycles than it returned";
        }
        if (i % kStateEvery == 0) {
            states.emplace_back();
            emu.SaveState(states.back());
        }
    }
    CEmulator replay(options);
    replay.LoadEprom(0, code.data(), std::min<std::size_t>(code.size(), 0x8000));
    if (!replay.LoadState(start)) {
        return "a saved state was refused";
    }
    for (std::size_t i = 0; i < steps.size(); ++i) {
        if (replay.Step() != steps[i]) {
            return "the replay of step " + std::to_string(i) + " took other cycles";
        }
        if (i % kStateEvery == 0 && steps[i] != CEmulator::kStepReserved) {
            std::vector<std::uint8_t> now;
            replay.SaveState(now);
            if (now != states[i / kStateEvery]) {
                return "the replay's state differs after step " + std::to_string(i);
            }
        }
    }
    return {};
}

std::string FuzzMonitor(std::span<const std::uint8_t> data, const std::string& monitorHex) {
    static std::string error;
    static const std::unique_ptr<CHexImage> monitor = [&monitorHex] {
        auto image = std::make_unique<CHexImage>();
        return image->Load(monitorHex, error) == 0 ? std::move(image) : nullptr;
    }();
    if (!monitor) {
        return "monitor image: " + error;
    }
    MonitorBoard board(*monitor);
    Input in(data);
    for (int command = 0; command < 24 && in.More(); ++command) {
        std::vector<std::uint8_t> bytes;
        std::size_t expected = 1;
        std::uint64_t budget = 20000;
        const std::uint8_t pick = in.Byte();
        const auto push = [&bytes](int b) { bytes.push_back(static_cast<std::uint8_t>(b)); };
        const auto pushWord = [&](std::uint16_t w) {
            push(w >> 8);
            push(w & 0xFF);
        };
        switch (pick % 16) {
        case 0:
            push(0x81);
            break;
        case 1: {
            const int count = in.Byte() % 17;
            const std::uint16_t address = in.Word();
            int sum = count + (address >> 8) + (address & 0xFF);
            push(0x87);
            push(count);
            pushWord(address);
            for (int i = 0; i < count; ++i) {
                const std::uint8_t b = in.Byte();
                sum += b;
                push(b);
            }
            push((pick & 0x10) != 0 ? in.Byte() : (-sum) & 0xFF);
            break;
        }
        case 2:
            push(0x93);
            pushWord(in.Word());
            expected = 3;
            break;
        case 3:
            push(0x95);
            pushWord(in.Word());
            for (int i = 0; i < 3; ++i) {
                push(in.Byte());
            }
            break;
        case 4:
            push(0x97);
            expected = 129;
            break;
        case 5: {
            // Documented deaf states: P3 carries the serial line and a write of SBUF sends a
            // byte. SCON, PCON and the timers are the program's copies.
            std::uint8_t address = static_cast<std::uint8_t>(0x80 | in.Byte());
            for (const std::uint8_t own : {0x99, 0xB0}) {
                if (address == own) {
                    address = 0x90;
                }
            }
            push(0x9B);
            push(address);
            // The stack pointer stays where a program could keep it, as for 9Fh.
            push(address == 0x81 ? 0x07 + in.Byte() % 0x60 : in.Byte());
            break;
        }
        case 6:
            push(0x9D);
            expected = 14;
            break;
        case 7:
            push(0x9F);
            for (int i = 0; i < 14; ++i) {
                // The stack pointer stays where a program could keep it, with room above.
                push(i == 2 ? 0x07 + in.Byte() % 0x60 : in.Byte());
            }
            break;
        case 8:
            push(0xA1);
            pushWord(in.Word());
            break;
        case 9:
            push(0xA3);
            pushWord(in.Word());
            push(in.Byte());
            break;
        case 10:
            push(0xA5);
            push(in.Byte());
            break;
        case 11:
            push(0xA7);
            push(in.Byte());
            push(in.Byte());
            break;
        case 12:
            push(0xA9);
            pushWord(in.Word());
            break;
        case 13: {
            // No command: bytes below 81h, even ones and those above A9h are dropped.
            std::uint8_t b = in.Byte();
            if (b >= 0x81 && b <= 0xA9 && (b & 1) != 0) {
                b = 0x99;
            }
            push(b);
            expected = 0;
            break;
        }
        case 14:
            push(0x8D);
            expected = 2;
            break;
        default:
            push((pick & 0x10) != 0 ? 0x83 : 0x85);
            budget = 4000000;
            break;
        }
        const std::vector<std::uint8_t> reply = board.Exchange(bytes, expected, budget);
        std::size_t allowed = expected;
        if (bytes[0] == 0x83 && reply.size() == 2) {
            allowed = 2; // a fault address instead of "U"
        }
        if (reply.size() != allowed) {
            return "command " + std::to_string(bytes[0]) + " answered with " +
                   std::to_string(reply.size()) + " bytes, not " + std::to_string(expected);
        }
        if (bytes[0] == 0x81 && reply[0] != 'K') {
            return "the probe was not answered K";
        }
    }
    const std::vector<std::uint8_t> last = board.Exchange({0x81}, 1, 20000);
    if (last.size() != 1 || last[0] != 'K') {
        return "the monitor no longer answers the probe";
    }
    return {};
}

} // namespace zandrel
