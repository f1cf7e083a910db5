#pragma once

#include "emu/run_result.h"
#include "mcs51/chip_type.h"

#include <cstdint>
#include <cstdio>
#include <string>

namespace zandrel {

class CEmulator;
class CStimulusPlayer;
class CTracer;

/// Reads a stimulus file for chip into `player`, its cycle 0 at `origin`. Returns 0, or -1 with
/// a German message naming the file (and the line of a fault).
int LoadStimuli(const std::string& path, ChipType chip, std::uint64_t origin,
                CStimulusPlayer& player, std::string& error);

/// Applies what is due and prints the player's warnings on `err`, one line each.
void ApplyStimuli(CEmulator& emu, CStimulusPlayer& player, std::FILE* err);

/// Runs like CTracer::Run (breakpoints, A5h, the trace while it is active) and plays the
/// stimuli (null: none) at their cycles on the way.
RunResult RunWithStimuli(CEmulator& emu, CStimulusPlayer* player, CTracer* tracer,
                         std::uint64_t maxCycles, std::FILE* err);

} // namespace zandrel
