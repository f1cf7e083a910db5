/*
 * Turns the command line into a RunOptions and sets case settings from pairs of key and value
 * text. ParseRunOptions handles the flags, the program name and the options of the whole run
 * itself and passes the remaining keys to SetCaseOption, which checks the value and stores it in
 * the case. TakesValue decides which keys get that far and builds on IsCaseOption, so a new case
 * setting needs both an entry in that list and a branch in SetCaseOption. Errors travel as text:
 * the first one that is not empty ends the parsing.
 */
#include "run/run_options.h"

#include "link/baud_table.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string_view>

namespace zandrel {

namespace {

// Accepts decimal digits only, over the whole text: "12x" stops before the end, "-1" and " 1" do
// not start with a digit, and a number beyond 64 bits reports a range error. The value may already
// be changed when the result is false, as "12x" stores 12, so callers must test the result first.
bool ParseUnsigned(const std::string& text, std::uint64_t& value) {
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc() && ptr == end && !text.empty();
}

// The options that take a value; the rest are flags.
bool TakesValue(std::string_view key) {
    // Includes "program", since that is a case key; ParseRunOptions turns it away separately.
    return IsCaseOption(std::string(key)) || key == "suite" || key == "junit" || key == "tap" ||
           key == "lcov" || key == "callgrind" || key == "jobs";
}

} // namespace

int DefaultBaud(ChipType chip) {
    return Describe(chip).m_defaultBaud;
}

bool IsCaseOption(const std::string& key) {
    // These keys must match the branches of SetCaseOption. A key missing here is refused on the
    // command line before SetCaseOption sees it. The array's size is fixed at 12 and has to grow
    // with a new entry.
    static constexpr std::array<std::string_view, 12> keys{
        "board",      "controller", "baud",    "until",   "expect", "print",
        "max-cycles", "timeout",    "uart-in", "stimuli", "name",   "program"};
    for (std::string_view k : keys) {
        if (k == key) {
            return true;
        }
    }
    return false;
}

// Repeating a key overwrites the earlier value, except for until, expect and print, which add to
// their lists.
std::string SetCaseOption(RunCase& c, const std::string& key, const std::string& value) {
    if (key == "board") {
        if (value == "simulator") {
            c.m_board = BoardKind::kSimulator;
        } else if (value == "virtual") {
            c.m_board = BoardKind::kVirtual;
        } else if (!value.empty()) {
            // Any other text that is not empty counts as a port and is kept as given; whether such
            // a port exists is not checked here.
            c.m_board = BoardKind::kPort;
            c.m_port = value;
        } else {
            return "--board braucht simulator, virtual oder einen Port (COM1 bis COM4, ein Gerät)";
        }
    } else if (key == "controller") {
        if (const auto chip = ChipNamed(value)) {
            c.m_chip = *chip;
        } else {
            return "Unbekannter Controller \"" + value + "\" (8031, 8051, 8032, 8052 oder 80535)";
        }
    } else if (key == "baud") {
        std::uint64_t baud = 0;
        // The upper bound is tested before the casts, so the number fits long and int. An index of
        // 0 from BaudIndexOf marks a rate that is not offered.
        if (!ParseUnsigned(value, baud) || baud > 1'000'000 ||
            BaudIndexOf(static_cast<long>(baud)) == 0) {
            return "Baudrate \"" + value +
                   "\" gibt es nicht (1200, 2400, 4800, 9600, 19200, 57600 oder 115200)";
        }
        c.m_baud = static_cast<int>(baud);
    } else if (key == "until" || key == "expect" || key == "print") {
        if (value.empty()) {
            return "--" + key + " braucht einen Wert";
        }
        (key == "until" ? c.m_until : key == "expect" ? c.m_expects : c.m_prints).push_back(value);
    } else if (key == "max-cycles") {
        // Parses straight into the case. 0 is refused because the field uses it for "no limit",
        // which is expressed by leaving the option out.
        if (!ParseUnsigned(value, c.m_maxCycles) || c.m_maxCycles == 0) {
            return "--max-cycles braucht eine ganze Zahl über 0, nicht \"" + value + "\"";
        }
    } else if (key == "timeout") {
        char* end = nullptr;
        const double seconds = std::strtod(value.c_str(), &end);
        // The end pointer must reach the end of the text, so "5s" is refused while "0.5" passes.
        // The isfinite test is needed for "nan", which would slip through both comparisons because
        // each is false for it.
        if (value.empty() || end != value.c_str() + value.size() || !std::isfinite(seconds) ||
            seconds <= 0 || seconds > 86400) {
            return "--timeout braucht Sekunden über 0 (höchstens 86400), nicht \"" + value + "\"";
        }
        c.m_timeoutSeconds = seconds;
    } else if (key == "uart-in") {
        // File names are stored without opening the files, so a wrong path does not show up here.
        c.m_uartIn = value;
    } else if (key == "stimuli") {
        c.m_stimuli = value;
    } else if (key == "name") {
        c.m_name = value;
    } else if (key == "program") {
        c.m_program = value;
    } else {
        return "Unbekannte Angabe \"" + key + "\"";
    }
    return {};
}

// Works from left to right and returns at the first error. Options may stand before or after the
// program, and the checks on the combination wait until all arguments are read.
std::string ParseRunOptions(int argc, const char* const* argv, RunOptions& o) {
    for (int i = 0; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "-h" || arg == "--help") {
            o.m_help = true;
            continue;
        }
        if (arg == "--version") {
            o.m_version = true;
            continue;
        }
        if (arg == "-q" || arg == "--quiet") {
            o.m_quiet = true;
            continue;
        }
        // Takes everything that is not a long option: "-x" and a bare "--" are reported as
        // unknown, while "a.ihx" or a short name like "a" is the program. An empty argument leaves
        // the program empty, so the check at the end still finds it absent.
        if (arg.size() < 3 || arg.compare(0, 2, "--") != 0) {
            if (!arg.empty() && arg[0] == '-') {
                return "Unbekannte Option \"" + arg + "\" (--help zeigt alle)";
            }
            if (!o.m_case.m_program.empty()) {
                return "Nur ein Programm, nicht auch \"" + arg + "\" (mehrere: --suite)";
            }
            o.m_case.m_program = arg;
            continue;
        }
        std::string key = arg.substr(2);
        std::string value;
        // Splits at the first '=' only, so "--expect=x==1" gives the key "expect" and the value
        // "x==1". The value is copied out before the key is shortened.
        const std::size_t eq = key.find('=');
        if (eq != std::string::npos) {
            value = key.substr(eq + 1);
            key.resize(eq);
        }
        // Checked before a value is fetched, so an unknown option does not swallow the argument
        // after it. "--quiet=1" ends here too, as flags take no value.
        if (!TakesValue(key) || key == "program") {
            return "Unbekannte Option \"" + arg + "\" (--help zeigt alle)";
        }
        // Tests for the '=' rather than for an empty value: "--name=" sets an empty name, while
        // "--name" takes the next argument, even one that starts with a dash. Advancing i keeps
        // the loop from reading that argument again.
        if (eq == std::string::npos) {
            if (i + 1 >= argc) {
                return "--" + key + " braucht einen Wert";
            }
            value = argv[++i];
        }
        if (key == "suite") {
            o.m_suite = value;
        } else if (key == "junit") {
            o.m_junit = value;
        } else if (key == "tap") {
            o.m_tap = value;
        } else if (key == "lcov") {
            o.m_lcov = value;
        } else if (key == "callgrind") {
            o.m_callgrind = value;
        } else if (key == "jobs") {
            std::uint64_t jobs = 0;
            // 0 is refused because m_jobs uses it for one job per core. The bound of 256 also
            // keeps the cast to int in range.
            if (!ParseUnsigned(value, jobs) || jobs == 0 || jobs > 256) {
                return "--jobs braucht eine Zahl von 1 bis 256, nicht \"" + value + "\"";
            }
            o.m_jobs = static_cast<int>(jobs);
        } else if (std::string error = SetCaseOption(o.m_case, key, value); !error.empty()) {
            return error;
        }
    }
    // Help and version need no program, so they leave before the checks below; a wrong argument
    // has already returned its error by then.
    if (o.m_help || o.m_version) {
        return {};
    }
    if (o.m_suite.empty() && o.m_case.m_program.empty()) {
        return "Kein Programm angegeben (zandrel-run PROGRAMM.ihx, oder --suite DATEI)";
    }
    if (!o.m_suite.empty() && !o.m_case.m_program.empty()) {
        return "Ein Programm oder --suite, nicht beides";
    }
    return {};
}

// Returns a string literal, which lives as long as the program and must not be freed. Defaults and
// option names are written out by hand here, so they have to be changed along with the parser.
const char* RunHelpText() {
    return "Aufruf: zandrel-run PROGRAMM.ihx [OPTION]...\n"
           "       zandrel-run --suite DATEI [OPTION]...\n"
           "Lässt ein 8051-Programm im Simulator, auf der virtuellen Platine oder auf einer\n"
           "echten Platine laufen, hält an einer Stelle an, prüft C-Ausdrücke und meldet das\n"
           "Ergebnis wie jedes andere Testwerkzeug.\n"
           "\n"
           "  --board simulator|virtual|PORT  wo das Programm läuft (Vorgabe: simulator);\n"
           "                       PORT ist COM1 bis COM4 oder ein Gerät wie /dev/ttyUSB0\n"
           "  --controller TYP     8031, 8051, 8032, 8052 oder 80535 (Vorgabe: 8031)\n"
           "  --baud N             Baudrate des Monitors (Vorgabe: 2400, beim 80535 9600)\n"
           "  --until STELLE       hält an einem Symbol (_done), einer Zeile (main.c:42) oder\n"
           "                       einer Adresse (0x8100) an; mehrmals: die erste erreichte\n"
           "  --expect AUSDRUCK    muss danach wahr (nicht 0) sein; mehrmals möglich\n"
           "  --print AUSDRUCK     zeigt den Wert danach; mehrmals möglich\n"
           "  --max-cycles N       höchstens N Maschinenzyklen\n"
           "  --timeout SEKUNDEN   höchstens so lange (Vorgabe: 30)\n"
           "  --uart-in DATEI      diese Bytes empfängt die serielle Schnittstelle (Simulator)\n"
           "  --stimuli DATEI      Stimuli für Pins und Eingänge (Simulator, virtuelle Platine)\n"
           "  --junit DATEI        Ergebnis als JUnit-XML\n"
           "  --tap DATEI          Ergebnis als TAP\n"
           "  --lcov DATEI         Abdeckung als lcov-Datei (Simulator)\n"
           "  --callgrind DATEI    Profil im callgrind-Format (Simulator)\n"
           "  --suite DATEI        mehrere Fälle aus einer Suite-Datei, parallel\n"
           "  --jobs N             so viele Fälle zugleich (Vorgabe: einer je Kern)\n"
           "  --name NAME          Name des Falls im Bericht\n"
           "  -q, --quiet          keine Zeile je Fall\n"
           "  -h, --help           diese Hilfe anzeigen\n"
           "      --version        Version anzeigen\n"
           "\n"
           "Das Programm endet an einer Stelle von --until, wenn es selbst anhält (ein Sprung\n"
           "auf sich selbst, Power-down, oder der Aufruf zandrel_exit(code) aus zandrel_exit.h),\n"
           "oder bei einer Zeitüberschreitung.\n"
           "\n"
           "Rückgabewerte:\n"
           "  0  jede Erwartung erfüllt\n"
           "  1  eine Erwartung nicht erfüllt, oder zandrel_exit mit einem Code außer 0\n"
           "  2  ein Fehler des Laufs oder seiner Angaben (Datei, Ausdruck, Symbol, Zeile)\n"
           "  3  Zeitüberschreitung (Zyklen oder Sekunden)\n"
           "  4  die Platine antwortet nicht\n"
           "Eine Suite endet mit dem höchsten Wert ihrer Fälle.\n";
}

} // namespace zandrel
