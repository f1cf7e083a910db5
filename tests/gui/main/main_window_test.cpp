// The main window: start-up and the configuration file, menu and accelerators, bars, the end
// of the program, link messages and the about box.
#include "frame_fixture.h"

#include "dialogs/dialog_template.h"
#include "link/target_link.h"
#include "ui/command_ids.h"
#include "ui/error_box.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTest>
#include <QTextBrowser>
#include <QToolBar>
#include <QToolButton>

#include <set>
#include <sys/stat.h>
#include <unistd.h>

#include "frame/res/toolbar.xpm"

namespace zandrel {

namespace {
struct MenuItem {
    const char* m_menu;
    const char* m_text; // nullptr: separator
    int m_id;
    const char* m_prompt;
    QKeySequence m_key;
    bool m_alwaysEnabled;
};

// The menu bar as the user sees it.
const std::vector<MenuItem>& ExpectedMenus() {
    static const std::vector<MenuItem> items = {
        {"&Datei", "Ö&ffnen          F2", ID_FILE_OPEN, "Objektdatei öffnen ( Intel-Hex-Format )",
         QKeySequence(Qt::Key_F2), true},
        {"&Datei", "D&ownload    F3", ID_FILE_DOWNLOAD,
         "Programm ins RAM des Zielsystems schreiben", QKeySequence(Qt::Key_F3), false},
        {"&Datei", nullptr, 0, "", {}, false},
        {"&Datei", "&Beenden", ID_APP_EXIT, "Programm Zandrel beenden", {}, true},
        {"&Programm", "A&usführen      F4", ID_PROGRAM_RUN,
         "Programm starten ohne Debugging-Einstellung ( Alle SFRs werden mit Reset-Werten "
         "geladen )",
         QKeySequence(Qt::Key_F4), false},
        {"&Programm", nullptr, 0, "", {}, false},
        {"&Programm", "&Neustart         F5", ID_PROGRAM_RESTART, "Programm starten",
         QKeySequence(Qt::Key_F5), false},
        {"&Programm", "&Anhalten         F6", ID_PROGRAM_STOP, "Programm anhalten",
         QKeySequence(Qt::Key_F6), false},
        {"&Programm", "&Fortsetzen      F7", ID_PROGRAM_CONTINUE,
         "Programm an eingestellter Adresse für Program-Counter (PC) fortsetzen",
         QKeySequence(Qt::Key_F7), false},
        {"&Programm", "&Einzelschritt   F8", ID_PROGRAM_STEP,
         "Einen Befehl des Programms ausführen", QKeySequence(Qt::Key_F8), false},
        {"&Programm", nullptr, 0, "", {}, false},
        {"&Programm", "&Breakpoints... Strg+B", ID_PROGRAM_BREAKPOINTS,
         "Breakpoints setzen oder löschen", QKeySequence(Qt::CTRL | Qt::Key_B), false},
        // The debugger's own commands follow the first version's items.
        {"&Programm", nullptr, 0, "", {}, false},
        {"&Programm", "Pro&zedurschritt  Umschalt+F8", ID_PROGRAM_STEP_OVER,
         "Einen Befehl ausführen, ein Unterprogramm (LCALL, ACALL) ganz",
         QKeySequence(Qt::SHIFT | Qt::Key_F8), false},
        {"&Programm", "&Rücksprung         Strg+F8", ID_PROGRAM_STEP_OUT,
         "Programm bis zum Rücksprung aus dem Unterprogramm ausführen",
         QKeySequence(Qt::CTRL | Qt::Key_F8), false},
        {"&Programm", "Bis &Cursor           Strg+F7", ID_PROGRAM_RUN_TO_CURSOR,
         "Programm bis zur gewählten Zeile des Disassemblers ausführen",
         QKeySequence(Qt::CTRL | Qt::Key_F7), false},
        {"&Programm", nullptr, 0, "", {}, false},
        {"&Programm", "Zeilensc&hritt       F11", ID_PROGRAM_LINE_STEP,
         "Eine Zeile des Quelltexts ausführen, in aufgerufene Funktionen hinein",
         QKeySequence(Qt::Key_F11), false},
        {"&Programm", "Zeile über&springen  F12", ID_PROGRAM_LINE_OVER,
         "Eine Zeile des Quelltexts ausführen, aufgerufene Funktionen ganz",
         QKeySequence(Qt::Key_F12), false},
        {"&Programm", "Funktion &verlassen  Umschalt+F11", ID_PROGRAM_LINE_OUT,
         "Programm bis zur aufrufenden Zeile des Quelltexts ausführen",
         QKeySequence(Qt::SHIFT | Qt::Key_F11), false},
        // The simulator's way back.
        {"&Programm", nullptr, 0, "", {}, false},
        {"&Programm", "Schri&tt zurück           Strg+Umschalt+F8", ID_PROGRAM_STEP_BACK,
         "Den letzten Befehl zurücknehmen (Simulator)",
         QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F8), false},
        {"&Programm", "Zei&le zurück              Strg+Umschalt+F12", ID_PROGRAM_LINE_BACK,
         "Zurück zum Anfang der vorigen Zeile des Quelltexts (Simulator)",
         QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F12), false},
        {"&Programm", "Zurüc&k bis Breakpoint  Strg+Umschalt+F7", ID_PROGRAM_REVERSE_CONTINUE,
         "Programm rückwärts bis zum vorigen Breakpoint ausführen (Simulator)",
         QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F7), false},
        {"&Programm", nullptr, 0, "", {}, false},
        {"&Programm",
         "&Datenbreakpoints...",
         ID_PROGRAM_DATA_BREAKPOINTS,
         "Halt bei Zugriffen auf Daten setzen oder löschen (Simulator)",
         {},
         false},
        {"&Programm", nullptr, 0, "", {}, false},
        {"&Programm",
         "&Maschinenzustand speichern...",
         ID_PROGRAM_SAVE_MACHINE,
         "Den ganzen Zustand der simulierten Maschine in eine Datei schreiben (Simulator)",
         {},
         false},
        {"&Programm",
         "Masch&inenzustand laden...",
         ID_PROGRAM_LOAD_MACHINE,
         "Einen gespeicherten Zustand der simulierten Maschine laden (Simulator)",
         {},
         false},
        {"&Ansicht",
         "&Werkzeugleiste",
         ID_VIEW_TOOLBAR,
         "Werkzeugleiste anzeigen oder löschen",
         {},
         true},
        {"&Ansicht",
         "&Statuszeile",
         ID_VIEW_STATUS_BAR,
         "Statuszeile anzeigen oder löschen",
         {},
         true},
        {"&Ansicht",
         "A&ktualisieren",
         ID_VIEW_REFRESH,
         "Register und SFRs lesen. Fenster aktualisieren.",
         {},
         true},
        {"&Watch", "S&FRs", ID_WATCH_SFR, "Fenster zur Darstellung der SFRs öffnen", {}, true},
        {"&Watch", "&Speicher... Strg+S", ID_WATCH_MEMORY, "Speicherinhalte anzeigen und verändern",
         QKeySequence(Qt::CTRL | Qt::Key_S), true},
        {"&Watch", nullptr, 0, "", {}, false},
        {"&Watch",
         "&Quelltext",
         ID_WATCH_SOURCE,
         "Fenster mit dem C-Quelltext und der Zeile des PC öffnen",
         {},
         true},
        {"&Watch",
         "&Variablen",
         ID_WATCH_VARIABLES,
         "Fenster mit den lokalen und globalen Variablen öffnen",
         {},
         true},
        {"&Watch",
         "&Aufrufkette",
         ID_WATCH_CALL_STACK,
         "Fenster mit der Kette der Funktionsaufrufe öffnen",
         {},
         true},
        {"&Watch", "&Disassembler  Strg+D", ID_WATCH_DISASSEMBLY,
         "Fenster mit dem disassemblierten Programmcode öffnen", QKeySequence(Qt::CTRL | Qt::Key_D),
         true},
        {"&Watch", nullptr, 0, "", {}, false},
        {"&Watch",
         "Spei&cherfenster",
         ID_WATCH_MEMORY_WINDOW,
         "Fenster mit Speicherinhalten in Hex und ASCII öffnen (auch mehrere)",
         {},
         true},
        {"&Watch",
         "&Beobachten",
         ID_WATCH_EXPRESSIONS,
         "Fenster mit beobachteten C-Ausdrücken und ihren Werten öffnen",
         {},
         true},
        // The simulator's windows: greyed on a board.
        {"&Watch", nullptr, 0, "", {}, false},
        {"&Watch",
         "&Konsole",
         ID_WATCH_CONSOLE,
         "Fenster mit der seriellen Schnittstelle des Programms öffnen (Simulator)",
         {},
         false},
        {"&Watch",
         "&Zyklen",
         ID_WATCH_CYCLES,
         "Fenster mit den Maschinenzyklen und der Stoppuhr öffnen (Simulator)",
         {},
         false},
        {"&Einstellungen",
         "&Schnittstelle",
         ID_SETTINGS_PORT,
         "Parameter der seriellen Schnittstelle einstellen",
         {},
         true},
        {"&Einstellungen",
         "&Objektdatei",
         ID_SETTINGS_EXTENSION,
         "Dateiendung für Objektdatei einstellen",
         {},
         true},
        {"&Einstellungen", nullptr, 0, "", {}, false},
        {"&Einstellungen", "803&1/8051", ID_TYPE_8031, "Mikrocontrollertyp einstellen", {}, true},
        {"&Einstellungen", "803&2/8052", ID_TYPE_8032, "Mikrocontrollertyp einstellen", {}, true},
        {"&Einstellungen", "80&535", ID_TYPE_80535, "Mikrocontrollertyp einstellen", {}, true},
        {"&Einstellungen", nullptr, 0, "", {}, false},
        {"&Einstellungen",
         "Si&mulator...",
         ID_SETTINGS_SIMULATOR,
         "Speicher für die Schritte zurück des Simulators einstellen",
         {},
         true},
        {"&Test", "&Verbindung          F9", ID_TEST_CONNECTION,
         "Prüfen, ob Kommunikation mit Zielhardware möglich ist", QKeySequence(Qt::Key_F9), true},
        {"&Test", "R&AM-Test", ID_TEST_RAM, "RAM testen", {}, true},
        {"&Test", "&RAM-Größe", ID_TEST_RAM_SIZE, "Größe des nutzbaren Programmspeichers ermitteln",
         QKeySequence(Qt::Key_F10), true},
        {"&Test", nullptr, 0, "", {}, false},
        {"&Test", "Byte &senden        Strg+F1", ID_TEST_SEND_BYTE,
         "Ein Byte über die serielle Schnittstelle senden", QKeySequence(Qt::CTRL | Qt::Key_F1),
         true},
        {"&Test", "Byte &empfangen  Strg+F2", ID_TEST_RECEIVE_BYTE,
         "Ein Byte von der seriellen Schnittstelle empfangen", QKeySequence(Qt::CTRL | Qt::Key_F2),
         true},
        {"&Test", nullptr, 0, "", {}, false},
        {"&Test", "&Pegelwandler", ID_TEST_LEVEL_CONVERTER, "Pegelwandler prüfen", {}, true},
        {"&Fenster", "Über&lappend", ID_WINDOW_CASCADE, "Fenster überlappend anordnen", {}, true},
        {"&Fenster", "&Nebeneinander", ID_WINDOW_TILE, "Fenster nebeneinander anordnen", {}, true},
        {"&Hilfe", "&Hilfe...           F1", ID_HELP_INDEX, "Die Hilfe zu Zandrel anzeigen",
         QKeySequence(Qt::Key_F1), true},
        {"&Hilfe", "Inf&o...", ID_APP_ABOUT, "Über Zandrel", {}, true},
    };
    return items;
}

QByteArray DefaultRecord() {
    return ConfigBytes(1, 2, 1, QByteArray("obj\0", 4));
}

void Activate(CMainFrame& frame) {
    frame.show();
    QApplication::setActiveWindow(&frame);
    frame.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&frame));
}
} // namespace

class MainWindowTest : public QObject {
    Q_OBJECT

private slots:
    void startWithoutConfigTakesDefaults();
    void startWithValidConfig();
    void fasterRatesLiveBesideTheRecord();
    void startWithBrokenConfig_data();
    void startWithBrokenConfig();
    void writeProtectedConfigIsStillRead();
    void portThatDoesNotOpenIsNotReported();
    void exitWritesRecordIntoProgramDirectory();
    void exitThatCannotSaveSaysSoAndKeepsWhatIsThere();
    void configFolderStandsInForTheProgramDirectory();
    void exitWritesChangedSettingsAndCutsExtension();
    void exitWithSfrWindowOpenWritesClosedFlags();
    void configThatIsNoFileCountsAsMissing();
    void closeAsksFirst();
    void mainWindowPlaceIsKept();
    void menuBarMatchesTheTable();
    void everyTableCommandHasOneAction();
    void acceleratorsRunTheirCommands();
    void greyedAcceleratorDoesNothing();
    void toolbarHasThirteenSlots();
    void toolbarPicturesAreDrawn();
    void statusBarShowsPromptsAndOk();
    void viewCommandsShowAndHideBars();
    void controllerTypeCheckMarks();
    void showLinkError_data();
    void showLinkError();
    void aboutBox();
    void windowMenuListsAndArrangesTheWindows();
    void helpShowsTheManual();
};

void MainWindowTest::startWithoutConfigTakesDefaults() {
    FrameFixture f;
    CMainFrame& frame = f.Start();
    QCOMPARE(frame.windowTitle(), QStringLiteral("ZANDREL"));
    QCOMPARE(frame.Port(), 1);
    QCOMPARE(frame.BaudIndex(), 2);
    QCOMPARE(static_cast<int>(frame.ControllerType()), 1);
    QCOMPARE(frame.Extension(), std::string("obj"));
    QCOMPARE(frame.ConfigPath(), std::string("zandrel.cfg"));
    QCOMPARE(frame.Pc(), 0x8000);
    QCOMPARE(frame.MemoryAddress(), 0);
    QCOMPARE(frame.StatusWndOpen(), 0);
    QCOMPARE(frame.SfrWndOpen(), 0);
    QCOMPARE(frame.SfrWndRect().m_left, 249);
    QCOMPARE(frame.SfrWndRect().m_bottom, 200);
    QCOMPARE(frame.FileOpened() + frame.Downloaded() + frame.Running() + frame.FreeRunning(), 0);
    QCOMPARE(f.m_line.Trace(), std::string("open1 cfg2 T R"));
    QVERIFY(f.m_boxes.Boxes().empty());
}

void MainWindowTest::startWithValidConfig() {
    FrameFixture f;
    f.WriteWorkingConfig(ConfigBytes(3, 4, 2,
                                     QByteArray("\xC4"
                                                "B1\0",
                                                4)));
    CMainFrame& frame = f.Start();
    QCOMPARE(frame.Port(), 3);
    QCOMPARE(frame.BaudIndex(), 4);
    QCOMPARE(static_cast<int>(frame.ControllerType()), 2);
    QCOMPARE(frame.Extension(), std::string("\xC4"
                                            "B1"));
    QCOMPARE(f.m_line.Trace(), std::string("open3 cfg4 T R"));
    QVERIFY(frame.Action(ID_TYPE_8032)->isChecked());
    QVERIFY(!frame.Action(ID_TYPE_8031)->isChecked());
}

void MainWindowTest::fasterRatesLiveBesideTheRecord() {
    struct Case {
        int recordBaud;
        QByteArray ini;
        int baudIndex;
        QByteArray savedIni;
    };
    // The record's own rate wins unless it holds its default, which stands in for a faster one.
    const Case cases[] = {
        {2, "other=x\nbaud=115200\n", 7, "other=x\nbaud=115200\n"},
        {2, "baud=57600\n", 6, "baud=57600\n"},
        {4, "baud=57600\nother=x\n", 4, "other=x\n"},
        {2, "baud=38400\n", 2, ""},
        {2, "", 2, ""},
    };
    for (const Case& c : cases) {
        FrameFixture f;
        f.WriteWorkingConfig(ConfigBytes(3, c.recordBaud, 2, QByteArray("obj\0", 4)));
        if (!c.ini.isEmpty()) {
            QFile ini(f.WorkingDir() + QStringLiteral("/zandrel.ini"));
            QVERIFY(ini.open(QIODevice::WriteOnly));
            ini.write(c.ini);
        }
        CMainFrame& frame = f.Start();
        QCOMPARE(frame.BaudIndex(), c.baudIndex);
        QCOMPARE(f.m_line.Trace(), "open3 cfg" + std::to_string(c.baudIndex) + " T R");
        // A reader of the record alone finds its default for a faster rate, never 6 or 7.
        QCOMPARE(f.Stop(),
                 ConfigBytes(3, c.baudIndex > 5 ? 2 : c.recordBaud, 2, QByteArray("obj\0", 4)));
        QFile saved(QString::fromStdString(f.ProgramDir()) + QStringLiteral("zandrel.ini"));
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(saved.readAll(), c.savedIni);
    }
}

void MainWindowTest::startWithBrokenConfig_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("port");
    QTest::addColumn<int>("baud");
    QTest::addColumn<int>("type");
    QTest::addColumn<QByteArray>("extension");
    QTest::newRow("port 0") << ConfigBytes(0, 3, 2, QByteArray("a\0\0\0", 4)) << 1 << 3 << 2
                            << QByteArray("a");
    QTest::newRow("port 5") << ConfigBytes(5, 3, 3, QByteArray("a\0\0\0", 4)) << 1 << 3 << 3
                            << QByteArray("a");
    QTest::newRow("port -1") << ConfigBytes(-1, 1, 1, QByteArray("x\0\0\0", 4)) << 1 << 1 << 1
                             << QByteArray("x");
    QTest::newRow("baud 0") << ConfigBytes(4, 0, 3, QByteArray("b\0\0\0", 4)) << 4 << 2 << 3
                            << QByteArray("b");
    QTest::newRow("baud 6") << ConfigBytes(2, 6, 2, QByteArray("b\0\0\0", 4)) << 2 << 2 << 2
                            << QByteArray("b");
    QTest::newRow("type 0") << ConfigBytes(2, 5, 0, QByteArray("c\0\0\0", 4)) << 2 << 5 << 1
                            << QByteArray("c");
    QTest::newRow("type 4") << ConfigBytes(2, 5, 4, QByteArray("c\0\0\0", 4)) << 2 << 5 << 1
                            << QByteArray("c");
    QTest::newRow("four letters") << ConfigBytes(2, 3, 2, "ABCD") << 2 << 3 << 2
                                  << QByteArray("obj");
    QTest::newRow("all nul") << ConfigBytes(2, 3, 2, QByteArray(4, '\0')) << 2 << 3 << 2
                             << QByteArray("");
    QTest::newRow("letter nul letters")
        << ConfigBytes(2, 3, 2, QByteArray("a\0bc", 4)) << 2 << 3 << 2 << QByteArray("a");
    QTest::newRow("empty file") << QByteArray() << 1 << 2 << 1 << QByteArray("obj");
    QTest::newRow("short file") << ConfigBytes(3, 4, 2, "HEX").left(10) << 3 << 4 << 1
                                << QByteArray("obj");
    QTest::newRow("long file") << ConfigBytes(4, 5, 3, QByteArray("HX\0\0", 4)) + "garbage" << 4
                               << 5 << 3 << QByteArray("HX");
}

void MainWindowTest::startWithBrokenConfig() {
    QFETCH(QByteArray, file);
    QFETCH(int, port);
    QFETCH(int, baud);
    QFETCH(int, type);
    QFETCH(QByteArray, extension);
    FrameFixture f;
    f.WriteWorkingConfig(file);
    CMainFrame& frame = f.Start();
    QCOMPARE(frame.Port(), port);
    QCOMPARE(frame.BaudIndex(), baud);
    QCOMPARE(static_cast<int>(frame.ControllerType()), type);
    QCOMPARE(frame.Extension(), extension.toStdString());
    QVERIFY(f.m_boxes.Boxes().empty());
}

void MainWindowTest::writeProtectedConfigIsStillRead() {
    FrameFixture f;
    f.WriteWorkingConfig(ConfigBytes(3, 4, 2, QByteArray("HEX\0", 4)));
    const QByteArray path = QFile::encodeName(f.WorkingDir() + QStringLiteral("/zandrel.cfg"));
    QCOMPARE(::chmod(path.constData(), 0444), 0);
    CMainFrame& frame = f.Start();
    QCOMPARE(frame.Port(), 3);
    QCOMPARE(frame.BaudIndex(), 4);
    QCOMPARE(static_cast<int>(frame.ControllerType()), 2);
    QCOMPARE(frame.Extension(), std::string("HEX"));
}

void MainWindowTest::portThatDoesNotOpenIsNotReported() {
    FrameFixture f;
    f.m_line.SetOpenResult(-1);
    CMainFrame& frame = f.Start();
    QVERIFY(f.m_boxes.Boxes().empty());
    QVERIFY(!frame.Link().IsOpen());
    // Every command then fails on the closed link.
    QVERIFY(frame.RunCommand(ID_TEST_CONNECTION));
    QCOMPARE(f.m_boxes.Texts(), QStringList{QStringLiteral("Controller antwortet nicht!")});
}

void MainWindowTest::exitWritesRecordIntoProgramDirectory() {
    FrameFixture f;
    f.Start();
    QCOMPARE(f.Stop(), DefaultRecord());
    // Read from the working directory, written into the program directory only.
    QVERIFY(!QFile::exists(f.WorkingDir() + QStringLiteral("/zandrel.cfg")));
}

void MainWindowTest::exitThatCannotSaveSaysSoAndKeepsWhatIsThere() {
    struct Case {
        const char* blocked; // what stands in the program directory under its name
        bool configSaved;
    };
    for (const Case c : {Case{"zandrel.cfg", false}, Case{"zandrel.ini", true}}) {
        FrameFixture f;
        const QString blocked = QString::fromStdString(f.ProgramDir()) + QLatin1String(c.blocked);
        QVERIFY(QDir().mkdir(blocked));
        QFile inside(blocked + QStringLiteral("/x"));
        QVERIFY(inside.open(QIODevice::WriteOnly));
        inside.close();
        f.Start();
        QCOMPARE(f.Stop().isEmpty(), !c.configSaved);
        const std::vector<RecordedBox> boxes = f.m_boxes.Take();
        QCOMPARE(boxes.size(), std::size_t{1});
        QCOMPARE(boxes[0].m_caption, QStringLiteral("Fehler"));
        QCOMPARE(boxes[0].m_icon, BoxIcon::Stop);
        QCOMPARE(boxes[0].m_text, QStringLiteral("Die Einstellungen konnten nicht gespeichert "
                                                 "werden:\n") +
                                      blocked +
                                      QStringLiteral("\nDie bisherige Datei bleibt unverändert."));
        // The directory in the way keeps what it held.
        QVERIFY(QFileInfo(blocked).isDir());
        QVERIFY(QFile::exists(blocked + QStringLiteral("/x")));
    }
}

void MainWindowTest::configFolderStandsInForTheProgramDirectory() {
    QTemporaryDir home;
    const std::string folder = home.path().toStdString() + "/config/zandrel/";
    const QString file = QString::fromStdString(folder) + QStringLiteral("zandrel.cfg");
    {
        FrameFixture f;
        CMainFrame& frame = f.Start(folder);
        QCOMPARE(static_cast<int>(frame.ControllerType()), 1);
        QVERIFY(frame.RunCommand(ID_TYPE_80535));
        // The folder and its parent are made; the program directory gets nothing.
        QVERIFY(f.Stop().isEmpty());
    }
    QFile written(file);
    QVERIFY(written.open(QIODevice::ReadOnly));
    QCOMPARE(written.readAll(), ConfigBytes(1, 2, 3, QByteArray("obj\0", 4)));
    {
        // A working directory without a file of its own reads the folder's.
        FrameFixture f;
        CMainFrame& frame = f.Start(folder);
        QCOMPARE(static_cast<int>(frame.ControllerType()), 3);
        QCOMPARE(QString::fromStdString(frame.ConfigPath()), file);
    }
    {
        // One in the working directory still comes first.
        FrameFixture f;
        f.WriteWorkingConfig(ConfigBytes(4, 5, 2, QByteArray("ihx\0", 4)));
        CMainFrame& frame = f.Start(folder);
        QCOMPARE(frame.Port(), std::int16_t{4});
        QCOMPARE(static_cast<int>(frame.ControllerType()), 2);
        QCOMPARE(frame.ConfigPath(), std::string("zandrel.cfg"));
    }
}

void MainWindowTest::exitWritesChangedSettingsAndCutsExtension() {
    FrameFixture f;
    const QByteArray read = ConfigBytes(2, 3, 1, QByteArray("A\0\0\0", 4));
    f.WriteWorkingConfig(read);
    CMainFrame& frame = f.Start();
    QVERIFY(frame.RunCommand(ID_TYPE_80535));
    frame.SetExtension("ABCD");
    const QByteArray written = f.Stop();
    QCOMPARE(written, ConfigBytes(2, 3, 3, QByteArray("ABC\0", 4)));
    QFile working(f.WorkingDir() + QStringLiteral("/zandrel.cfg"));
    QVERIFY(working.open(QIODevice::ReadOnly));
    QCOMPARE(working.readAll(), read);
}

void MainWindowTest::exitWithSfrWindowOpenWritesClosedFlags() {
    const QByteArray bin = qgetenv("ZANDREL_BIN_DIR");
    // CTest names the build's bin directory, where the shipped SFR files are copied.
    QVERIFY2(!bin.isEmpty(), "ZANDREL_BIN_DIR must name the build's bin directory");
    FrameFixture f;
    QVERIFY(QFile::copy(QString::fromLocal8Bit(bin) + QStringLiteral("/k8031.sfr"),
                        QString::fromStdString(f.ProgramDir()) + QStringLiteral("k8031.sfr")));
    CMainFrame& frame = f.Start();
    f.m_line.Answer(1, {'K'});
    std::vector<int> block(128, 0);
    block.push_back('U');
    f.m_line.Answer(1, block);
    QVERIFY(frame.RunCommand(ID_WATCH_SFR));
    QCOMPARE(frame.SfrWndOpen(), 1);
    QVERIFY(f.m_boxes.Boxes().empty());
    // The child windows go before the record is written.
    QCOMPARE(f.Stop(), DefaultRecord());
}

void MainWindowTest::configThatIsNoFileCountsAsMissing() {
    FrameFixture f;
    const QByteArray path = QFile::encodeName(f.WorkingDir() + QStringLiteral("/zandrel.cfg"));
    QCOMPARE(::mkfifo(path.constData(), 0666), 0);
    CMainFrame& frame = f.Start();
    QCOMPARE(frame.Port(), 1);
    QCOMPARE(frame.Extension(), std::string("obj"));
}

void MainWindowTest::closeAsksFirst() {
    FrameFixture f;
    CMainFrame& frame = f.Start();
    frame.show();
    f.m_boxes.Answer(IDNO);
    QVERIFY(!frame.close());
    QVERIFY(frame.isVisible());
    QCOMPARE(f.m_boxes.Boxes().size(), std::size_t(1));
    const RecordedBox box = f.m_boxes.Boxes().front();
    QCOMPARE(box.m_text, QStringLiteral("Programm beenden"));
    QCOMPARE(box.m_caption, QStringLiteral("ZANDREL Version 1.0"));
    QCOMPARE(box.m_icon, BoxIcon::Question);
    QCOMPARE(box.m_buttons, BoxButtons::YesNo);
    QCOMPARE(box.m_owner, static_cast<QWidget*>(&frame));

    // The menu command asks the same way.
    f.m_boxes.Clear();
    f.m_boxes.Answer(IDNO);
    QVERIFY(frame.RunCommand(ID_APP_EXIT));
    QVERIFY(frame.isVisible());
    QCOMPARE(f.m_boxes.Texts(), QStringList{QStringLiteral("Programm beenden")});

    f.m_boxes.Answer(IDYES);
    QVERIFY(frame.RunCommand(ID_APP_EXIT));
    QVERIFY(!frame.isVisible());
}

void MainWindowTest::mainWindowPlaceIsKept() {
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const QRect place(screen.topLeft() + QPoint(10, 20), QSize(300, 200));
    const auto line = [](const QRect& r, int maximized) {
        return QStringLiteral("mainwindow=%1,%2,%3,%4,%5\n")
            .arg(r.x())
            .arg(r.y())
            .arg(r.width())
            .arg(r.height())
            .arg(maximized)
            .toUtf8();
    };
    // Closing notes the place beside the other keys; the next start takes it.
    {
        FrameFixture f;
        f.WriteWorkingConfig(ConfigBytes(1, 2, 2, QByteArray("obj\0", 4)));
        QFile ini(f.WorkingDir() + QStringLiteral("/zandrel.ini"));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("other=x\n");
        ini.close();
        CMainFrame& frame = f.Start();
        frame.setGeometry(place);
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        frame.setGeometry(place);
        f.m_boxes.Answer(IDYES);
        QVERIFY(frame.close());
        f.Stop();
        QFile saved(QString::fromStdString(f.ProgramDir()) + QStringLiteral("zandrel.ini"));
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(saved.readAll(), "other=x\n" + line(frame.normalGeometry(), 0));
    }
    struct Case {
        QByteArray ini;
        bool taken;
    };
    const QRect offScreens(screen.right() + 5000, screen.top(), 300, 200);
    const Case cases[] = {
        {line(place, 0), true},
        {line(place, 1), true},
        {line(offScreens, 0), false},
        {line(place.translated(0, -place.y() - 300), 0), false},
        {"mainwindow=10,20,300\n", false},
        {"mainwindow=a,20,300,200,0\n", false},
        {"mainwindow=10,20,50,200,0\n", false},
        {"mainwindow=10,20,300,200,2\n", false},
        {"other=x\n", false},
    };
    for (const Case& c : cases) {
        FrameFixture f;
        QFile ini(f.WorkingDir() + QStringLiteral("/zandrel.ini"));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write(c.ini);
        ini.close();
        CMainFrame& frame = f.Start();
        const QRect before = frame.geometry();
        QCOMPARE(frame.RestorePlace(), c.taken);
        if (c.taken) {
            QCOMPARE(frame.geometry(), place);
            QCOMPARE(frame.isMaximized() || frame.windowState().testFlag(Qt::WindowMaximized),
                     c.ini.endsWith("1\n"));
        } else {
            QCOMPARE(frame.geometry(), before);
        }
    }
}

void MainWindowTest::menuBarMatchesTheTable() {
    FrameFixture f;
    CMainFrame& frame = f.Start();
    std::vector<MenuItem> seen;
    QStringList titles;
    for (QAction* menuAction : frame.menuBar()->actions()) {
        QMenu* menu = menuAction->menu();
        QVERIFY(menu != nullptr);
        titles << menuAction->text();
        emit menu->aboutToShow();
        for (QAction* action : menu->actions()) {
            const std::size_t i = seen.size();
            QVERIFY2(i < ExpectedMenus().size(), "more items than the menu has");
            const MenuItem& want = ExpectedMenus()[i];
            QCOMPARE(menuAction->text(), QString::fromUtf8(want.m_menu));
            seen.push_back(want);
            if (want.m_text == nullptr) {
                QVERIFY(action->isSeparator());
                continue;
            }
            QCOMPARE(action->text(), QString::fromUtf8(want.m_text));
            QCOMPARE(action->data().toInt(), want.m_id);
            QCOMPARE(action->statusTip(), QString::fromUtf8(want.m_prompt));
            // The hint is part of the text; Qt must not draw a second one.
            QVERIFY(action->shortcut().isEmpty());
            QVERIFY(!action->text().contains(QLatin1Char('\t')));
            QVERIFY(!action->isIconVisibleInMenu());
            // No file is open yet: exactly the commands that no state greys are enabled.
            QVERIFY2(action->isEnabled() == want.m_alwaysEnabled, want.m_text);
        }
    }
    QCOMPARE(seen.size(), ExpectedMenus().size());
    QCOMPARE(titles, (QStringList{"&Datei", "&Programm", "&Ansicht", "&Watch", "&Einstellungen",
                                  "&Test", "&Fenster", "&Hilfe"}));
    QVERIFY(frame.Action(ID_VIEW_TOOLBAR)->isChecked());
    QVERIFY(frame.Action(ID_VIEW_STATUS_BAR)->isChecked());
    QVERIFY(frame.Action(ID_TYPE_8031)->isChecked());
    QVERIFY(!frame.Action(ID_TEST_RAM)->isCheckable());
}

void MainWindowTest::everyTableCommandHasOneAction() {
    // The accelerators of the table are exactly those of the menu list above.
    std::map<int, QKeySequence> keys;
    for (const CMainFrame::CommandRow& row : CMainFrame::CommandTable()) {
        if (row.m_kind == CMainFrame::CommandRow::kCommand && row.m_key != QKeyCombination()) {
            keys[row.m_id] = QKeySequence(row.m_key);
        }
    }
    std::map<int, QKeySequence> expected;
    for (const MenuItem& item : ExpectedMenus()) {
        if (!item.m_key.isEmpty()) {
            expected[item.m_id] = item.m_key;
        }
    }
    // The first version's 13, the debugger's 4, the line steps' 3, the help's F1 and the
    // simulator's 3, no key used twice.
    QCOMPARE(keys.size(), std::size_t(24));
    QVERIFY(keys == expected);
    std::set<QKeySequence> distinct;
    for (const auto& [id, key] : keys) {
        distinct.insert(key);
    }
    QCOMPARE(distinct.size(), keys.size());
}

void MainWindowTest::acceleratorsRunTheirCommands() {
    FrameFixture f;
    CMainFrame& frame = f.Start();
    Activate(frame);

    // F9: connection test.
    f.m_line.Answer(1, {'K'});
    QTest::keyClick(&frame, Qt::Key_F9);
    QCOMPARE(f.Sent(), std::string("81"));
    QCOMPARE(f.m_boxes.Take().size(), std::size_t(1));

    // F10: RAM size, not the menu bar.
    f.m_line.Answer(1, {'K'});
    f.m_boxes.Answer(IDNO);
    QTest::keyClick(&frame, Qt::Key_F10);
    QCOMPARE(f.Sent(), std::string("81"));
    QCOMPARE(f.m_boxes.Texts(),
             QStringList{QStringLiteral("Die Daten im RAM werden gelöscht. Test ausführen?")});
    QVERIFY(frame.menuBar()->activeAction() == nullptr);
    QVERIFY(QApplication::activePopupWidget() == nullptr);
    f.m_boxes.Clear();

    // Ctrl+F2: receive byte.
    QTest::keyClick(&frame, Qt::Key_F2, Qt::ControlModifier);
    QCOMPARE(f.m_boxes.Texts(), QStringList{QStringLiteral("Keine Bytes im Empfangspuffer")});
    f.m_boxes.Clear();

    // Ctrl+F1: send byte through the value dialog.
    f.m_script.Then([](CDialogTemplate& dialog) {
        dialog.SetItemText(113, QStringLiteral("7"));
        dialog.ClickButton(IDOK);
    });
    QTest::keyClick(&frame, Qt::Key_F1, Qt::ControlModifier);
    QCOMPARE(f.m_script.Runs(), 1);
    QCOMPARE(f.Sent(), std::string("07"));
}

void MainWindowTest::greyedAcceleratorDoesNothing() {
    FrameFixture f;
    CMainFrame& frame = f.Start();
    Activate(frame);
    f.m_line.ClearTrace();
    for (const int id : {ID_FILE_DOWNLOAD, ID_PROGRAM_STOP, ID_PROGRAM_RUN}) {
        QVERIFY(!frame.Action(id)->isEnabled());
        QVERIFY(!frame.RunCommand(id));
    }
    QTest::keyClick(&frame, Qt::Key_F6);
    QTest::keyClick(&frame, Qt::Key_F3);
    QCOMPARE(f.m_line.Trace(), std::string());
    QVERIFY(f.m_boxes.Boxes().empty());
    QCOMPARE(f.m_script.Runs(), 0);
}

void MainWindowTest::toolbarHasThirteenSlots() {
    FrameFixture f;
    CMainFrame& frame = f.Start();
    frame.show();
    const QList<QAction*> actions = frame.ToolBar()->actions();
    const std::vector<int> expected = {ID_FILE_OPEN,
                                       ID_FILE_DOWNLOAD,
                                       0,
                                       ID_PROGRAM_RUN,
                                       0,
                                       ID_PROGRAM_RESTART,
                                       ID_PROGRAM_STOP,
                                       ID_PROGRAM_CONTINUE,
                                       ID_PROGRAM_STEP,
                                       0,
                                       ID_PROGRAM_BREAKPOINTS,
                                       0,
                                       ID_APP_ABOUT};
    QCOMPARE(actions.size(), qsizetype(13));
    for (qsizetype i = 0; i < actions.size(); ++i) {
        const int id = expected[static_cast<std::size_t>(i)];
        if (id == 0) {
            QVERIFY(actions[i]->isSeparator());
            continue;
        }
        // The button is the menu's own action, so it greys with the menu item.
        QCOMPARE(actions[i], frame.Action(id));
        QWidget* button = frame.ToolBar()->widgetForAction(actions[i]);
        QVERIFY(button != nullptr);
        QCOMPARE(button->size(), QSize(24, 22));
    }
    QCOMPARE(frame.ToolBar()->iconSize(), QSize(16, 15));
}

void MainWindowTest::toolbarPicturesAreDrawn() {
    const QImage strip = QPixmap(toolbar_xpm).toImage();
    QCOMPARE(strip.size(), QSize(144, 15));
    std::set<QRgb> colours;
    std::vector<QImage> pictures;
    for (int i = 0; i < 9; ++i) {
        const QImage picture = strip.copy(i * 16, 0, 16, 15);
        int drawn = 0;
        for (int y = 0; y < 15; ++y) {
            for (int x = 0; x < 16; ++x) {
                colours.insert(picture.pixel(x, y));
                drawn += picture.pixel(x, y) != qRgb(192, 192, 192) ? 1 : 0;
            }
        }
        QVERIFY2(drawn >= 20, qPrintable(QStringLiteral("picture %1 is nearly empty").arg(i)));
        for (const QImage& other : pictures) {
            QVERIFY(other != picture);
        }
        pictures.push_back(picture);
    }
    QVERIFY(colours.size() <= 16);
    QVERIFY(colours.count(qRgb(192, 192, 192)) == 1);
}

void MainWindowTest::statusBarShowsPromptsAndOk() {
    FrameFixture f;
    CMainFrame& frame = f.Start();
    Activate(frame);
    QStatusBar* bar = frame.StatusBar();
    QCOMPARE(frame.IdlePane()->text(), QStringLiteral("OK"));
    QVERIFY(frame.IdlePane()->isVisible());

    // A highlighted menu item shows its prompt in place of "OK".
    QAction* ramTest = frame.Action(ID_TEST_RAM);
    ramTest->showStatusText(&frame);
    QCOMPARE(bar->currentMessage(), QStringLiteral("RAM testen"));
    QVERIFY(!frame.IdlePane()->isVisible());
    QStatusTipEvent clear{QString()};
    QApplication::sendEvent(&frame, &clear);
    QCOMPARE(bar->currentMessage(), QString());
    QVERIFY(frame.IdlePane()->isVisible());

    // A toolbar button shows its prompt while held down, not while hovered.
    auto* about =
        qobject_cast<QToolButton*>(frame.ToolBar()->widgetForAction(frame.Action(ID_APP_ABOUT)));
    QVERIFY(about != nullptr);
    QStatusTipEvent hover{frame.Action(ID_APP_ABOUT)->statusTip()};
    QApplication::sendEvent(about, &hover);
    QCOMPARE(bar->currentMessage(), QString());
    QTest::mousePress(about, Qt::LeftButton);
    QCOMPARE(bar->currentMessage(), QStringLiteral("Über Zandrel"));
    // Released outside the button: the command does not run, the prompt goes.
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(-5, -5),
                        about->mapToGlobal(QPointF(-5, -5)), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(about, &release);
    QCOMPARE(bar->currentMessage(), QString());
    QCOMPARE(f.m_script.Runs(), 0);
}

void MainWindowTest::viewCommandsShowAndHideBars() {
    FrameFixture f;
    CMainFrame& frame = f.Start();
    frame.show();
    QVERIFY(frame.RunCommand(ID_VIEW_TOOLBAR));
    QVERIFY(frame.ToolBar()->isHidden());
    QVERIFY(!frame.Action(ID_VIEW_TOOLBAR)->isChecked());
    QVERIFY(frame.RunCommand(ID_VIEW_TOOLBAR));
    QVERIFY(frame.ToolBar()->isVisible());
    QVERIFY(frame.Action(ID_VIEW_TOOLBAR)->isChecked());

    QVERIFY(frame.RunCommand(ID_VIEW_STATUS_BAR));
    QVERIFY(frame.StatusBar()->isHidden());
    QVERIFY(!frame.Action(ID_VIEW_STATUS_BAR)->isChecked());
    // Clicking the menu item goes the same way as the command.
    frame.Action(ID_VIEW_STATUS_BAR)->trigger();
    QVERIFY(frame.StatusBar()->isVisible());
    QVERIFY(frame.Action(ID_VIEW_STATUS_BAR)->isChecked());
}

void MainWindowTest::controllerTypeCheckMarks() {
    FrameFixture f;
    CMainFrame& frame = f.Start();
    const auto marks = [&frame] {
        return QString("%1%2%3")
            .arg(frame.Action(ID_TYPE_8031)->isChecked())
            .arg(frame.Action(ID_TYPE_8032)->isChecked())
            .arg(frame.Action(ID_TYPE_80535)->isChecked());
    };
    QCOMPARE(marks(), QStringLiteral("100"));
    frame.Action(ID_TYPE_80535)->trigger();
    QCOMPARE(static_cast<int>(frame.ControllerType()), 3);
    QCOMPARE(marks(), QStringLiteral("001"));
    // The checked item again: still checked (a click would toggle it off in Qt).
    frame.Action(ID_TYPE_80535)->trigger();
    QCOMPARE(marks(), QStringLiteral("001"));
    QVERIFY(frame.RunCommand(ID_TYPE_8032));
    QCOMPARE(static_cast<int>(frame.ControllerType()), 2);
    QCOMPARE(marks(), QStringLiteral("010"));
    QCOMPARE(f.m_line.Trace(), std::string("open1 cfg2 T R"));
}

void MainWindowTest::showLinkError_data() {
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("stopIcon");
    QTest::newRow("-1") << -1 << "Controller antwortet nicht!" << true;
    QTest::newRow("-2") << -2 << "Datei kann nicht geöffnet werden" << true;
    QTest::newRow("-3") << -3 << "Kein Intel-Hex-Dateiformat" << true;
    QTest::newRow("-4") << -4 << "Keine Datei geöffnet" << true;
    QTest::newRow("-5") << -5 << "Schnittstelle kann nicht geöffnet werden" << true;
    QTest::newRow("-6") << -6 << "Zuwenig Speicher" << true;
    QTest::newRow("-7") << -7 << "Zuerst Datei downladen" << true;
    QTest::newRow("-8") << -8 << "Maximal 20 Breakpoints" << true;
    QTest::newRow("-9") << -9 << "Prüfsummenfehler" << true;
    QTest::newRow("-10") << -10 << "Zeitüberschreitung bei Breakpointabarbeitung" << true;
    QTest::newRow("-11") << -11 << "Interner Fehler: fehler" << false;
    QTest::newRow("0") << 0 << "Interner Fehler: fehler" << false;
    QTest::newRow("1") << 1 << "Interner Fehler: fehler" << false;
    QTest::newRow("-32768") << -32768 << "Interner Fehler: fehler" << false;
}

void MainWindowTest::showLinkError() {
    QFETCH(int, code);
    QFETCH(QString, text);
    QFETCH(bool, stopIcon);
    FrameFixture f;
    CMainFrame& frame = f.Start();
    QCOMPARE(ShowError(&frame, static_cast<LinkResult>(code)), IDOK);
    QCOMPARE(f.m_boxes.Boxes().size(), std::size_t(1));
    const RecordedBox& box = f.m_boxes.Boxes().front();
    QCOMPARE(box.m_text, text);
    QCOMPARE(box.m_caption, QStringLiteral("Fehler"));
    QCOMPARE(box.m_icon, stopIcon ? BoxIcon::Stop : BoxIcon::None);
    QCOMPARE(box.m_buttons, BoxButtons::Ok);
    QCOMPARE(box.m_owner, static_cast<QWidget*>(&frame));
}

void MainWindowTest::aboutBox() {
    FrameFixture f;
    CMainFrame& frame = f.Start();
    bool seen = false;
    f.m_script.Then([&](CDialogTemplate& dialog) {
        seen = true;
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Über ZANDREL"));
        QCOMPARE(dialog.size(), dialog.MapDialogRect(DlgUnits{0, 0, 151, 83}).size());
        QCOMPARE(dialog.parentWidget(), static_cast<QWidget*>(&frame));
        auto* ok = qobject_cast<QPushButton*>(dialog.Item(IDOK));
        QVERIFY(ok != nullptr);
        QVERIFY(ok->isDefault());
        QCOMPARE(ok->text(), QStringLiteral("OK"));
        QCOMPARE(ok->geometry(), dialog.MapDialogRect(DlgUnits{105, 45, 32, 14}));
        bool versionShown = false;
        for (QWidget* control : dialog.Controls()) {
            if (auto* label = qobject_cast<QLabel*>(control)) {
                versionShown |= label->text() == QStringLiteral("ZANDREL Version 1.0");
            }
        }
        QVERIFY(versionShown);
        QVERIFY(dialog.ClickButton(IDOK));
    });
    QVERIFY(frame.RunCommand(ID_APP_ABOUT));
    QVERIFY(seen);
    QCOMPARE(f.m_script.Pending(), std::size_t(0));
}

void MainWindowTest::windowMenuListsAndArrangesTheWindows() {
    FrameFixture f;
    CMainFrame& frame = f.Start();
    frame.resize(900, 700);
    frame.show();
    QMenu* windows = nullptr;
    for (QAction* title : frame.menuBar()->actions()) {
        if (title->text() == QStringLiteral("&Fenster")) {
            windows = title->menu();
        }
    }
    QVERIFY(windows != nullptr);
    QVERIFY(frame.RunCommand(ID_WATCH_MEMORY_WINDOW));
    QVERIFY(frame.RunCommand(ID_WATCH_MEMORY_WINDOW));
    QVERIFY(frame.RunCommand(ID_HELP_INDEX));
    const auto entries = [windows] {
        emit windows->aboutToShow();
        QStringList texts;
        for (QAction* a : windows->actions()) {
            if (!a->isSeparator() && a->data().toInt() == 0) {
                texts << a->text() + (a->isChecked() ? QStringLiteral(" *") : QString());
            }
        }
        return texts;
    };
    QCOMPARE(entries(), (QStringList{"&1 Speicher 1", "&2 Speicher 2", "&3 Hilfe *"}));
    // Shown again, the list is made anew, not appended to.
    QCOMPARE(entries().size(), 3);
    for (QAction* a : windows->actions()) {
        if (a->text() == QStringLiteral("&1 Speicher 1")) {
            a->trigger();
        }
    }
    QCOMPARE(frame.MdiArea()->activeSubWindow()->windowTitle(), QStringLiteral("Speicher 1"));
    // Tiled, no two windows overlap.
    QVERIFY(frame.RunCommand(ID_WINDOW_TILE));
    const QList<QMdiSubWindow*> open = frame.MdiArea()->subWindowList();
    for (int i = 0; i < open.size(); ++i) {
        for (int j = i + 1; j < open.size(); ++j) {
            QVERIFY(!open[i]->geometry().intersects(open[j]->geometry()));
        }
    }
    QVERIFY(frame.RunCommand(ID_WINDOW_CASCADE));
    QVERIFY(open[0]->geometry().intersects(open[1]->geometry()));
}

void MainWindowTest::helpShowsTheManual() {
    FrameFixture f;
    CMainFrame& frame = f.Start();
    QTest::keyClick(&frame, Qt::Key_F1);
    QVERIFY(frame.RunCommand(ID_HELP_INDEX)); // again: the same window comes forward
    const QList<QMdiSubWindow*> open = frame.MdiArea()->subWindowList();
    QCOMPARE(open.size(), 1);
    auto* browser = open.front()->findChild<QTextBrowser*>();
    QVERIFY(browser != nullptr);
    const QString text = browser->toPlainText();
    QVERIFY(text.contains(
        QString::fromUtf8("Timer laufen weiter, während das Programm angehalten ist")));
    QVERIFY(text.contains(QStringLiteral("Speicherfenster")));
}

} // namespace zandrel

using namespace zandrel;

QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
