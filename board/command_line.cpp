#include "command_line.h"

#include "emu/board_options.h"
#include "link/hex_digit.h"
#include "zandrel_version.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace zandrel {

namespace {

enum class Option {
    kType,
    kBaud,
    kMonitor,
    kPort,
    kDir,
    kUnthrottled,
    kLoopback,
    kFixedWake,
    kTrace,
    kTraceLimit,
    kRam,
    kRamFault,
    kBatch,
    kStart,
    kStop,
    kCycles,
    kStimuli,
    kHelp,
    kVersion,
};

struct OptionInfo {
    char shortName;
    const char* longName;
    bool takesValue;
    Option option;
};

constexpr OptionInfo kOptions[] = {
    {'t', "type", true, Option::kType},
    {'b', "baud", true, Option::kBaud},
    {'m', "monitor", true, Option::kMonitor},
    {'p', "port", true, Option::kPort},
    {'d', "dir", true, Option::kDir},
    {'u', "unthrottled", false, Option::kUnthrottled},
    {'l', "loopback", false, Option::kLoopback},
    {0, "fixed-wake", false, Option::kFixedWake},
    {0, "trace", true, Option::kTrace},
    {0, "trace-limit", true, Option::kTraceLimit},
    {0, "ram", true, Option::kRam},
    {0, "ram-fault", true, Option::kRamFault},
    {0, "batch", true, Option::kBatch},
    {0, "start", true, Option::kStart},
    {0, "stop", true, Option::kStop},
    {0, "cycles", true, Option::kCycles},
    {0, "stimuli", true, Option::kStimuli},
    {'h', "help", false, Option::kHelp},
    {0, "version", false, Option::kVersion},
};

std::string Quoted(const std::string& s) {
    return "„" + s + "“";
}

/// Hex number as 8000, 8000h or 0x8000; false unless all of it is a number up to `max`.
bool ParseHex(const std::string& text, std::uint32_t max, std::uint32_t& value) {
    std::string digits = text;
    if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
        digits = digits.substr(2);
    } else if (!digits.empty() && (digits.back() == 'h' || digits.back() == 'H')) {
        digits.pop_back();
    }
    if (digits.empty() || digits.size() > 8) {
        return false;
    }
    std::uint32_t v = 0;
    for (char c : digits) {
        const int d = HexDigitValue(c);
        if (d < 0) {
            return false;
        }
        v = v * 16 + static_cast<std::uint32_t>(d);
    }
    if (v > max) {
        return false;
    }
    value = v;
    return true;
}

bool ParseDecimal(const std::string& text, std::uint64_t max, std::uint64_t& value) {
    if (text.empty() || text.size() > 19) {
        return false;
    }
    std::uint64_t v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
        v = v * 10 + static_cast<std::uint64_t>(c - '0');
    }
    if (v > max) {
        return false;
    }
    value = v;
    return true;
}

bool ParseChip(const std::string& text, ChipType& chip) {
    const auto named = ChipNamed(text);
    if (named) {
        chip = *named;
    }
    return named.has_value();
}

bool ParseRamSize(const std::string& text, std::uint32_t& bytes) {
    std::string digits = text;
    std::uint64_t scale = 1;
    if (!digits.empty() && (digits.back() == 'K' || digits.back() == 'k')) {
        digits.pop_back();
        scale = 1024;
    }
    std::uint64_t v;
    if (!ParseDecimal(digits, 32768, v) || v * scale > 32768 || (v * scale) % 256 != 0) {
        return false;
    }
    bytes = static_cast<std::uint32_t>(v * scale);
    return true;
}

/// ADR[:MASKE[:WERT]], all hex; the mask defaults to FFh, the value to 00h.
bool ParseFault(const std::string& text, RamFault& fault) {
    std::string parts[3];
    int n = 0;
    size_t pos = 0;
    while (true) {
        size_t colon = text.find(':', pos);
        if (n == 3) {
            return false;
        }
        parts[n++] = text.substr(pos, colon == std::string::npos ? std::string::npos : colon - pos);
        if (colon == std::string::npos) {
            break;
        }
        pos = colon + 1;
    }
    std::uint32_t address, mask = 0xFF, value = 0;
    if (!ParseHex(parts[0], 0xFFFF, address)) {
        return false;
    }
    if (n >= 2 && !ParseHex(parts[1], 0xFF, mask)) {
        return false;
    }
    if (n >= 3 && !ParseHex(parts[2], 0xFF, value)) {
        return false;
    }
    if (mask == 0) {
        return false;
    }
    fault.address = static_cast<std::uint16_t>(address);
    fault.stuckMask = static_cast<std::uint8_t>(mask);
    fault.stuckValue = static_cast<std::uint8_t>(value & mask);
    return true;
}

const OptionInfo* FindLong(const std::string& name) {
    for (const OptionInfo& o : kOptions) {
        if (name == o.longName) {
            return &o;
        }
    }
    return nullptr;
}

const OptionInfo* FindShort(char c) {
    for (const OptionInfo& o : kOptions) {
        if (o.shortName != 0 && o.shortName == c) {
            return &o;
        }
    }
    return nullptr;
}

const MonitorImage* MonitorAt(const ChipDescription& chip, int baud) {
    for (const MonitorImage& m : chip.m_monitors) {
        if (m.m_baud == baud) {
            return &m;
        }
    }
    return nullptr;
}

/// Every rate some controller's monitor runs at, lowest first.
std::vector<int> MonitorRates() {
    std::vector<int> rates;
    for (const ChipDescription& c : kChips) {
        for (const MonitorImage& m : c.m_monitors) {
            if (std::find(rates.begin(), rates.end(), m.m_baud) == rates.end()) {
                rates.push_back(m.m_baud);
            }
        }
    }
    std::sort(rates.begin(), rates.end());
    return rates;
}

/// Why chip's board has no monitor at baud: the controllers whose monitor has it, and what
/// it needs of them.
std::string NoMonitorText(const ChipDescription& chip, int baud) {
    std::string owners;
    std::string_view needs;
    for (const ChipDescription& c : kChips) {
        if (const MonitorImage* image = MonitorAt(c, baud); image != nullptr && &c != &chip) {
            owners += (owners.empty() ? "" : ", ") + std::string(c.m_title);
            needs = image->m_needs;
        }
    }
    std::string text = std::to_string(baud) + " Baud gibt nur der Monitor des " + owners;
    if (!needs.empty()) {
        text += " (" + std::string(needs) + ")";
    }
    return text;
}

std::string Display(const OptionInfo& o) {
    return o.shortName ? std::string("-") + o.shortName + "/--" + o.longName
                       : std::string("--") + o.longName;
}

} // namespace

const char* ChipTypeName(ChipType chip) {
    return Describe(chip).m_title.data();
}

std::string DefaultMonitorName(ChipType chip, int baud) {
    const ChipDescription& c = Describe(chip);
    if (const MonitorImage* image = MonitorAt(c, baud)) {
        return std::string(image->m_file);
    }
    if (const MonitorImage* image = MonitorAt(c, c.m_defaultBaud)) {
        return std::string(image->m_file);
    }
    return std::string(c.m_monitors.front().m_file);
}

std::string CommandLineHelp() {
    return "Aufruf: zandrel-board [OPTION]...\n"
           "Virtuelle 8051-Platine: emuliert den Controller mit dem Monitor und verbindet seine\n"
           "serielle Schnittstelle über ein Pseudo-Terminal, das als COMn neben zandrel liegt.\n"
           "\n"
           "  -t, --type=TYP        Controller: 8031, 8051, 8032, 8052 oder 80535 (Vorgabe 8031);\n"
           "                        80535 ist der NMOS-Baustein: ohne Leerlauf und\n"
           "                        Stromsparbetrieb, die nur der 80C535 hat\n"
           "  -b, --baud=RATE       Baudrate des Monitors: 1200, 2400, 4800, 9600, 19200,\n"
           "                        57600 oder 115200 (Vorgabe 2400; 115200 nur beim\n"
           "                        8032/8052, beim 80535 nur 9600)\n"
           "  -m, --monitor=DATEI   Monitor-Image im Intel-HEX-Format (Vorgabe: mon5112.hex,\n"
           "                        mon5124.hex, mon5148.hex, mon5196.hex, mon5119.hex,\n"
           "                        mon5157.hex, mon5211.hex oder mon535.hex neben dem\n"
           "                        Programm)\n"
           "  -p, --port=NAME       Name der Verknüpfung zum Pseudo-Terminal (Vorgabe COM1)\n"
           "  -d, --dir=VERZEICHNIS Verzeichnis der Verknüpfung (Vorgabe: Programmverzeichnis,\n"
           "                        beim installierten Paket ~/.config/zandrel)\n"
           "  -u, --unthrottled     so schnell wie möglich statt in Echtzeit\n"
           "  -l, --loopback        Platine abgeklemmt, RXD mit TXD verbunden: jedes Byte kommt\n"
           "                        zurück\n"
           "      --fixed-wake      jede Millisekunde nach der Leitung sehen, statt bis zum\n"
           "                        nächsten fälligen Ereignis zu schlafen (zum Vergleich)\n"
           "      --ram=GRÖSSE      bestücktes RAM ab 8000h in Byte, mit K für 1024 (0 bis 32K,\n"
           "                        Vielfache von 256; Vorgabe 32K)\n"
           "      --ram-fault=ADR[:MASKE[:WERT]]\n"
           "                        defekte RAM-Zelle (hex): die Bits der MASKE (Vorgabe FF)\n"
           "                        lesen sich immer als WERT (Vorgabe 00); bis zu 8 Zellen\n"
           "      --batch=DATEI     Testlauf: HEX-Datei laden (mit --monitor vorher das\n"
           "                        Monitor-Image), ab --start bis --stop oder --cycles\n"
           "                        ausführen, Register, Speicher und Zyklen ausgeben;\n"
           "                        Ende mit 3, wenn die Stoppadresse nicht erreicht wurde\n"
           "      --start=ADR       Startadresse des Testlaufs (hex, Vorgabe 0000)\n"
           "      --stop=ADR        Stoppadresse des Testlaufs (hex)\n"
           "      --cycles=ANZAHL   höchstens so viele Maschinenzyklen (Vorgabe 100000000)\n"
           "      --trace=DATEI     jeden ausgeführten Befehl als Zeile in DATEI schreiben:\n"
           "                        Zyklus, PC, Bytes, Befehl und die geänderten Register\n"
           "      --trace-limit=ANZAHL\n"
           "                        höchstens so viele Zeilen (Vorgabe 1000000)\n"
           "      --stimuli=DATEI   Eingänge nach DATEI treiben: Portpins, INT- und Timer-Pins,\n"
           "                        Analogeingänge des 80535 und die Empfangsleitung zu\n"
           "                        gegebenen Maschinenzyklen (Format in board/emu/README.md)\n"
           "  -h, --help            diese Hilfe anzeigen\n"
           "      --version         Version anzeigen\n"
           "\n"
           "Reset-Taste: r und Enter im Terminal der Platine oder das Signal SIGUSR1\n"
           "(kill -USR1 PID); der Monitor startet neu, Pseudo-Terminal und Verknüpfung bleiben.\n"
           "Aus- und einschalten (der ganze RAM gelöscht): p und Enter oder SIGUSR2.\n"
           "Ende mit Strg+C; die Verknüpfung wird dabei entfernt.\n";
}

CommandLineResult ParseCommandLine(int argc, const char* const* argv, BoardSettings& settings,
                                   std::string& text) {
    settings = BoardSettings{};
    bool startGiven = false;
    bool cyclesGiven = false;
    bool traceLimitGiven = false;
    bool onlyOperands = false;
    // Bundled flags such as -ul become -u -l; a short option with a value ends the bundle.
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--") {
            for (; i < argc; ++i) {
                args.push_back(argv[i]);
            }
            break;
        }
        size_t j = 1;
        while (arg.size() > j + 1 && arg[0] == '-' && arg[1] != '-') {
            const OptionInfo* flag = FindShort(arg[j]);
            if (!flag || flag->takesValue) {
                break;
            }
            args.push_back(std::string("-") + arg[j]);
            ++j;
        }
        args.push_back(j == 1 ? arg : "-" + arg.substr(j));
    }
    const int count = static_cast<int>(args.size());
    for (int i = 0; i < count; ++i) {
        std::string arg = args[static_cast<size_t>(i)];
        const OptionInfo* opt = nullptr;
        std::string value;
        bool hasValue = false;
        if (onlyOperands || arg.size() < 2 || arg[0] != '-') {
            text = "überzähliges Argument " + Quoted(arg) + " (Hilfe mit --help)";
            return CommandLineResult::kError;
        }
        if (arg == "--") {
            onlyOperands = true;
            continue;
        }
        if (arg[1] == '-') {
            std::string name = arg.substr(2);
            size_t eq = name.find('=');
            if (eq != std::string::npos) {
                value = name.substr(eq + 1);
                name = name.substr(0, eq);
                hasValue = true;
            }
            opt = FindLong(name);
            if (!opt) {
                text = "unbekannte Option " + Quoted("--" + name) + " (Hilfe mit --help)";
                return CommandLineResult::kError;
            }
            if (hasValue && !opt->takesValue) {
                text = "Option " + Quoted("--" + name) + " nimmt keinen Wert";
                return CommandLineResult::kError;
            }
        } else {
            opt = FindShort(arg[1]);
            if (!opt) {
                text = "unbekannte Option " + Quoted(arg.substr(0, 2)) + " (Hilfe mit --help)";
                return CommandLineResult::kError;
            }
            if (arg.size() > 2) {
                if (!opt->takesValue) {
                    text = "unbekannte Option " + Quoted(arg) + " (Hilfe mit --help)";
                    return CommandLineResult::kError;
                }
                value = arg.substr(2);
                hasValue = true;
            }
        }
        if (opt->takesValue && !hasValue) {
            if (i + 1 >= count) {
                text = "Option " + Quoted(Display(*opt)) + " braucht einen Wert";
                return CommandLineResult::kError;
            }
            value = args[static_cast<size_t>(++i)];
        }

        std::uint32_t hex = 0;
        std::uint64_t number = 0;
        switch (opt->option) {
        case Option::kType:
            if (!ParseChip(value, settings.chip)) {
                text = "Controller-Typ " + Quoted(value) +
                       " unbekannt (erlaubt: 8031, 8051, 8032, 8052, 80535)";
                return CommandLineResult::kError;
            }
            break;
        case Option::kBaud:
            if (const std::vector<int> rates = MonitorRates();
                std::none_of(rates.begin(), rates.end(),
                             [&](int rate) { return value == std::to_string(rate); })) {
                std::string allowed;
                for (const int rate : rates) {
                    allowed += (allowed.empty() ? "" : ", ") + std::to_string(rate);
                }
                text = "Baudrate " + Quoted(value) + " nicht möglich (erlaubt: " + allowed + ")";
                return CommandLineResult::kError;
            }
            settings.baud = std::atoi(value.c_str());
            settings.baudGiven = true;
            break;
        case Option::kMonitor:
            if (value.empty()) {
                text = "Option " + Quoted("--monitor") + " braucht einen Dateinamen";
                return CommandLineResult::kError;
            }
            settings.monitorPath = value;
            break;
        case Option::kPort:
            if (value.empty() || value == "." || value == ".." ||
                value.find('/') != std::string::npos) {
                text = "Name der Verknüpfung " + Quoted(value) +
                       " ungültig (ein Dateiname ohne „/“, z. B. COM2)";
                return CommandLineResult::kError;
            }
            settings.linkName = value;
            break;
        case Option::kDir:
            if (value.empty()) {
                text = "Option " + Quoted("--dir") + " braucht ein Verzeichnis";
                return CommandLineResult::kError;
            }
            settings.linkDir = value;
            break;
        case Option::kUnthrottled:
            settings.unthrottled = true;
            break;
        case Option::kLoopback:
            settings.loopback = true;
            break;
        case Option::kFixedWake:
            settings.fixedWake = true;
            break;
        case Option::kTrace:
            if (value.empty()) {
                text = "Option " + Quoted("--trace") + " braucht einen Dateinamen";
                return CommandLineResult::kError;
            }
            settings.tracePath = value;
            break;
        case Option::kTraceLimit:
            if (!ParseDecimal(value, 1000000000000ULL, number) || number == 0) {
                text = "Zeilenzahl " + Quoted(value) + " ungültig (1 bis 1000000000000)";
                return CommandLineResult::kError;
            }
            settings.traceLimit = number;
            traceLimitGiven = true;
            break;
        case Option::kRam:
            if (!ParseRamSize(value, settings.ramBytes)) {
                text = "RAM-Größe " + Quoted(value) +
                       " ungültig (0 bis 32K in Schritten von 256 Byte, z. B. 8K)";
                return CommandLineResult::kError;
            }
            break;
        case Option::kRamFault: {
            RamFault fault;
            if (!ParseFault(value, fault)) {
                text = "RAM-Fehler " + Quoted(value) +
                       " ungültig (ADR[:MASKE[:WERT]] hexadezimal, z. B. 9012 oder 9012:01:00)";
                return CommandLineResult::kError;
            }
            if (settings.faults.size() >= static_cast<size_t>(BoardOptions::kMaxFaults)) {
                text = "höchstens 8 RAM-Fehler möglich";
                return CommandLineResult::kError;
            }
            settings.faults.push_back(fault);
            break;
        }
        case Option::kBatch:
            if (value.empty()) {
                text = "Option " + Quoted("--batch") + " braucht einen Dateinamen";
                return CommandLineResult::kError;
            }
            settings.batchPath = value;
            break;
        case Option::kStart:
        case Option::kStop:
            if (!ParseHex(value, 0xFFFF, hex)) {
                text = "Adresse " + Quoted(value) + " ungültig (hexadezimal 0000 bis FFFF)";
                return CommandLineResult::kError;
            }
            if (opt->option == Option::kStart) {
                settings.start = static_cast<std::uint16_t>(hex);
                startGiven = true;
            } else {
                settings.stop = static_cast<std::uint16_t>(hex);
                settings.stopGiven = true;
            }
            break;
        case Option::kCycles:
            if (!ParseDecimal(value, 1000000000000ULL, number) || number == 0) {
                text = "Zyklenzahl " + Quoted(value) + " ungültig (1 bis 1000000000000)";
                return CommandLineResult::kError;
            }
            settings.cycleLimit = number;
            cyclesGiven = true;
            break;
        case Option::kStimuli:
            if (value.empty()) {
                text = "Option " + Quoted("--stimuli") + " braucht einen Dateinamen";
                return CommandLineResult::kError;
            }
            settings.stimuliPath = value;
            break;
        case Option::kHelp:
            text = CommandLineHelp();
            return CommandLineResult::kHelp;
        case Option::kVersion:
            text = std::string("zandrel-board ") + kZandrelVersion + "\n";
            return CommandLineResult::kHelp;
        }
    }

    const ChipDescription& chip = Describe(settings.chip);
    if (!settings.baudGiven) {
        settings.baud = chip.m_defaultBaud;
    }
    if (chip.m_monitors.size() == 1) {
        const int only = chip.m_monitors.front().m_baud;
        if (settings.baud != only) {
            text = "der " + std::string(chip.m_title) + "-Monitor arbeitet nur mit " +
                   std::to_string(only) + " Baud";
            return CommandLineResult::kError;
        }
    }
    if (MonitorAt(chip, settings.baud) == nullptr) {
        text = NoMonitorText(chip, settings.baud);
        return CommandLineResult::kError;
    }
    if (!settings.batch() && (startGiven || settings.stopGiven || cyclesGiven)) {
        text = "--start, --stop und --cycles gehören zu --batch";
        return CommandLineResult::kError;
    }
    if (traceLimitGiven && settings.tracePath.empty()) {
        text = "--trace-limit gehört zu --trace";
        return CommandLineResult::kError;
    }
    if (settings.loopback && !settings.tracePath.empty()) {
        text = "--trace und --loopback schließen sich aus";
        return CommandLineResult::kError;
    }
    if (settings.loopback && !settings.stimuliPath.empty()) {
        text = "--stimuli und --loopback schließen sich aus";
        return CommandLineResult::kError;
    }
    if (settings.batch() && settings.loopback) {
        text = "--batch und --loopback schließen sich aus";
        return CommandLineResult::kError;
    }
    return CommandLineResult::kRun;
}

} // namespace zandrel
