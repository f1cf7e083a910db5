// The session's beginning and end: launch, the board, configurationDone.
#include "dap/dap_server.h"

#include "dap/session_dir.h"
#include "debug/debug_engine.h"
#include "debug/monitor_target.h"
#include "files/program_dir.h"
#include "files/sfr_file.h"
#include "link/link_error_text.h"
#include "link/target_link.h"

#include <cstdlib>
#include <filesystem>

#include <sys/stat.h>
#include <unistd.h>

namespace {
std::string LinkText(LinkResult code) {
    return std::string(LinkErrorText(code));
}
} // namespace

std::string CDapServer::OnLaunch(const json& arguments, json&) {
    if (m_launched) {
        return "Die Sitzung läuft schon";
    }
    LaunchArguments args;
    if (std::string error = CheckLaunchArguments(arguments, args); !error.empty()) {
        return error;
    }
    if (std::string error = OpenBoard(args); !error.empty()) {
        EndSession(false);
        return error;
    }
    m_args = args;
    m_launched = true;
    m_pc = CTargetLink::kProgramStart;
    LoadDebugInfo();
    if (std::string warning = LoadSfrNames(); !warning.empty()) {
        Output(warning, "stderr");
    }
    return {};
}

std::string CDapServer::OpenBoard(const LaunchArguments& args) {
    std::string dir = m_programDir;
    int port = ComPortNumber(args.m_port);
    if (args.m_virtualBoard) {
        std::string error =
            m_board.Start(m_programDir + "zandrel-board", ControllerName(args.m_controller),
                          args.m_baud, args.m_boardArgs);
        if (!error.empty()) {
            return error;
        }
        for (const std::string& line : m_board.TakeOutputLines()) {
            Output(line);
        }
        dir = m_board.Dir();
        port = 1;
    } else if (port == 0) {
        // A device path goes through the link's COMn rule: a private COM1 link to it.
        struct stat st {};
        if (::stat(args.m_port.c_str(), &st) != 0) {
            return LinkText(link_code::kCannotOpenPort) + ": " + args.m_port;
        }
        m_portDir = CSessionDir::Create();
        if (m_portDir.empty() ||
            ::symlink(args.m_port.c_str(), (m_portDir + "COM1").c_str()) != 0) {
            return LinkText(link_code::kCannotOpenPort) + ": " + args.m_port;
        }
        dir = m_portDir;
        port = 1;
    }

    // Where an installed zandrel keeps its COMn links, the adapter looks too.
    const std::string configDir =
        dir == m_programDir ? ProgramDirsOf(ExecutableDir()).m_config : std::string();
    m_link = std::make_unique<CTargetLink>(dir, configDir);
    if (m_link->OpenPort(port, args.m_baudIndex) != 1) {
        return LinkText(link_code::kCannotOpenPort) + ": " + args.m_port;
    }
    // A board just started needs a moment before its monitor listens; a real one gets one try.
    LinkResult probe = m_link->Probe();
    for (int i = 0; args.m_virtualBoard && probe < 0 && i < 20; ++i) {
        probe = m_link->Probe();
    }
    if (probe < 0) {
        return LinkText(probe);
    }
    Output("Monitor antwortet an " +
           (args.m_virtualBoard ? std::string("der virtuellen Platine") : args.m_port) + " mit " +
           std::to_string(args.m_baud) + " Baud");
    m_target = std::make_unique<CMonitorTarget>(*m_link);
    m_engine = std::make_unique<CDebugEngine>(*m_target, static_cast<RxNotifyObserver*>(this));
    std::uint32_t total = 0;
    if (CTargetLink::CheckHexFile(args.m_program, total) != 1 ||
        !m_engine->LoadProgram(args.m_program)) {
        return LinkText(link_code::kNotIntelHex) + ": " + args.m_program;
    }
    if (!m_engine->SymbolNote().empty()) {
        Output(m_engine->SymbolNote());
    }
    if (args.m_download) {
        if (const LinkResult result = m_link->DownloadFile(args.m_program, nullptr); result < 0) {
            return LinkText(result);
        }
        m_engine->NoteDownloaded();
        Output("Download beendet: " + std::to_string(total) + " Bytes");
    }
    return {};
}

std::string CDapServer::OnConfigurationDone(const json&, json&) {
    if (!m_launched) {
        return "Zuerst launch";
    }
    if (m_configured) {
        return {};
    }
    m_configured = true;
    if (std::string error = SyncBreakpoints(); !error.empty()) {
        return error;
    }
    if (m_args.m_noDebug) {
        // Run without debugging: every SFR to its reset value, the board deaf until reset.
        if (const LinkResult result = m_engine->StartPlain(); result < 0) {
            return LinkText(result);
        }
        Output("Programm läuft ohne Debugger");
        m_link->DisableRxNotify();
        SendEvent("terminated");
        return {};
    }
    if (m_args.m_stopOnEntry) {
        m_engine->NoteStop(StopReason::kEntry, m_pc);
        SendStopped("entry");
        return {};
    }
    if (const LinkResult result = m_engine->Restart(); result < 0) {
        return LinkText(result);
    }
    Output("Programm läuft");
    return {};
}

void CDapServer::EndSession(bool leaveRunning) {
    m_stepper.reset();
    if (m_engine && m_link->IsOpen()) {
        bool stopped = !m_engine->IsRunning();
        if (!stopped) {
            StopEvent stop;
            stopped = m_engine->Pause(stop) == 1;
            m_pc = stop.m_pc;
        }
        if (stopped) {
            // The program keeps its own code bytes, whether it runs on or stays stopped.
            m_engine->SetBreakpoints({});
            if (leaveRunning && m_engine->Continue(m_pc) == 1) {
                Output("Programm läuft weiter");
            }
        }
        m_link->DisableRxNotify();
    }
    m_engine.reset();
    m_target.reset();
    m_link.reset();
    m_source.Clear();
    m_rxFd = -1;
    m_nodes.clear();
    m_board.Stop();
    if (!m_portDir.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(m_portDir, ec);
        m_portDir.clear();
    }
    m_launched = false;
    m_configured = false;
}

std::string CDapServer::LoadSfrNames() {
    const std::string name(SfrFileName(static_cast<std::int16_t>(m_args.m_controller)));
    std::int16_t line = 0;
    const SfrLoadResult result = LoadSfrFile(m_programDir + name, m_sfrs, line);
    m_sfrsLoaded = result == sfr_code::kOk;
    return m_sfrsLoaded ? std::string() : SfrLoadErrorText(result, name, line);
}
