#include "batch_run.h"

#include "board_setup.h"
#include "emu/emulator.h"
#include "emu/stimulus_player.h"
#include "hex_image.h"
#include "stimulus_run.h"
#include "tracer.h"

#include <memory>

namespace zandrel {

int RunBatch(const BoardSettings& settings, std::FILE* out, std::string& error) {
    CHexImage image;
    std::string detail;
    if (image.Load(settings.batchPath, detail) != 0) {
        error = "Programm: " + detail;
        return -1;
    }
    auto emu = std::make_unique<CEmulator>(MakeBoardOptions(settings));
    if (!settings.monitorPath.empty() && LoadMonitor(*emu, settings.monitorPath, error) != 0) {
        return -1;
    }
    LoadImage(*emu, image);
    emu->Reset();
    emu->SetPc(settings.start);
    if (settings.stopGiven) {
        emu->SetBreakpoint(settings.stop, true);
    }
    CStimulusPlayer stimuli;
    if (!settings.stimuliPath.empty() &&
        LoadStimuli(settings.stimuliPath, settings.chip, emu->Cycles(), stimuli, error) != 0) {
        return -1;
    }
    CTracer tracer;
    if (!settings.tracePath.empty() &&
        tracer.Open(settings.tracePath, settings.traceLimit, error) != 0) {
        return -1;
    }
    const RunResult result = RunWithStimuli(*emu, settings.stimuliPath.empty() ? nullptr : &stimuli,
                                            &tracer, settings.cycleLimit, stderr);
    tracer.Close();

    char halt[64];
    switch (result.reason) {
    case StopReason::kBreakpoint:
        std::snprintf(halt, sizeof halt, "Stoppadresse %04X", emu->Pc());
        break;
    case StopReason::kReservedOpcode:
        std::snprintf(halt, sizeof halt, "reservierter Befehl A5h bei %04X", emu->Pc());
        break;
    default:
        std::snprintf(halt, sizeof halt, "Zyklengrenze");
        break;
    }
    PrintMachineState(*emu, halt, out);
    std::fflush(out);
    if (settings.stopGiven && result.reason != StopReason::kBreakpoint) {
        return kBatchStopMissed;
    }
    return 0;
}

void PrintMachineState(CEmulator& emu, const char* haltText, std::FILE* out) {
    std::fprintf(out, "Halt: %s\n", haltText);
    std::fprintf(out, "Zyklen: %llu\n", static_cast<unsigned long long>(emu.Cycles()));
    std::fprintf(out, "PC=%04X A=%02X B=%02X SP=%02X PSW=%02X DPTR=%04X\n", emu.Pc(), emu.Acc(),
                 emu.B(), emu.Sp(), emu.Psw(), emu.Dptr());
    for (int n = 0; n < 8; ++n) {
        std::fprintf(out, "%sR%d=%02X", n ? " " : "", n, emu.Reg(n));
    }
    std::fprintf(out, "\nIRAM:\n");
    for (int a = 0; a < emu.IramSize(); a += 16) {
        std::fprintf(out, "%02X:", a);
        for (int i = 0; i < 16; ++i) {
            std::fprintf(out, " %02X", emu.Iram(static_cast<std::uint8_t>(a + i)));
        }
        std::fprintf(out, "\n");
    }
    std::fprintf(out, "SFR:\n");
    for (int a = 0x80; a < 0x100; a += 16) {
        std::fprintf(out, "%02X:", a);
        for (int i = 0; i < 16; ++i) {
            std::fprintf(out, " %02X", emu.Sfr(static_cast<std::uint8_t>(a + i)));
        }
        std::fprintf(out, "\n");
    }
    std::fprintf(out, "XRAM:\n");
    for (std::uint32_t a = 0; a < 0x10000; a += 16) {
        bool any = false;
        for (int i = 0; i < 16; ++i) {
            any = any || emu.Xdata(static_cast<std::uint16_t>(a + i)) != 0;
        }
        if (!any) {
            continue;
        }
        std::fprintf(out, "%04X:", a);
        for (int i = 0; i < 16; ++i) {
            std::fprintf(out, " %02X", emu.Xdata(static_cast<std::uint16_t>(a + i)));
        }
        std::fprintf(out, "\n");
    }
}

} // namespace zandrel
