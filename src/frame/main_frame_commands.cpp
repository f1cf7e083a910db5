// The menu bar as one table: the menus' items in order, their texts, prompts, accelerators
// and handlers.
#include "frame/main_frame.h"

#include "ui/command_ids.h"

#include <array>

namespace zandrel {

namespace {
using Row = CMainFrame::CommandRow;

// A menu row carries no count and no list of items: position alone ties a command to its menu,
// which runs up to the next kMenu row or the end of the table. Datei owns the four rows between
// its title and Programm, three commands and a separator. Moving a command past a Menu row
// therefore moves it into another menu.
constexpr Row Menu(const char* title) {
    // ID 0 and the null handler belong to a row that cannot be run, so code walking the table has
    // to look at the row's kind before it uses either. The empty braces default-construct the key,
    // which gives the same value as kNoKey.
    return {Row::kMenu, 0, title, "", {}, nullptr};
}
// A separator is a full row of the table, so a row's index is not the number of a command. The
// table places separators only between two commands, never first or last in a menu and never two
// in a row; keep to that when removing commands.
constexpr Row Separator() {
    // Text and prompt are empty strings rather than null, so both can be read as strings whatever
    // the kind of row.
    return {Row::kSeparator, 0, "", "", {}, nullptr};
}
// Text and prompt have the same type, so the compiler does not notice when they are swapped, while
// a key or handler in the wrong place fails to compile. The key has no default: a command without
// one has to pass kNoKey.
constexpr Row Command(int id, const char* text, const char* prompt, QKeyCombination key,
                      CMainFrame::Handler handler) {
    // The braces fill the row by position. If the fields of CommandRow change their order, the
    // three builders here must follow, but the table itself can stay as it is.
    return {Row::kCommand, id, text, prompt, key, handler};
}
// A default QKeyCombination holds Qt::Key_unknown without modifiers, which is not zero. Whoever
// asks whether a command has a key must compare with such a default value; a test against 0 would
// take Beenden for a command with a key.
constexpr QKeyCombination kNoKey{};
// The item texts call this key Strg: Ctrl(Qt::Key_B) stands beside the text ending in "Strg+B".
// Key and text are separate literals, so whoever changes the one has to change the other by hand.
constexpr QKeyCombination Ctrl(Qt::Key key) {
    return QKeyCombination(Qt::ControlModifier, key);
}
// Umschalt in the item texts. The modifier is part of the value, so Shift+F8 for Prozedurschritt
// and plain F8 for Einzelschritt are different keys and can both be in the table.
constexpr QKeyCombination Shift(Qt::Key key) {
    return QKeyCombination(Qt::ShiftModifier, key);
}
// Used by the three commands that go backwards, each on the function key of a forward one: F8
// steps and Ctrl+Shift+F8 takes a step back, and F7 and F12 are paired the same way.
constexpr QKeyCombination CtrlShift(Qt::Key key) {
    // Joining the two enumerators with | gives a Qt::KeyboardModifiers set, the same parameter
    // type that the single modifier in Ctrl and Shift converts to.
    return QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, key);
}
// From here on the bare name Key means this function, so the enum has to be written Qt::Key.
constexpr QKeyCombination Key(Qt::Key key) {
    return QKeyCombination(key);
}
} // namespace

// The array deduces its type and length from the rows, so a new row needs no count changed, but
// each entry must be a Row. Two rules hold across the table: no key combination occurs twice, and
// within a menu no two items share the letter after the &. Programm already uses eighteen letters,
// which is why some sit inside the word, as in "Zurüc&k". Check both before adding a command. As
// this is a member function, it may name the handlers even if they are not public.
std::span<const CMainFrame::CommandRow> CMainFrame::CommandTable() {
    // Item texts carry their key hints themselves; Qt is given no shortcut to draw.
    static const std::array kTable = {
        Menu("&Datei"),
        Command(ID_FILE_OPEN, "Ö&ffnen          F2", "Objektdatei öffnen ( Intel-Hex-Format )",
                Key(Qt::Key_F2), &CMainFrame::OnFileOpen),
        Command(ID_FILE_DOWNLOAD, "D&ownload    F3", "Programm ins RAM des Zielsystems schreiben",
                Key(Qt::Key_F3), &CMainFrame::OnFileDownload),
        Separator(),
        Command(ID_APP_EXIT, "&Beenden", "Programm Zandrel beenden", kNoKey,
                &CMainFrame::OnAppExit),
        Menu("&Programm"),
        Command(ID_PROGRAM_RUN, "A&usführen      F4",
                "Programm starten ohne Debugging-Einstellung ( Alle SFRs werden mit "
                "Reset-Werten geladen )",
                Key(Qt::Key_F4), &CMainFrame::OnProgramRun),
        Separator(),
        Command(ID_PROGRAM_RESTART, "&Neustart         F5", "Programm starten", Key(Qt::Key_F5),
                &CMainFrame::OnProgramRestart),
        Command(ID_PROGRAM_STOP, "&Anhalten         F6", "Programm anhalten", Key(Qt::Key_F6),
                &CMainFrame::OnProgramStop),
        Command(ID_PROGRAM_CONTINUE, "&Fortsetzen      F7",
                "Programm an eingestellter Adresse für Program-Counter (PC) fortsetzen",
                Key(Qt::Key_F7), &CMainFrame::OnProgramContinue),
        Command(ID_PROGRAM_STEP, "&Einzelschritt   F8", "Einen Befehl des Programms ausführen",
                Key(Qt::Key_F8), &CMainFrame::OnProgramStep),
        Separator(),
        Command(ID_PROGRAM_BREAKPOINTS, "&Breakpoints... Strg+B", "Breakpoints setzen oder löschen",
                Ctrl(Qt::Key_B), &CMainFrame::OnProgramBreakpoints),
        Separator(),
        Command(ID_PROGRAM_STEP_OVER, "Pro&zedurschritt  Umschalt+F8",
                "Einen Befehl ausführen, ein Unterprogramm (LCALL, ACALL) ganz", Shift(Qt::Key_F8),
                &CMainFrame::OnProgramStepOver),
        Command(ID_PROGRAM_STEP_OUT, "&Rücksprung         Strg+F8",
                "Programm bis zum Rücksprung aus dem Unterprogramm ausführen", Ctrl(Qt::Key_F8),
                &CMainFrame::OnProgramStepOut),
        Command(ID_PROGRAM_RUN_TO_CURSOR, "Bis &Cursor           Strg+F7",
                "Programm bis zur gewählten Zeile des Disassemblers ausführen", Ctrl(Qt::Key_F7),
                &CMainFrame::OnProgramRunToCursor),
        Separator(),
        Command(ID_PROGRAM_LINE_STEP, "Zeilensc&hritt       F11",
                "Eine Zeile des Quelltexts ausführen, in aufgerufene Funktionen hinein",
                Key(Qt::Key_F11), &CMainFrame::OnProgramLineStep),
        Command(ID_PROGRAM_LINE_OVER, "Zeile über&springen  F12",
                "Eine Zeile des Quelltexts ausführen, aufgerufene Funktionen ganz",
                Key(Qt::Key_F12), &CMainFrame::OnProgramLineOver),
        Command(ID_PROGRAM_LINE_OUT, "Funktion &verlassen  Umschalt+F11",
                "Programm bis zur aufrufenden Zeile des Quelltexts ausführen", Shift(Qt::Key_F11),
                &CMainFrame::OnProgramLineOut),
        Separator(),
        Command(ID_PROGRAM_STEP_BACK, "Schri&tt zurück           Strg+Umschalt+F8",
                "Den letzten Befehl zurücknehmen (Simulator)", CtrlShift(Qt::Key_F8),
                &CMainFrame::OnProgramStepBack),
        Command(ID_PROGRAM_LINE_BACK, "Zei&le zurück              Strg+Umschalt+F12",
                "Zurück zum Anfang der vorigen Zeile des Quelltexts (Simulator)",
                CtrlShift(Qt::Key_F12), &CMainFrame::OnProgramLineBack),
        Command(ID_PROGRAM_REVERSE_CONTINUE, "Zurüc&k bis Breakpoint  Strg+Umschalt+F7",
                "Programm rückwärts bis zum vorigen Breakpoint ausführen (Simulator)",
                CtrlShift(Qt::Key_F7), &CMainFrame::OnProgramReverseContinue),
        Separator(),
        Command(ID_PROGRAM_DATA_BREAKPOINTS, "&Datenbreakpoints...",
                "Halt bei Zugriffen auf Daten setzen oder löschen (Simulator)", kNoKey,
                &CMainFrame::OnProgramDataBreakpoints),
        Separator(),
        Command(ID_PROGRAM_SAVE_MACHINE, "&Maschinenzustand speichern...",
                "Den ganzen Zustand der simulierten Maschine in eine Datei schreiben (Simulator)",
                kNoKey, &CMainFrame::OnProgramSaveMachine),
        Command(ID_PROGRAM_LOAD_MACHINE, "Masch&inenzustand laden...",
                "Einen gespeicherten Zustand der simulierten Maschine laden (Simulator)", kNoKey,
                &CMainFrame::OnProgramLoadMachine),
        Menu("&Ansicht"),
        Command(ID_VIEW_TOOLBAR, "&Werkzeugleiste", "Werkzeugleiste anzeigen oder löschen", kNoKey,
                &CMainFrame::OnViewToolbar),
        Command(ID_VIEW_STATUS_BAR, "&Statuszeile", "Statuszeile anzeigen oder löschen", kNoKey,
                &CMainFrame::OnViewStatusBar),
        Command(ID_VIEW_REFRESH, "A&ktualisieren",
                "Register und SFRs lesen. Fenster aktualisieren.", kNoKey,
                &CMainFrame::OnViewRefresh),
        Menu("&Watch"),
        Command(ID_WATCH_SFR, "S&FRs", "Fenster zur Darstellung der SFRs öffnen", kNoKey,
                &CMainFrame::OnSfrWindow),
        Command(ID_WATCH_MEMORY, "&Speicher... Strg+S", "Speicherinhalte anzeigen und verändern",
                Ctrl(Qt::Key_S), &CMainFrame::OnWatchMemory),
        Separator(),
        Command(ID_WATCH_SOURCE, "&Quelltext",
                "Fenster mit dem C-Quelltext und der Zeile des PC öffnen", kNoKey,
                &CMainFrame::OnWatchSource),
        Command(ID_WATCH_VARIABLES, "&Variablen",
                "Fenster mit den lokalen und globalen Variablen öffnen", kNoKey,
                &CMainFrame::OnWatchVariables),
        Command(ID_WATCH_CALL_STACK, "&Aufrufkette",
                "Fenster mit der Kette der Funktionsaufrufe öffnen", kNoKey,
                &CMainFrame::OnWatchCallStack),
        Command(ID_WATCH_DISASSEMBLY, "&Disassembler  Strg+D",
                "Fenster mit dem disassemblierten Programmcode öffnen", Ctrl(Qt::Key_D),
                &CMainFrame::OnWatchDisassembly),
        Separator(),
        Command(ID_WATCH_MEMORY_WINDOW, "Spei&cherfenster",
                "Fenster mit Speicherinhalten in Hex und ASCII öffnen (auch mehrere)", kNoKey,
                &CMainFrame::OnWatchMemoryWindow),
        Command(ID_WATCH_EXPRESSIONS, "&Beobachten",
                "Fenster mit beobachteten C-Ausdrücken und ihren Werten öffnen", kNoKey,
                &CMainFrame::OnWatchExpressions),
        Separator(),
        Command(ID_WATCH_CONSOLE, "&Konsole",
                "Fenster mit der seriellen Schnittstelle des Programms öffnen (Simulator)", kNoKey,
                &CMainFrame::OnWatchConsole),
        Command(ID_WATCH_CYCLES, "&Zyklen",
                "Fenster mit den Maschinenzyklen und der Stoppuhr öffnen (Simulator)", kNoKey,
                &CMainFrame::OnWatchCycles),
        Menu("&Einstellungen"),
        Command(ID_SETTINGS_PORT, "&Schnittstelle",
                "Parameter der seriellen Schnittstelle einstellen", kNoKey,
                &CMainFrame::OnSettingsPort),
        Command(ID_SETTINGS_EXTENSION, "&Objektdatei", "Dateiendung für Objektdatei einstellen",
                kNoKey, &CMainFrame::OnSettingsExtension),
        Separator(),
        Command(ID_TYPE_8031, "803&1/8051", "Mikrocontrollertyp einstellen", kNoKey,
                &CMainFrame::OnType8031),
        Command(ID_TYPE_8032, "803&2/8052", "Mikrocontrollertyp einstellen", kNoKey,
                &CMainFrame::OnType8032),
        Command(ID_TYPE_80535, "80&535", "Mikrocontrollertyp einstellen", kNoKey,
                &CMainFrame::OnType80535),
        Separator(),
        Command(ID_SETTINGS_SIMULATOR, "Si&mulator...",
                "Speicher für die Schritte zurück des Simulators einstellen", kNoKey,
                &CMainFrame::OnSettingsSimulator),
        Menu("&Test"),
        Command(ID_TEST_CONNECTION, "&Verbindung          F9",
                "Prüfen, ob Kommunikation mit Zielhardware möglich ist", Key(Qt::Key_F9),
                &CMainFrame::OnTestConnection),
        Command(ID_TEST_RAM, "R&AM-Test", "RAM testen", kNoKey, &CMainFrame::OnTestRam),
        Command(ID_TEST_RAM_SIZE, "&RAM-Größe", "Größe des nutzbaren Programmspeichers ermitteln",
                Key(Qt::Key_F10), &CMainFrame::OnTestRamSize),
        Separator(),
        Command(ID_TEST_SEND_BYTE, "Byte &senden        Strg+F1",
                "Ein Byte über die serielle Schnittstelle senden", Ctrl(Qt::Key_F1),
                &CMainFrame::OnTestSendByte),
        Command(ID_TEST_RECEIVE_BYTE, "Byte &empfangen  Strg+F2",
                "Ein Byte von der seriellen Schnittstelle empfangen", Ctrl(Qt::Key_F2),
                &CMainFrame::OnTestReceiveByte),
        Separator(),
        Command(ID_TEST_LEVEL_CONVERTER, "&Pegelwandler", "Pegelwandler prüfen", kNoKey,
                &CMainFrame::OnTestLevelConverter),
        Menu("&Fenster"),
        Command(ID_WINDOW_CASCADE, "Über&lappend", "Fenster überlappend anordnen", kNoKey,
                &CMainFrame::OnWindowCascade),
        Command(ID_WINDOW_TILE, "&Nebeneinander", "Fenster nebeneinander anordnen", kNoKey,
                &CMainFrame::OnWindowTile),
        Menu("&Hilfe"),
        Command(ID_HELP_INDEX, "&Hilfe...           F1", "Die Hilfe zu Zandrel anzeigen",
                Key(Qt::Key_F1), &CMainFrame::OnHelpIndex),
        Command(ID_APP_ABOUT, "Inf&o...", "Über Zandrel", kNoKey, &CMainFrame::OnAppAbout),
    };
    // The span only points into kTable. That is sound because the array is static and lives until
    // the program ends; with an ordinary local array the caller would be left with a dangling
    // view. The elements are const, so anything that changes at run time, such as whether a
    // command is enabled, has to be kept outside the table.
    return kTable;
}

} // namespace zandrel
