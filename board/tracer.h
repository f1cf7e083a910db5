#pragma once

#include "emu/emulator.h"
#include "emu/run_result.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace zandrel {

/// The board's instruction trace: one line per executed instruction with its cycle, address,
/// bytes, text and what it changed (registers, SFRs, internal RAM, external data), and one
/// line for each wait in idle, power-down or the watchdog's reset with its length, up to a
/// number of lines. Nothing of it runs while no trace is asked for.
class CTracer {
public:
    CTracer() = default;
    ~CTracer();
    CTracer(const CTracer&) = delete;
    CTracer& operator=(const CTracer&) = delete;

    /// Creates (or empties) the file for at most `limit` lines. Returns 0, or -1 with a German
    /// message in `error`.
    int Open(const std::string& path, std::uint64_t limit, std::string& error);
    /// Writes what is buffered (a wait not yet over as far as it went) and closes the file.
    void Close();

    /// True while lines are still to be written.
    bool active() const { return m_file != nullptr; }
    std::uint64_t lines() const { return m_lines; }

    /// Runs like CEmulator::run (breakpoints, A5h), a line per instruction while the trace is
    /// active and then untraced for the rest of the cycles.
    static RunResult Run(CEmulator& emu, CTracer* tracer, std::uint64_t maxCycles);

private:
    struct State {
        std::array<std::uint8_t, 128> sfr;
        std::array<std::uint8_t, 256> iram;
    };
    /// The text of an instruction as last disassembled at its address.
    struct Disassembly {
        std::uint8_t bytes[3];
        std::uint8_t length = 0; ///< 0: nothing cached
        std::uint8_t textLength = 0;
        char text[27];
    };
    static void Take(const CEmulator& emu, State& state);
    /// Runs one step with its line; false when it met A5h.
    bool Step(CEmulator& emu);
    void Write(const CEmulator& emu, std::uint64_t cycle, std::uint16_t pc, bool instruction,
               bool interrupt, const State& before);
    /// The line of a wait from its start to `cycle`, with what changed up to `end`.
    void WriteWait(std::uint64_t cycle, const State& end);
    /// Keeps how far a wait under way has come, for Close.
    void NoteWait(const CEmulator& emu);
    /// The instruction's bytes, then its text from textColumn on.
    void AppendInstruction(const CEmulator& emu, std::uint16_t pc, std::size_t textColumn);
    /// What changed from before to after; with emu also its external data writes.
    void AppendChanges(const State& before, const State& after, const CEmulator* emu);
    void EndLine();

    std::FILE* m_file = nullptr;
    std::string m_path;
    std::uint64_t m_limit = 0;
    std::uint64_t m_lines = 0;
    /// The state before the next step and the one a step leaves, in turn.
    State m_states[2]{};
    int m_current = 0;
    std::vector<CEmulator::XdataWrite> m_xdataWrites;
    std::vector<Disassembly> m_disassembly;
    std::string m_line;
    // A wait under way: where and when it began, what it is, the state then.
    bool m_waiting = false;
    std::uint64_t m_waitStart = 0;
    std::uint16_t m_waitPc = 0;
    const char* m_waitName = "";
    State m_waitBefore{};
    std::uint64_t m_waitLastCycle = 0;
    State m_waitLast{};
    ChipType m_chip = ChipType::k8051;
    int m_iramSize = 128;
};

} // namespace zandrel
