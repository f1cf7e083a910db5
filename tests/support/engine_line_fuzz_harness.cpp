#include "support/engine_line_fuzz_harness.h"
#include "support/call_program.h"

#include "debug/debug_engine.h"
#include "debug/monitor_target.h"
#include "link/target_link.h"
#include "support/fake_clock.h"
#include "support/fake_monitor.h"
#include "support/fake_rx_observer.h"
#include "support/fake_serial_channel.h"
#include "support/hex_text.h"
#include "support/temp_dir.h"

#include <optional>

namespace zandrel {

namespace {

using Visit = FakeMonitor::Visit;

constexpr std::uint16_t kStart = kCallProgramStart;
const std::vector<std::uint8_t> kProgram = CallProgram();
// Where breakpoints and run targets go: instruction starts, 3 or more bytes apart or not.
constexpr std::uint16_t kPlaces[] = {0x8040, 0x8043, 0x8044, 0x8050, 0x8052, 0x8060, 0x8061};

const std::string& ProgramFile() {
    static TempDir dir;
    static const std::string path = dir.Write("prog.hex", IntelHexText(kStart, kProgram));
    return path;
}

// The two calls and their returns, again and again, with the stack as they leave it.
std::vector<Visit> Path() {
    std::vector<Visit> path;
    for (int i = 0; i < 12; ++i) {
        const Visit round[] = {{0x8040, 0x50}, {0x8060, 0x52}, {0x8061, 0x52}, {0x8043, 0x50},
                               {0x8050, 0x50}, {0x8060, 0x52}, {0x8061, 0x52}, {0x8052, 0x50}};
        path.insert(path.end(), std::begin(round), std::end(round));
    }
    // The program ends outside every breakpoint's bytes: the fake line costs no time, so a
    // step out of a breakpoint that the program never leaves would not time out.
    path.push_back({0x8048, 0x50});
    return path;
}

class Session {
public:
    Session() {
        m_link.OpenPort(1, 2);
        m_engine.LoadProgram(ProgramFile());
        m_board.LoadCode(kStart, kProgram);
        m_engine.NoteDownloaded();
        m_board.SetPath(Path());
        m_board.Iram()[0x51] = 0x43; // the return address of the call at 8040
        m_board.Iram()[0x52] = 0x80;
    }

    void Command(std::uint8_t op, std::uint16_t place) {
        m_line.ClearTrace(); // a finding names the traffic of its command
        std::optional<StopEvent> stop;
        StopEvent event;
        switch (op % 8) {
        case 0:
            m_engine.AddBreakpoint(place);
            break;
        case 1:
            m_engine.RemoveBreakpoint(place);
            break;
        case 2:
            m_engine.StepInstruction(m_pc, event);
            break;
        case 3:
            m_engine.StepOver(m_pc, stop);
            break;
        case 4:
            m_engine.StepOut(m_pc, stop);
            break;
        case 5:
            m_engine.RunToAddress(m_pc, place, stop);
            break;
        case 6:
            m_engine.Continue(m_pc);
            break;
        default:
            m_engine.Pause(event);
            break;
        }
        for (int i = 0; i < 10 && m_engine.IsRunning(); ++i) {
            m_engine.OnBreakReport();
        }
    }

    // Heals the line and stops the program where it is: the next command starts from there.
    void Settle() {
        m_board.HealLine();
        StopEvent stop;
        if (m_engine.Pause(stop) > 0) {
            m_pc = stop.m_pc;
        }
    }

    std::string Check() {
        const CBreakpointTable& table = m_link.GetBreakpointTable();
        for (std::size_t i = 0; i < kProgram.size(); ++i) {
            const auto a = static_cast<std::uint16_t>(kStart + i);
            std::uint8_t saved = 0;
            if (table.SavedByte(a, saved) ? saved != kProgram[i]
                                          : m_board.Code()[a] != kProgram[i]) {
                return "the program changed at " + std::to_string(a);
            }
        }
        for (int s = 0; s < table.Count(); ++s) {
            for (int i = 0; i < 3; ++i) {
                const auto a = static_cast<std::uint16_t>(table.Address(s) + i);
                if (m_board.Code()[a] != FakeMonitor::kPatch[i]) {
                    return "a breakpoint in the table is not planted at " +
                           std::to_string(table.Address(s));
                }
            }
        }
        if (m_engine.TemporaryCount() != 0) {
            return "a temporary is left at a stop";
        }
        if (m_link.Probe() != 1) {
            return "the monitor does not answer";
        }
        return {};
    }

    FakeMonitor& Board() { return m_board; }
    std::string LineTrace() const { return m_line.Trace(); }

private:
    FakeClock m_clock;
    FakeSerialChannel m_line{m_clock};
    FakeRxObserver m_observer{m_line};
    CTargetLink m_link{m_line, m_clock};
    FakeMonitor m_board{m_line};
    CMonitorTarget m_target{m_link};
    CDebugEngine m_engine{m_target, &m_observer};
    std::uint16_t m_pc = kStart;
};

} // namespace

std::string FuzzEngineLine(std::span<const std::uint8_t> data) {
    Session session;
    // Each command takes three bytes: what, where, and the fault (none, a lost reply byte, a
    // cut, a lost byte from the PC) with its position in the replies or in what the PC sends.
    for (std::size_t at = 0; at + 3 <= data.size() && at < 3 * 64; at += 3) {
        const std::uint8_t fault = data[at + 2];
        const int position = fault >> 2;
        if ((fault & 3) == 1) {
            session.Board().LoseReplyByte(position);
        } else if ((fault & 3) == 2) {
            session.Board().CutReplies(position);
        } else if ((fault & 3) == 3) {
            session.Board().LoseSentByte(position);
        }
        session.Command(data[at], kPlaces[data[at + 1] % std::size(kPlaces)]);
        session.Settle();
        if (std::string fault = session.Check(); !fault.empty()) {
            return fault + " (command " + std::to_string(at / 3) +
                   "; the line: " + session.LineTrace() + ")";
        }
    }
    return {};
}

} // namespace zandrel
