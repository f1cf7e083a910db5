#include "stimulus_run.h"

#include "emu/emulator.h"
#include "emu/stimulus_player.h"
#include "tracer.h"

#include "link/file_calls.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace zandrel {

namespace {
/// Far more than a hand-written or generated file needs; a larger one is a wrong file.
constexpr std::size_t kMaxFileBytes = 16u << 20;
} // namespace

int LoadStimuli(const std::string& path, ChipType chip, std::uint64_t origin,
                CStimulusPlayer& player, std::string& error) {
    const std::string name = "Stimuli „" + path + "“";
    // Regular files only: a FIFO would wait for a writer, /dev/zero would be read for ever.
    const int fd = OpenRegularFile(path, O_RDONLY);
    if (fd < 0) {
        error = name + " lassen sich nicht öffnen" +
                (errno == EINVAL ? " (keine gewöhnliche Datei)" : "");
        return -1;
    }
    std::string text(kMaxFileBytes + 1, '\0');
    const long got = ReadAll(SystemFileCalls(), fd, text.data(), text.size());
    ::close(fd);
    if (got < 0) {
        error = name + " lassen sich nicht lesen";
        return -1;
    }
    if (static_cast<std::size_t>(got) > kMaxFileBytes) {
        error = name + " sind größer als 16 MB";
        return -1;
    }
    text.resize(static_cast<std::size_t>(got));
    StimulusParseResult parsed = ParseStimulusFile(text, chip);
    if (!parsed.Ok()) {
        error = name + ", " + parsed.error;
        return -1;
    }
    player = CStimulusPlayer(std::move(parsed.events), origin);
    return 0;
}

void ApplyStimuli(CEmulator& emu, CStimulusPlayer& player, std::FILE* err) {
    player.ApplyDue(emu);
    for (const std::string& line : player.TakeWarnings()) {
        std::fprintf(err, "zandrel-board: Stimuli: %s\n", line.c_str());
    }
}

RunResult RunWithStimuli(CEmulator& emu, CStimulusPlayer* player, CTracer* tracer,
                         std::uint64_t maxCycles, std::FILE* err) {
    if (player == nullptr) {
        return CTracer::Run(emu, tracer, maxCycles);
    }
    const std::uint64_t start = emu.Cycles();
    const std::uint64_t end = start + maxCycles;
    bool first = true;
    while (emu.Cycles() < end) {
        // A run does not stop at the breakpoint it starts on; only the first one may leave it.
        if (!first && emu.IsBreakpoint(emu.Pc())) {
            return {StopReason::kBreakpoint, emu.Cycles() - start};
        }
        first = false;
        ApplyStimuli(emu, *player, err);
        const std::uint64_t until = std::min(end, player->NextEventCycle());
        const RunResult r = CTracer::Run(emu, tracer, until - emu.Cycles());
        if (r.reason != StopReason::kCycleLimit) {
            return {r.reason, emu.Cycles() - start};
        }
    }
    ApplyStimuli(emu, *player, err);
    return {StopReason::kCycleLimit, emu.Cycles() - start};
}

} // namespace zandrel
