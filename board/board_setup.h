#pragma once

#include "board_settings.h"
#include "emu/board_options.h"
#include "files/program_dir.h"

#include <string>

namespace zandrel {

class CEmulator;
class CHexImage;

/// The emulator's build of the board the settings describe: chip, crystal (11.0592 MHz, or
/// 12 MHz for the 80535), code RAM fitted, RAM faults.
BoardOptions MakeBoardOptions(const BoardSettings& settings);

/// Where the monitor image comes from: the --monitor path, or the default image for chip and
/// baud rate in `programDir`.
std::string MonitorPath(const BoardSettings& settings, const std::string& programDir);

/// Reads a monitor image and puts it into the EPROM (0000h-7FFFh). Returns 0, or -1 with a
/// German message.
int LoadMonitor(CEmulator& emu, const std::string& path, std::string& error);

/// Stores every byte of an image in code space (EPROM below 8000h, code RAM above).
void LoadImage(CEmulator& emu, const CHexImage& image);

/// zandrel's directories, as zandrel finds them: the monitor images in m_program (the data
/// directory of an installed package, else the executable's), and m_config where an
/// installed zandrel looks for its COMn links (empty for a build tree).
ProgramDirs BoardDirectories();

} // namespace zandrel
