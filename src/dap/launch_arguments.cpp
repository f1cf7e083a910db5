#include "dap/launch_arguments.h"

#include "debug/target_connection.h"

#include "debug/debug_result.h"
#include "files/history_setting.h"
#include "link/baud_table.h"
#include "link/link_result.h"

#include <nlohmann/json.hpp>

#include <array>
#include <sys/stat.h>
#include <unistd.h>

namespace zandrel {

namespace {
constexpr off_t kMaxUartIn = 1 << 20;

std::string Quoted(const std::string& text) {
    return "\xE2\x80\x9E" + text + "\xE2\x80\x9C";
}

std::string WrongType(const char* key, const char* what) {
    return std::string("Startargument ") + Quoted(key) + " muss " + what + " sein";
}

// Reads an optional boolean; returns false (with error set) if it is there but not one.
bool ReadBool(const nlohmann::json& arguments, const char* key, bool& value, std::string& error) {
    const auto it = arguments.find(key);
    if (it == arguments.end() || it->is_null()) {
        return true;
    }
    if (!it->is_boolean()) {
        error = WrongType(key, "true oder false");
        return false;
    }
    value = it->get<bool>();
    return true;
}

// A number or a text holding one, such as 9600 or "9600".
bool ReadInteger(const nlohmann::json& value, long long& number) {
    if (value.is_number_integer()) {
        number = value.get<long long>();
        return true;
    }
    if (!value.is_string()) {
        return false;
    }
    const std::string text = value.get<std::string>();
    if (text.empty() || text.size() > 9) {
        return false;
    }
    number = 0;
    for (char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
        number = number * 10 + (c - '0');
    }
    return true;
}
} // namespace

const std::vector<std::string>& LaunchArgumentKeys() {
    static const std::vector<std::string> keys{
        "program",   "port",   "baud", "controller", "board",    "stopOnEntry", "download",
        "boardArgs", "uartIn", "lcov", "callgrind",  "coverage", "historyMB"};
    return keys;
}

std::string CheckLaunchArguments(const nlohmann::json& arguments, LaunchArguments& args) {
    if (!arguments.is_object()) {
        return "Die Startargumente fehlen";
    }
    std::string error;

    const auto program = arguments.find("program");
    if (program == arguments.end() || !program->is_string() ||
        program->get<std::string>().empty()) {
        return "Startargument " + Quoted("program") +
               " fehlt: der Pfad der Programmdatei (.ihx oder .hex)";
    }
    args.m_program = program->get<std::string>();

    const auto controller = arguments.find("controller");
    if (controller != arguments.end() && !controller->is_null()) {
        long long number = 0;
        const bool read = ReadInteger(*controller, number);
        if (const auto chip = read ? ChipNamed(std::to_string(number)) : std::nullopt) {
            args.m_chip = *chip;
        } else {
            return "Unbekannter Controller " + Quoted(controller->dump()) +
                   " (8031, 8032 oder 80535)";
        }
    }

    // The 80535 monitor only runs at 9600 Bd; the others default to zandrel's own 2400 Bd.
    args.m_baud = Describe(args.m_chip).m_defaultBaud;
    const auto baud = arguments.find("baud");
    if (baud != arguments.end() && !baud->is_null()) {
        long long number = 0;
        const int index =
            ReadInteger(*baud, number) && number > 0 && number <= BaudOfIndex(kBaudIndexCount)
                ? BaudIndexOf(static_cast<long>(number))
                : 0;
        if (index == 0) {
            return "Baudrate " + Quoted(baud->dump()) +
                   " wird nicht unterstützt (1200, 2400, 4800, 9600, 19200, 57600 oder 115200)";
        }
        args.m_baud = static_cast<int>(BaudOfIndex(index));
    }
    args.m_baudIndex = BaudIndexOf(args.m_baud);

    const auto board = arguments.find("board");
    if (board != arguments.end() && !board->is_null()) {
        const std::string name = board->is_string() ? board->get<std::string>() : std::string();
        if (name != "virtual" && name != "real" && name != "simulator") {
            return "Startargument " + Quoted("board") + " muss " + Quoted("virtual") + ", " +
                   Quoted("real") + " oder " + Quoted("simulator") + " sein";
        }
        args.m_virtualBoard = name == "virtual";
        args.m_simulator = name == "simulator";
    }

    const auto port = arguments.find("port");
    if (port != arguments.end() && !port->is_null()) {
        if (!port->is_string()) {
            return WrongType("port", "ein Text wie COM1 oder /dev/ttyUSB0");
        }
        const std::string name = port->get<std::string>();
        if (ComPortNumber(name) == 0 && !name.starts_with('/')) {
            return "Unbekannte Schnittstelle " + Quoted(name) +
                   " (COM1 bis COM4 oder ein Gerätepfad wie /dev/ttyUSB0)";
        }
        args.m_port = name;
    }

    if (!ReadBool(arguments, "stopOnEntry", args.m_stopOnEntry, error) ||
        !ReadBool(arguments, "download", args.m_download, error) ||
        !ReadBool(arguments, "noDebug", args.m_noDebug, error)) {
        return error;
    }

    const auto boardArgs = arguments.find("boardArgs");
    if (boardArgs != arguments.end() && !boardArgs->is_null()) {
        if (!boardArgs->is_array()) {
            return WrongType("boardArgs", "eine Liste von Texten");
        }
        for (const auto& item : *boardArgs) {
            if (!item.is_string()) {
                return WrongType("boardArgs", "eine Liste von Texten");
            }
            args.m_boardArgs.push_back(item.get<std::string>());
        }
    }

    const auto uartIn = arguments.find("uartIn");
    if (uartIn != arguments.end() && !uartIn->is_null()) {
        if (!uartIn->is_string() || uartIn->get<std::string>().empty()) {
            return WrongType("uartIn", "der Pfad einer Datei");
        }
        args.m_uartIn = uartIn->get<std::string>();
        struct stat in {};
        if (::stat(args.m_uartIn.c_str(), &in) != 0 || !S_ISREG(in.st_mode) ||
            ::access(args.m_uartIn.c_str(), R_OK) != 0) {
            return DebugErrorText(link_code::kCannotOpenFile) + ": " + args.m_uartIn;
        }
        if (in.st_size > kMaxUartIn) {
            return "Die Eingabedatei " + Quoted(args.m_uartIn) + " ist größer als 1 MB";
        }
    }

    for (auto [key, path] : {std::pair{"lcov", &args.m_lcov}, {"callgrind", &args.m_callgrind}}) {
        const auto it = arguments.find(key);
        if (it == arguments.end() || it->is_null()) {
            continue;
        }
        if (!it->is_string() || it->get<std::string>().empty()) {
            return WrongType(key, "der Pfad einer Datei");
        }
        *path = it->get<std::string>();
    }
    if (!ReadBool(arguments, "coverage", args.m_coverage, error)) {
        return error;
    }
    if (const auto history = arguments.find("historyMB");
        history != arguments.end() && !history->is_null()) {
        long long number = 0;
        if (!ReadInteger(*history, number) || number < 1 || number > kMaxHistoryMb) {
            return "Startargument " + Quoted("historyMB") + " muss eine Zahl von 1 bis " +
                   std::to_string(kMaxHistoryMb) + " sein";
        }
        if (!args.m_simulator) {
            return Quoted("historyMB") + " gilt nur im Simulator (" + Quoted("board") + ": " +
                   Quoted("simulator") + ")";
        }
        args.m_historyMb = static_cast<int>(number);
    }
    args.m_coverage = args.m_coverage || !args.m_lcov.empty() || !args.m_callgrind.empty();
    if (args.m_coverage && !args.m_simulator) {
        return Quoted("lcov") + ", " + Quoted("callgrind") + " und " + Quoted("coverage") +
               " zählen im Simulator (" + Quoted("board") + ": " + Quoted("simulator") + ")";
    }

    struct stat st {};
    if (::stat(args.m_program.c_str(), &st) != 0 || !S_ISREG(st.st_mode) ||
        ::access(args.m_program.c_str(), R_OK) != 0) {
        return DebugErrorText(link_code::kCannotOpenFile) + ": " + args.m_program;
    }
    return {};
}

} // namespace zandrel
