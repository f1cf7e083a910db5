#pragma once

#include "emu/run_result.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>

class CEmulator;

/// The board's instruction trace: one line per executed instruction with its cycle, address,
/// bytes, text and the registers, SFRs and internal RAM bytes it changed, up to a number of
/// lines. Nothing of it runs while no trace is asked for.
class CTracer {
public:
    CTracer() = default;
    ~CTracer();
    CTracer(const CTracer&) = delete;
    CTracer& operator=(const CTracer&) = delete;

    /// Creates (or empties) the file for at most `limit` lines. Returns 0, or -1 with a German
    /// message in `error`.
    int Open(const std::string& path, std::uint64_t limit, std::string& error);
    /// Writes what is buffered and closes the file.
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
    static void Take(const CEmulator& emu, State& state);
    void Write(const CEmulator& emu, std::uint64_t cycle, std::uint16_t pc, bool instruction,
               bool interrupt, const State& before);

    std::FILE* m_file = nullptr;
    std::string m_path;
    std::uint64_t m_limit = 0;
    std::uint64_t m_lines = 0;
    State m_before{};
};
