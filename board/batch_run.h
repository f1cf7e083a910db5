#pragma once

#include "board_settings.h"

#include <cstdio>
#include <string>

namespace zandrel {

class CEmulator;

/// Exit code of a batch run whose stop address was not reached.
inline constexpr int kBatchStopMissed = 3;

/// The batch mode: loads the settings' HEX file (after the monitor, if one was named), runs
/// from the start address to the stop address or the cycle limit and prints the machine state.
/// Returns 0, kBatchStopMissed, or -1 with a German message in `error`.
int RunBatch(const BoardSettings& settings, std::FILE* out, std::string& error);

/// Prints why the run ended, the cycle count, the registers, internal RAM, the SFRs and every
/// 16-byte line of external data memory that is not all zero, in a fixed line format.
void PrintMachineState(CEmulator& emu, const char* haltText, std::FILE* out);

} // namespace zandrel
