#include "board_setup.h"

#include "command_line.h"
#include "emu/emulator.h"
#include "hex_image.h"

namespace zandrel {

BoardOptions MakeBoardOptions(const BoardSettings& settings) {
    BoardOptions options;
    options.chip = settings.chip;
    options.crystalHz = Describe(settings.chip).m_crystalHz;
    options.codeRamBytes = settings.ramBytes;
    options.dataRamBytes = 32768;
    for (const RamFault& fault : settings.faults) {
        options.AddFault(fault);
    }
    return options;
}

std::string MonitorPath(const BoardSettings& settings, const std::string& programDir) {
    if (!settings.monitorPath.empty()) {
        return settings.monitorPath;
    }
    return programDir + DefaultMonitorName(settings.chip, settings.baud);
}

int LoadMonitor(CEmulator& emu, const std::string& path, std::string& error) {
    CHexImage image;
    std::string detail;
    if (image.Load(path, detail) != 0) {
        error = "Monitor-Image: " + detail;
        return -1;
    }
    if (image.highest() > 0x7FFF) {
        error = "Monitor-Image „" + path + "“ reicht über das EPROM (0000h-7FFFh) hinaus";
        return -1;
    }
    LoadImage(emu, image);
    return 0;
}

void LoadImage(CEmulator& emu, const CHexImage& image) {
    for (std::uint32_t a = image.lowest(); a <= image.highest(); ++a) {
        const auto address = static_cast<std::uint16_t>(a);
        if (image.present(address)) {
            emu.SetCode(address, image.bytes()[a]);
        }
    }
}

ProgramDirs BoardDirectories() {
    const std::string executableDir = ExecutableDir();
    return executableDir.empty() ? ProgramDirs{} : ProgramDirsOf(executableDir);
}

} // namespace zandrel
