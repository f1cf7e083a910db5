#pragma once

namespace zandrel {

// Command ids of the main window's menu, accelerators and toolbar. The framework's own
// commands keep the framework's numbers so that the ids match the resources they came from.
inline constexpr int ID_FILE_OPEN = 57601;
inline constexpr int ID_FILE_DOWNLOAD = 32770;
inline constexpr int ID_APP_EXIT = 57665;
inline constexpr int ID_PROGRAM_RUN = 32791;
inline constexpr int ID_PROGRAM_RESTART = 32772;
inline constexpr int ID_PROGRAM_STOP = 32773;
inline constexpr int ID_PROGRAM_CONTINUE = 32777;
inline constexpr int ID_PROGRAM_STEP = 32785;
inline constexpr int ID_PROGRAM_BREAKPOINTS = 32774;
inline constexpr int ID_VIEW_TOOLBAR = 59392;
inline constexpr int ID_VIEW_STATUS_BAR = 59393;
inline constexpr int ID_VIEW_REFRESH = 32809;
inline constexpr int ID_WATCH_SFR = 32779;
inline constexpr int ID_WATCH_MEMORY = 32803;
inline constexpr int ID_SETTINGS_PORT = 32769;
inline constexpr int ID_SETTINGS_EXTENSION = 32801;
inline constexpr int ID_TYPE_8031 = 32804;
inline constexpr int ID_TYPE_8032 = 32805;
inline constexpr int ID_TYPE_80535 = 32806;
inline constexpr int ID_TEST_CONNECTION = 32776;
inline constexpr int ID_TEST_RAM = 32810;
inline constexpr int ID_TEST_RAM_SIZE = 32807;
inline constexpr int ID_TEST_SEND_BYTE = 32783;
inline constexpr int ID_TEST_RECEIVE_BYTE = 32784;
inline constexpr int ID_TEST_LEVEL_CONVERTER = 32808;
inline constexpr int ID_APP_ABOUT = 57664;
// Source-level debugging, beside the commands above.
inline constexpr int ID_WATCH_SOURCE = 33201;
inline constexpr int ID_WATCH_VARIABLES = 33202;
inline constexpr int ID_WATCH_CALL_STACK = 33203;
inline constexpr int ID_PROGRAM_LINE_STEP = 33204;
inline constexpr int ID_PROGRAM_LINE_OVER = 33205;
inline constexpr int ID_PROGRAM_LINE_OUT = 33206;

// The debugger's own commands, after the items of the first version in their menus.
inline constexpr int ID_PROGRAM_STEP_OVER = 32900;
inline constexpr int ID_PROGRAM_STEP_OUT = 32901;
inline constexpr int ID_PROGRAM_RUN_TO_CURSOR = 32902;
inline constexpr int ID_WATCH_DISASSEMBLY = 32903;

// Windows and help of today's debuggers, beside the menus above.
inline constexpr int ID_WATCH_MEMORY_WINDOW = 33301;
inline constexpr int ID_WATCH_EXPRESSIONS = 33302;
inline constexpr int ID_WINDOW_CASCADE = 33303;
inline constexpr int ID_WINDOW_TILE = 33304;
inline constexpr int ID_HELP_INDEX = 33305;

// The simulator's own commands: back through the history, the program's UART, the cycles.
inline constexpr int ID_PROGRAM_STEP_BACK = 33401;
inline constexpr int ID_PROGRAM_REVERSE_CONTINUE = 33402;
inline constexpr int ID_WATCH_CONSOLE = 33403;
inline constexpr int ID_WATCH_CYCLES = 33404;
inline constexpr int ID_PROGRAM_LINE_BACK = 33405;
inline constexpr int ID_PROGRAM_DATA_BREAKPOINTS = 33406;
inline constexpr int ID_PROGRAM_SAVE_MACHINE = 33407;
inline constexpr int ID_PROGRAM_LOAD_MACHINE = 33408;
inline constexpr int ID_SETTINGS_SIMULATOR = 33409;

// Dialog results and message-box answers, numbered as the framework numbers them.
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;

// The application title: the caption of the framework's own prompts.
inline constexpr const char* kAppTitle = "Zandrel Windows Application";
// The main window's title.
inline constexpr const char* kMainTitle = "ZANDREL";

} // namespace zandrel
