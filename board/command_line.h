#pragma once

#include "board_settings.h"

#include <string>

namespace zandrel {

/// Result of ParseCommandLine.
enum class CommandLineResult {
    kRun = 0,   ///< settings are complete
    kHelp = 1,  ///< --help or --version: print `text` to stdout and exit 0
    kError = -1 ///< `text` is the German message for stderr; exit non-zero
};

/// Reads zandrel-board's options (GNU style: -t 8052, --type=8052, --type 8052, -u, --).
/// On kError `text` holds one German line without the program name.
CommandLineResult ParseCommandLine(int argc, const char* const* argv, BoardSettings& settings,
                                   std::string& text);

/// The help text.
std::string CommandLineHelp();

/// File name of the monitor image that fits chip and baud rate (mon5124.hex and so on).
std::string DefaultMonitorName(ChipType chip, int baud);

/// "8031/8051", "8032/8052" or "80535".
const char* ChipTypeName(ChipType chip);

} // namespace zandrel
