/*
 * Opens the target a session works on and releases it again. The simulator is created directly;
 * the other choices are reduced to a directory and a COM number, over which a link is opened and
 * probed before the monitor target is built on it. Open begins with Close, so an object can be
 * opened repeatedly and holds one target at a time. IsOpen turns true only when m_target is set,
 * the last step that can matter to a caller.
 */
#include "debug/target_connection.h"

#include "debug/debug_result.h"
#include "debug/monitor_target.h"
#include "debug/session_dir.h"
#include "debug/sim_target.h"
#include "files/program_dir.h"
#include "link/target_link.h"

#include <filesystem>

#include <sys/stat.h>
#include <unistd.h>

namespace zandrel {

namespace {

std::string LinkText(LinkResult code) {
    return DebugErrorText(code);
}

} // namespace

int ComPortNumber(const std::string& port) {
    if (port.size() != 4 || port[3] < '1' || port[3] > '4') {
        return 0;
    }
    for (int i = 0; i < 3; ++i) {
        // Setting bit 20h turns an upper-case letter into its lower-case form, so "Com2" gives 2.
        if ((port[static_cast<std::size_t>(i)] | 0x20) != "com"[i]) {
            return 0;
        }
    }
    return port[3] - '0';
}

CTargetConnection::~CTargetConnection() {
    Close();
}

std::string CTargetConnection::Open(const TargetChoice& choice, const std::string& programDir,
                                    std::vector<std::string>& notes, bool& noAnswer) {
    Close();
    noAnswer = false;
    if (choice.m_kind == TargetChoice::Kind::kSimulator) {
        SimOptions options;
        const ChipDescription& chip = Describe(choice.m_chip);
        options.m_chip = chip.m_type;
        // The crystals of the virtual board's monitors.
        options.m_crystalHz = chip.m_crystalHz;
        if (choice.m_historyBytes != 0) {
            options.m_historyBytes = choice.m_historyBytes;
        }
        auto sim = std::make_unique<CSimTarget>(options);
        // The typed pointer is taken before the move, which leaves sim empty; m_target owns the
        // object.
        m_simulator = sim.get();
        m_target = std::move(sim);
        notes.push_back("Simulator: " + std::string(chip.m_name) + " mit " +
                        std::string(chip.m_crystal) + " MHz");
        return {};
    }
    std::string dir = programDir;
    int port = ComPortNumber(choice.m_port);
    const bool virtualBoard = choice.m_kind == TargetChoice::Kind::kVirtualBoard;
    if (virtualBoard) {
        std::string error = m_board.Start(programDir + "zandrel-board", choice.m_chip,
                                          choice.m_baud, choice.m_boardArgs);
        if (!error.empty()) {
            return error;
        }
        for (std::string& line : m_board.TakeOutputLines()) {
            notes.push_back(std::move(line));
        }
        dir = m_board.Dir();
        port = 1;
        m_virtual = true;
    } else if (port == 0) {
        struct stat st {};
        // A missing device is reported here, before a directory is made, since symlink succeeds
        // even when its target does not exist.
        if (::stat(choice.m_port.c_str(), &st) != 0) {
            return LinkText(link_code::kCannotOpenPort) + ": " + choice.m_port;
        }
        m_portDir = CSessionDir::Create();
        // The link opens ports by COM number, so the device path gets the name COM1 in a directory
        // of its own.
        if (m_portDir.empty() ||
            ::symlink(choice.m_port.c_str(), (m_portDir + "COM1").c_str()) != 0) {
            Close();
            return LinkText(link_code::kCannotOpenPort) + ": " + choice.m_port;
        }
        dir = m_portDir;
        port = 1;
    }

    // Where an installed zandrel keeps its COMn links, the session looks too.
    const std::string configDir =
        dir == programDir ? ProgramDirsOf(ExecutableDir()).m_config : std::string();
    m_link = std::make_unique<CTargetLink>(dir, configDir);
    if (m_link->OpenPort(port, choice.m_baudIndex) != 1) {
        Close();
        return LinkText(link_code::kCannotOpenPort) + ": " + choice.m_port;
    }
    // A board just started needs a moment before its monitor listens; a real one gets one try.
    LinkResult probe = m_link->Probe();
    // The virtual board gets up to 21 probes in all, and the loop ends at the first answer.
    for (int i = 0; virtualBoard && probe < 0 && i < 20; ++i) {
        probe = m_link->Probe();
    }
    if (probe < 0) {
        noAnswer = true;
        // Close drops the link and ends a virtual board; probe is a local copy, so its code is
        // still there for the message.
        Close();
        return LinkText(probe);
    }
    notes.push_back("Monitor antwortet an " +
                    (virtualBoard ? std::string("der virtuellen Platine") : choice.m_port) +
                    " mit " + std::to_string(choice.m_baud) + " Baud");
    // The monitor target works through *m_link, so the link has to outlive it.
    auto monitor = std::make_unique<CMonitorTarget>(*m_link);
    monitor->SetChip(choice.m_chip);
    m_target = std::move(monitor);
    return {};
}

// The order matters: the target goes before the link it uses, and the link before the board at its
// other end. Calling this with nothing open is allowed, as Open and the destructor do.
void CTargetConnection::Close() {
    m_simulator = nullptr;
    m_target.reset();
    m_link.reset();
    m_board.Stop();
    m_virtual = false;
    if (!m_portDir.empty()) {
        // With an error code remove_all reports a failed removal there instead of throwing, which
        // matters because the destructor comes through here.
        std::error_code ec;
        std::filesystem::remove_all(m_portDir, ec);
        m_portDir.clear();
    }
}

} // namespace zandrel
