/*
 * Feeds arbitrary bytes to the stimulus file parser and plays what it accepts on an emulated
 * controller. The first byte picks the chip and the rest is the text, which is parsed once without
 * and once with the chip. CheckResult tests each result by itself, then the two are compared, and
 * a text that parses without the chip is played up to a fixed cycle budget. An empty string means
 * that no rule was broken.
 */
#include "support/stimulus_fuzz_harness.h"

#include "emu/emulator.h"
#include "emu/stimulus_player.h"

#include <algorithm>
#include <string_view>

namespace zandrel {

namespace {

bool ValidUtf8(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        // The lead byte gives the length of the sequence, and 0 marks a byte that cannot start
        // one. For C3 A4 the length is 2 and A4 passes the test for a continuation byte below.
        const std::size_t n = c < 0x80             ? 1
                              : (c & 0xE0) == 0xC0 ? 2
                              : (c & 0xF0) == 0xE0 ? 3
                              : (c & 0xF8) == 0xF0 ? 4
                                                   : 0;
        if (n == 0 || i + n > s.size()) {
            return false;
        }
        for (std::size_t k = 1; k < n; ++k) {
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) {
                return false;
            }
        }
        i += n;
    }
    return true;
}

std::string CheckResult(const StimulusParseResult& r, std::string_view text) {
    const auto lines = static_cast<int>(std::count(text.begin(), text.end(), '\n')) + 1;
    if (!r.Ok()) {
        const std::string head = "Zeile " + std::to_string(r.errorLine) + ": ";
        // The message must start with the line prefix and have some text after it.
        if (r.errorLine < 1 || r.errorLine > lines || r.error.rfind(head, 0) != 0 ||
            r.error.size() == head.size()) {
            return "malformed error: " + r.error;
        }
        if (!ValidUtf8(r.error)) {
            return "error not in UTF-8";
        }
        if (!r.events.empty()) {
            return "events beside an error";
        }
        return {};
    }
    for (std::size_t i = 1; i < r.events.size(); ++i) {
        // Two events may share a cycle but not a line, so the line numbers must rise strictly.
        if (r.events[i].cycle < r.events[i - 1].cycle || r.events[i].line <= r.events[i - 1].line) {
            return "events out of order";
        }
    }
    for (const StimulusEvent& ev : r.events) {
        if (ev.line < 1 || ev.line > lines || ev.port > 6 || ev.bit > 7 || ev.channel > 7 ||
            (ev.kind == StimulusKind::kPin && ev.value > 1) ||
            (ev.kind == StimulusKind::kReceive && ev.bytes.empty())) {
            return "event out of range in line " + std::to_string(ev.line);
        }
    }
    return {};
}

} // namespace

std::string FuzzStimulusFile(std::span<const std::uint8_t> data) {
    if (data.empty()) {
        return {};
    }
    const auto chip = static_cast<ChipType>(1 + data[0] % 3);
    const std::string_view text(reinterpret_cast<const char*>(data.data() + 1), data.size() - 1);
    const StimulusParseResult any = ParseStimulusFile(text);
    if (std::string fault = CheckResult(any, text); !fault.empty()) {
        return fault;
    }
    const StimulusParseResult mine = ParseStimulusFile(text, chip);
    if (std::string fault = CheckResult(mine, text); !fault.empty()) {
        return fault;
    }
    if (!any.Ok()) {
        return mine.error == any.error ? std::string() : "the chip's reader differs on a bad file";
    }
    // Finds the first event the chip lacks; the parser given the chip must fail at just that line,
    // or succeed if there is none.
    const auto refused = std::find_if(any.events.begin(), any.events.end(), [chip](const auto& ev) {
        return StimulusUnsupported(ev, chip).has_value();
    });
    if ((refused == any.events.end()) != mine.Ok() ||
        (refused != any.events.end() && mine.errorLine != refused->line)) {
        return "the chip's reader refuses other lines than the controller lacks";
    }
    BoardOptions options;
    options.chip = chip;
    CEmulator emu(options);
    // Code RAM full of NOPs with SETB ES, SETB EA and the UART in mode 1 from timer 1: a running
    // program with a receiver on.
    const std::uint8_t setup[] = {0x75, 0x89, 0x20, 0x75, 0x8D, 0xFD, 0xD2, 0x8E, 0x75, 0x98, 0x50};
    emu.LoadCode(0, setup, sizeof setup);
    emu.Reset();
    // Plays the events of the parse without the chip, so those the chip lacks reach the emulator
    // too.
    CStimulusPlayer player(any.events, 0);
    constexpr std::uint64_t kBudget = 200000;
    while (emu.Cycles() < kBudget) {
        player.ApplyDue(emu);
        const std::uint64_t next = std::min(player.NextEventCycle(), kBudget);
        if (next != CStimulusPlayer::kNever && next < emu.Cycles()) {
            return "the next event lies in the past";
        }
        // Runs right up to the next event: at cycle 100 with one due at 250 it runs 150. An event
        // due now gives 1, as a run of 0 would not move the loop on.
        emu.Run(next > emu.Cycles() ? next - emu.Cycles() : 1);
    }
    player.TakeWarnings();
    return {};
}

} // namespace zandrel
