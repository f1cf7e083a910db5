// zandrel-board: the virtual board. An emulated 8051-family controller runs the monitor
// firmware; its UART is bridged to a pseudo-terminal that zandrel opens as COMn.

#include "batch_run.h"
#include "board_runner.h"
#include "board_setup.h"
#include "command_line.h"
#include "console_input.h"
#include "emu/emulator.h"
#include "emu/stimulus_player.h"
#include "pty_bridge.h"
#include "stimulus_run.h"
#include "tracer.h"

#include <csignal>
#include <cstdio>
#include <memory>
#include <string>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zandrel {

namespace {

volatile std::sig_atomic_t g_stop = 0;
volatile std::sig_atomic_t g_reset = 0;

void OnSignal(int) {
    g_stop = 1;
}

void OnReset(int) {
    g_reset = 1;
}

void OnPowerCycle(int) {
    g_reset = CBoardRunner::kPowerCycle;
}

void InstallSignalHandlers() {
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0; // no SA_RESTART: poll() returns at once
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGHUP, &action, nullptr);
    action.sa_handler = OnReset;
    sigaction(SIGUSR1, &action, nullptr);
    action.sa_handler = OnPowerCycle;
    sigaction(SIGUSR2, &action, nullptr);
    // Reading the terminal from the background fails instead of stopping the board.
    std::signal(SIGTTIN, SIG_IGN);
    std::signal(SIGPIPE, SIG_IGN);
}

int Fail(const std::string& message, int code) {
    std::fprintf(stderr, "zandrel-board: %s\n", message.c_str());
    return code;
}

} // namespace

} // namespace zandrel

using namespace zandrel;

int main(int argc, char** argv) {
    BoardSettings settings;
    std::string text;
    switch (ParseCommandLine(argc, argv, settings, text)) {
    case CommandLineResult::kHelp:
        std::fputs(text.c_str(), stdout);
        return 0;
    case CommandLineResult::kError:
        return Fail(text, 2);
    case CommandLineResult::kRun:
        break;
    }

    if (settings.batch()) {
        std::string error;
        int rc = RunBatch(settings, stdout, error);
        return rc < 0 ? Fail(error, 1) : rc;
    }

    const ProgramDirs dirs = BoardDirectories();
    const std::string& programDir = dirs.m_program;
    std::unique_ptr<CEmulator> emu;
    std::string monitor;
    CStimulusPlayer stimuli;
    if (!settings.loopback) {
        emu = std::make_unique<CEmulator>(MakeBoardOptions(settings));
        monitor = MonitorPath(settings, programDir);
        std::string error;
        if (LoadMonitor(*emu, monitor, error) != 0) {
            return Fail(error, 1);
        }
        emu->Reset();
        if (!settings.stimuliPath.empty() &&
            LoadStimuli(settings.stimuliPath, settings.chip, emu->Cycles(), stimuli, error) != 0) {
            return Fail(error, 1);
        }
    }

    // Where zandrel looks for it: beside an installed zandrel that is its configuration folder.
    std::string dir = settings.linkDir;
    if (dir.empty()) {
        dir = dirs.m_config.empty() ? programDir : dirs.m_config;
        if (!dirs.m_config.empty()) {
            MakeDirs(dirs.m_config);
        }
    }
    if (dir.empty()) {
        return Fail("Programmverzeichnis unbekannt; bitte --dir angeben", 1);
    }
    if (dir.back() != '/') {
        dir += '/';
    }
    struct stat st {};
    if (stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        return Fail("Verzeichnis „" + dir + "“ gibt es nicht", 1);
    }

    InstallSignalHandlers();
    CPtyBridge bridge;
    std::string error;
    if (bridge.Open(dir + settings.linkName, settings.baud, error) != 0) {
        return Fail(error, 1);
    }
    if (settings.loopback) {
        std::printf("Schleife: %s -> %s, jedes Byte kommt zurück (RXD mit TXD verbunden)\n",
                    bridge.LinkPath().c_str(), bridge.SlaveName().c_str());
    } else {
        std::printf("Platine %s mit %s bei %d Baud%s: %s -> %s\n", ChipTypeName(settings.chip),
                    monitor.c_str(), settings.baud, settings.unthrottled ? ", ungebremst" : "",
                    bridge.LinkPath().c_str(), bridge.SlaveName().c_str());
    }
    if (!settings.loopback) {
        std::printf("Reset-Taste: r und Enter hier oder kill -USR1 %d\n",
                    static_cast<int>(getpid()));
    }
    std::fflush(stdout);

    // The board sleeps until a frame ends; the default slack of 50 us would add to every reply.
    prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
    CConsoleInput console(settings.loopback ? -1 : STDIN_FILENO);
    CBoardRunner runner(emu.get(), bridge, settings.unthrottled, settings.fixedWake);
    if (!settings.stimuliPath.empty()) {
        runner.SetStimuli(&stimuli);
    }
    CTracer tracer;
    if (!settings.tracePath.empty()) {
        if (tracer.Open(settings.tracePath, settings.traceLimit, error) != 0) {
            bridge.Close();
            return Fail(error, 1);
        }
        runner.SetTracer(&tracer);
    }
    runner.Run(g_stop, g_reset, &console);
    bridge.Close();
    std::printf("Platine beendet, %s entfernt\n", (dir + settings.linkName).c_str());
    std::fflush(stdout);
    return 0;
}
