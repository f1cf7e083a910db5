/*
 * Carries one test case from its files to a verdict. Run checks the input, opens the simulator or
 * board, downloads the program, resolves the places to stop at and starts execution. A loop then
 * waits for a stop, collecting serial output and watching the time limit; on a board it also halts
 * the program now and then to see whether it has ended. Once stopped, the case is judged by the
 * exit code and the expectations. Errors and timeouts leave early through the lambda done, which
 * fills in verdict, message and duration.
 */
#include "run/case_runner.h"

#include "debug/profile_report.h"
#include "run/run_options.h"
#include "run/run_profile.h"

#include "debug/debug_engine.h"
#include "debug/debug_result.h"
#include "debug/expression_evaluator.h"
#include "debug/line_breakpoint.h"
#include "debug/program_image.h"
#include "debug/sim_target.h"
#include "debug/source_session.h"
#include "debug/target_connection.h"
#include "debug/value_access.h"
#include "debug/variable_reader.h"
#include "link/baud_table.h"
#include "link/target_link.h"
#include "mcs51/opcode_table.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include <poll.h>

namespace zandrel {

namespace {

using Clock = std::chrono::steady_clock;

// The crystal of the board a controller type sits on, for a cycle limit on a board that
// counts no cycles.
double MachineCyclesPerSecond(ChipType chip) {
    // A classic 8051 machine cycle takes 12 crystal periods, so a 12 MHz crystal gives 1,000,000
    // cycles per second.
    return Describe(chip).m_crystalHz / 12.0;
}

std::string Hex4(std::uint16_t value) {
    char text[8];
    std::snprintf(text, sizeof text, "%04Xh", value);
    return text;
}

bool ReadWhole(const std::string& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    text = all.str();
    // A file that could not be opened has its fail bit set without end of file, which gives false;
    // an empty file gives true and an empty text.
    return static_cast<bool>(in) || in.eof();
}

bool IsRegularFile(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

// A place of --until: FILE:LINE, a symbol, or an address (0x8100, 8100h, 8100).
std::optional<std::uint16_t> ResolvePlace(const std::string& place, const CDebugEngine& engine,
                                          const CSourceSession& source, std::string& error) {
    // The last colon is used, so a path may contain others. Without digits alone after it, the
    // text is treated as a symbol or an address instead.
    const std::size_t colon = place.rfind(':');
    if (colon != std::string::npos && colon > 0 && colon + 1 < place.size() &&
        std::all_of(place.begin() + static_cast<long>(colon) + 1, place.end(),
                    [](char c) { return c >= '0' && c <= '9'; })) {
        const std::string file = place.substr(0, colon);
        const int line = std::atoi(place.c_str() + colon + 1);
        if (!source.HasLines()) {
            error = "Stelle " + place + ": zum Programm gibt es keine Zeileninformation (.cdb)";
            return std::nullopt;
        }
        std::uint16_t address = 0;
        std::string refusal;
        // The line's first address a temporary may take, as a breakpoint on it; where none
        // may, its first address, reached by single steps.
        if (!engine.PatchSafety().LineAddress(file, line, address, refusal) &&
            !CLineBreakpoint::Resolve(source.Info(), file, line, address, refusal)) {
            error = "Stelle " + place + ": " + refusal;
            return std::nullopt;
        }
        return address;
    }
    std::string text = place;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        text = text.substr(2);
    }
    // A code symbol is looked up by the place as typed, before the text is tried as an address.
    // Symbols of another kind are passed over here, as execution cannot stop at a variable.
    if (const Symbol* symbol = engine.Symbols().Find(place);
        symbol != nullptr && symbol->m_kind == SymbolKind::kCode) {
        return symbol->m_address;
    }
    if (const auto address = engine.Symbols().Resolve(text)) {
        return address;
    }
    error = "Unbekannte Stelle \"" + place + "\" (ein Symbol, DATEI:ZEILE oder eine Adresse)";
    return std::nullopt;
}

// A program that has ended waits in a jump to itself.
bool IsSelfJump(CDebugEngine& engine, std::uint16_t pc) {
    std::array<std::uint8_t, 3> code{};
    if (engine.ReadCode(pc, code) < 0) {
        return false;
    }
    switch (code[0]) {
    case 0x80: // SJMP $
        // The offset counts from the next instruction, two bytes on, so FEh (-2) leads back to the
        // jump itself.
        return code[1] == 0xFE;
    case 0x02: // LJMP $
        return ((code[1] << 8) | code[2]) == pc;
    default:
        // AJMP $: page bits from the opcode, within the 2 KB block of the next instruction.
        if ((code[0] & 0x1F) == 0x01) {
            // For 21h 00h at 8100h, next is 8102h, its block starts at 8000h, the opcode adds
            // 0100h and the second byte 00h. The target is 8100h, a jump to itself.
            const std::uint16_t next = static_cast<std::uint16_t>(pc + 2);
            const std::uint16_t target =
                static_cast<std::uint16_t>((next & 0xF800) | ((code[0] & 0xE0) << 3) | code[1]);
            return target == pc;
        }
        return false;
    }
}

// Asks with a timeout of 0, so it returns at once. A negative descriptor counts as having no
// bytes.
bool LineHasBytes(DebugTarget& target) {
    pollfd p{target.ReportFd(), POLLIN, 0};
    return target.ReportFd() >= 0 && ::poll(&p, 1, 0) > 0 && (p.revents & POLLIN) != 0;
}

} // namespace

std::string CaseName(const RunCase& runCase) {
    return runCase.m_name.empty() ? std::filesystem::path(runCase.m_program).stem().string()
                                  : runCase.m_name;
}

CaseResult CCaseRunner::Run(const RunCase& c, RunProfile* profile) const {
    CaseResult r;
    r.m_name = CaseName(c);
    const auto start = Clock::now();
    // Returns a copy of r as filled so far, so output and checks gathered before an error still
    // reach the caller. The time counts from the start of Run, including connection and download.
    auto done = [&](RunExit verdict, std::string message) {
        r.m_verdict = verdict;
        r.m_message = std::move(message);
        r.m_seconds = std::chrono::duration<double>(Clock::now() - start).count();
        return r;
    };

    // The input first: a wrong file is an error of the run whatever the board does.
    if (!IsRegularFile(c.m_program)) {
        return done(RunExit::kError, "Datei kann nicht geöffnet werden: " + c.m_program);
    }
    // This image is only a trial: it shows that the file parses before any target is opened, and
    // it is discarded at the end of the if statement.
    if (CProgramImage image; !image.LoadHex(c.m_program)) {
        return done(RunExit::kError, DebugErrorText(link_code::kNotIntelHex) + ": " + c.m_program);
    }
    for (const std::string* file : {&c.m_uartIn, &c.m_stimuli}) {
        if (!file->empty() && !IsRegularFile(*file)) {
            return done(RunExit::kError, "Datei kann nicht geöffnet werden: " + *file);
        }
    }
    const bool simulator = c.m_board == BoardKind::kSimulator;
    if (!c.m_uartIn.empty() && !simulator) {
        return done(RunExit::kError, "--uart-in braucht den Simulator: auf einer Platine gehört "
                                     "die serielle Schnittstelle dem Monitor");
    }
    if (!c.m_stimuli.empty() && c.m_board == BoardKind::kPort) {
        return done(RunExit::kError,
                    "--stimuli gibt es im Simulator und auf der virtuellen Platine, nicht an einem "
                    "Port");
    }
    std::string uartInput;
    if (!c.m_uartIn.empty() && !ReadWhole(c.m_uartIn, uartInput)) {
        return done(RunExit::kError, "Datei kann nicht gelesen werden: " + c.m_uartIn);
    }

    TargetChoice choice;
    choice.m_chip = c.m_chip;
    choice.m_baud = c.m_baud != 0 ? c.m_baud : DefaultBaud(c.m_chip);
    choice.m_baudIndex = BaudIndexOf(choice.m_baud);
    choice.m_kind = simulator                          ? TargetChoice::Kind::kSimulator
                    : c.m_board == BoardKind::kVirtual ? TargetChoice::Kind::kVirtualBoard
                                                       : TargetChoice::Kind::kPort;
    choice.m_port = c.m_port;
    // The virtual board gets the path as an argument for its own process, whereas the simulator is
    // given the file's text after opening.
    if (!c.m_stimuli.empty() && !simulator) {
        choice.m_boardArgs = {"--stimuli", c.m_stimuli};
    }
    CTargetConnection connection;
    std::vector<std::string> notes;
    bool noAnswer = false;
    if (std::string error = connection.Open(choice, m_programDir, notes, noAnswer);
        !error.empty()) {
        return done(noAnswer ? RunExit::kNoAnswer : RunExit::kError, error);
    }

    CSimTarget* sim = connection.Simulator();
    if (sim != nullptr) {
        // The simulator counts cycles and sees the program's end itself.
        sim->SetRunLimits(c.m_maxCycles, true);
        if (!c.m_stimuli.empty()) {
            std::string text;
            if (!ReadWhole(c.m_stimuli, text)) {
                return done(RunExit::kError, "Datei kann nicht gelesen werden: " + c.m_stimuli);
            }
            if (std::string error = sim->LoadStimuli(text); !error.empty()) {
                return done(RunExit::kError, "Stimuli " + c.m_stimuli + ", " + error);
            }
        }
        // Profiling is switched on before the program runs, so that its first instructions are
        // counted too.
        if (profile != nullptr) {
            SetProfiling(*sim, true);
        }
    }
    // The engine refers to the connection's target. Being declared later, it is destroyed first,
    // while the connection still exists.
    CDebugEngine engine(connection.Target(), nullptr);
    if (!uartInput.empty()) {
        engine.SendProgramInput(uartInput); // a board's monitor takes what arrives: not there
    }
    engine.SetBoardChecks(true); // a board restarted under the run ends it with the reason
    engine.LoadProgram(c.m_program);
    const CSourceSession& source = engine.Source();
    const LinkResult download = connection.Target().DownloadFile(c.m_program, nullptr);
    if (download < 0) {
        // A missing answer and a checksum error are both reported as a target that does not
        // answer; other download failures are errors of the run.
        const bool silent =
            download == link_code::kNoAnswer || download == link_code::kChecksumError;
        return done(silent ? RunExit::kNoAnswer : RunExit::kError, DebugErrorText(download));
    }
    engine.NoteDownloaded();

    // targets and targetNames are parallel: the index of an address found in one selects its name
    // in the other, so both have to be extended together.
    std::vector<std::uint16_t> targets;
    std::vector<std::string> targetNames;
    for (const std::string& place : c.m_until) {
        std::string error;
        const auto address = ResolvePlace(place, engine, source, error);
        if (!address) {
            return done(RunExit::kError, error);
        }
        targets.push_back(*address);
        targetNames.push_back(place);
    }
    std::optional<std::uint16_t> exitAddress;
    // A program without this symbol is fine; it just cannot report an exit code. The address joins
    // the targets so that reaching the function stops the run.
    if (const Symbol* exit = engine.Symbols().Find("zandrel_exit");
        exit != nullptr && exit->m_kind == SymbolKind::kCode) {
        exitAddress = exit->m_address;
        targets.push_back(exit->m_address);
        targetNames.push_back("zandrel_exit");
    }

    // The limits: seconds, and cycles as the board's time where it counts none.
    double limit = c.m_timeoutSeconds;
    // The stricter limit wins: 3,000,000 cycles at 1,000,000 per second cap a timeout of 10 s at 3
    // s.
    if (c.m_maxCycles != 0 && sim == nullptr) {
        limit =
            std::min(limit, static_cast<double>(c.m_maxCycles) / MachineCyclesPerSecond(c.m_chip));
    }
    // Measured from the start of Run, so time spent on opening and downloading is already used up
    // when the program begins.
    const auto deadline =
        start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(limit));

    std::uint16_t pc = CTargetLink::kProgramStart;
    std::optional<StopEvent> stop;
    // A place no temporary may take is reached by single steps, as a step gets there.
    auto runFrom = [&](std::uint16_t from) {
        return targets.empty() ? engine.Continue(from)
                               : engine.RunToPlaces(from, targets, StopReason::kTarget, stop);
    };
    auto timedOut = [&](std::uint16_t at) {
        return done(RunExit::kTimeout, "Zeitüberschreitung nach " +
                                           std::to_string(static_cast<long long>(limit * 1000)) +
                                           " ms, Programm bei " + Hex4(at));
    };
    // The call may already set stop, in which case the loop below is not entered.
    if (const LinkResult result = runFrom(pc); result < 0) {
        return done(result == link_code::kNoAnswer ? RunExit::kNoAnswer : RunExit::kError,
                    DebugErrorText(result));
    }
    // Whether the program has stopped itself is seen only by stopping it: first soon, then
    // less often, so a long run loses little to the looks.
    auto nextLook =
        sim != nullptr ? Clock::time_point::max() : Clock::now() + std::chrono::milliseconds(250);
    auto lookGap = std::chrono::milliseconds(250);
    bool selfStop = false;
    while (!stop) {
        const auto now = Clock::now();
        if (engine.IsStepping()) {
            // Between two single steps nothing runs: no look, only the time limit.
            if (now >= deadline) {
                StopEvent paused;
                engine.Pause(paused);
                return timedOut(paused.m_pc);
            }
            stop = engine.OnBreakReport();
            continue;
        }
        // The simulator's nextLook lies at the end of time, so there this branch is entered for
        // the deadline alone.
        if (now >= deadline || now >= nextLook) {
            // What the program sent before the look is read first: a report among it ends
            // the run before a Stop could take it for output.
            for (int n = 0; n < 4096 && !stop && LineHasBytes(connection.Target()); ++n) {
                stop = engine.OnBreakReport();
            }
            // Output is fetched before the halt, and again after the loop, so that bytes arriving
            // around a stop are not lost from the result.
            r.m_output += engine.TakeProgramOutput();
            if (stop) {
                break;
            }
            StopEvent paused;
            if (const LinkResult result = engine.Pause(paused); result < 0) {
                return done(RunExit::kNoAnswer, DebugErrorText(result));
            }
            if (engine.TakeBoardReset()) {
                return done(RunExit::kError, engine.BoardResetNote());
            }
            // A halt that happens to land on a requested place counts as reaching it. This test
            // precedes the self-jump and deadline tests, so the case then ends normally even if
            // time is up.
            if (std::find(targets.begin(), targets.end(), paused.m_pc) != targets.end()) {
                stop = paused;
                break;
            }
            if (IsSelfJump(engine, paused.m_pc)) {
                stop = paused;
                selfStop = true;
                break;
            }
            // The halt may have been for the deadline. That is decided after the checks above, so
            // a program that has already finished is not reported as a timeout.
            if (now >= deadline) {
                return timedOut(paused.m_pc);
            }
            if (const LinkResult result = runFrom(paused.m_pc); result < 0) {
                return done(result == link_code::kNoAnswer ? RunExit::kNoAnswer : RunExit::kError,
                            DebugErrorText(result));
            }
            // The gaps grow from 250 ms to 500, 1000 and then 2000 ms, where they stay. Each look
            // interrupts the program, so a long run is disturbed less and less.
            lookGap = std::min(lookGap * 2, std::chrono::milliseconds(2000));
            nextLook = Clock::now() + lookGap;
            continue;
        }
        if (connection.BoardEnded()) {
            return done(RunExit::kNoAnswer, "Die virtuelle Platine hat sich beendet");
        }
        // Waits until the next look or the deadline, but at most 200 ms, so that the end of a
        // virtual board is noticed soon.
        const auto wait =
            std::min(std::min(nextLook, deadline) - now,
                     std::chrono::duration_cast<Clock::duration>(std::chrono::milliseconds(200)));
        // The extra millisecond makes up for truncation: with 0.4 ms left the timeout would be 0
        // and the loop would spin until the time had passed.
        pollfd p{connection.Target().ReportFd(), POLLIN, 0};
        ::poll(&p, 1,
               static_cast<int>(
                   std::chrono::duration_cast<std::chrono::milliseconds>(wait).count() + 1));
        if (p.revents != 0) {
            stop = engine.OnBreakReport();
        }
        r.m_output += engine.TakeProgramOutput();
    }
    r.m_output += engine.TakeProgramOutput(); // what the last look's Stop kept
    // A stop can itself carry an error. It is handled before registers or variables are read,
    // because the state behind it cannot be judged.
    if (stop->m_error < 0) {
        return done(stop->m_error == link_code::kNoAnswer ? RunExit::kNoAnswer : RunExit::kError,
                    DebugErrorText(stop->m_error));
    }
    if (!stop->m_note.empty()) {
        // The single steps towards a place ended at their limit.
        return done(RunExit::kTimeout, stop->m_note + " Programm bei " + Hex4(stop->m_pc));
    }
    if (sim != nullptr) {
        for (const std::string& warning : sim->TakeStimulusWarnings()) {
            r.m_checks.push_back("Stimuli: " + warning);
        }
        // If the counts cannot be read, m_cycles keeps its 0, which stands for unknown.
        if (CycleCounts cycles; engine.ReadCycleCounts(cycles) == 1) {
            r.m_cycles = cycles.m_sinceReset;
        }
        // Taken before the cycle limit is tested, so a case that ran into that limit still
        // contributes its profile.
        if (profile != nullptr) {
            profile->Take(ProfileOf(*sim), engine, r.m_name);
        }
        const SimStop end = sim->LastStop();
        if (end.m_reason == SimStopReason::kCycleLimit) {
            return done(RunExit::kTimeout, "Zyklengrenze von " + std::to_string(c.m_maxCycles) +
                                               " erreicht, Programm bei " + Hex4(end.m_pc));
        }
        // On the simulator the reason for the last stop decides; power-down counts as an end like
        // a jump to itself.
        selfStop =
            end.m_reason == SimStopReason::kSelfLoop || end.m_reason == SimStopReason::kPowerDown;
    }

    pc = stop->m_pc;
    // Tested before selfStop, so that an exit function consisting of a jump to itself still yields
    // its exit code.
    if (exitAddress && pc == *exitAddress) {
        TargetRegisters registers;
        if (const LinkResult result = engine.ReadRegisters(registers); result < 0) {
            return done(RunExit::kNoAnswer, DebugErrorText(result));
        }
        // SDCC passes a one-byte argument in DPL.
        const int code = registers.m_dptr & 0xFF;
        r.m_end = "zandrel_exit(" + std::to_string(code) + ")";
        // The verdict is only noted here. The run goes on to the prints and expectations, so a
        // failed case shows their values as well.
        if (code != 0) {
            r.m_verdict = RunExit::kFailed;
            r.m_message = "Programm endete mit zandrel_exit(" + std::to_string(code) + ")";
        }
    } else if (selfStop) {
        // The wording depends on the code at pc, because the simulator also sets selfStop for
        // power-down, where there need be no jump.
        r.m_end = IsSelfJump(engine, pc)
                      ? "Programm hält an (Sprung auf sich selbst bei " + Hex4(pc) + ")"
                      : "Programm hält an (bei " + Hex4(pc) + ")";
    } else {
        // If two places resolve to the same address, the one given first is named.
        const auto at = std::find(targets.begin(), targets.end(), pc);
        r.m_end = "an " + (at != targets.end()
                               ? targetNames[static_cast<std::size_t>(at - targets.begin())]
                               : Hex4(pc));
    }

    CValueAccess access(source.Info(), engine);
    CExpressionEvaluator evaluator(access);
    CVariableReader reader(access);
    for (const std::string& expression : c.m_prints) {
        DebugValue value;
        std::string error;
        if (!evaluator.Evaluate(expression, value, error)) {
            return done(RunExit::kError, "--print " + expression + ": " + error);
        }
        r.m_prints.push_back(expression + " = " + reader.ValueText(value, false));
    }
    std::string firstFailure;
    for (const std::string& expression : c.m_expects) {
        DebugValue value;
        std::string error;
        std::vector<std::uint8_t> bytes;
        // An expression that cannot be evaluated or read ends the case as an error, unlike one
        // that is merely zero.
        if (!evaluator.Evaluate(expression, value, error) ||
            access.Read(value, bytes, error) != 1) {
            return done(RunExit::kError, "--expect " + expression + ": " + error);
        }
        // An expectation holds when any byte of its value is nonzero. A two-byte 0100h therefore
        // passes although one of its bytes is 0.
        const bool holds =
            std::any_of(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b != 0; });
        r.m_checks.push_back(
            expression + (holds ? ": erfüllt"
                                : ": nicht erfüllt (Wert " + reader.ValueText(value, false) + ")"));
        // The loop continues after a failure so that m_checks lists every outcome; the message
        // names just the first one.
        if (!holds && firstFailure.empty()) {
            firstFailure = "Erwartung nicht erfüllt: " + expression;
        }
    }
    // m_verdict starts as kError, so kFailed here can only come from a nonzero exit code. Its
    // message takes precedence over a failed expectation.
    if (r.m_verdict == RunExit::kFailed) {
        return done(RunExit::kFailed, r.m_message);
    }
    if (!firstFailure.empty()) {
        return done(RunExit::kFailed, firstFailure);
    }
    return done(RunExit::kPassed, {});
}

} // namespace zandrel
