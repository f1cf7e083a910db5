// The main window on the simulator: choosing it in the port dialog and keeping the choice, the
// Test menu's answers, the commands it enables, and a session from download to step back.
#include "sim_frame_base.h"

#include "debug/debug_engine.h"
#include "debug/debug_result.h"
#include "debug/line_breakpoint.h"
#include "debug/sim_target.h"
#include "dialogs/breakpoint_dlg.h"
#include "dialogs/port_dlg.h"
#include "frame/simulator_views.h"
#include "sim/sim_result.h"
#include "ui/command_ids.h"
#include "views/console_wnd.h"
#include "views/cycles_wnd.h"
#include "views/status_wnd.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTest>

#include <memory>

namespace zandrel {

namespace {

const QString kNeedsBoard = QString::fromStdString(DebugErrorText(sim_code::kNeedsBoard));

QString SettingsText(const QString& dir) {
    QFile file(dir + QStringLiteral("/zandrel.ini"));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

class SimulatorFrameTest : public QObject, SimFrameBase {
    Q_OBJECT

private slots:
    void init() { Setup(); }
    void cleanup() { Teardown(); }

    void ThePortDialogChoosesTheSimulatorAndTheRecordStaysReadable();
    void TheTestMenuSaysWhatNeedsABoard();
    void CommandsFollowTheTarget();
    void AnotherControllerIsANewMachine();
    void ASessionRunsStepsBackAndPrints();
    void TypedKeysReachTheProgram();
    void OutputWaitsForTheConsole();
    void LeavingTheSimulatorWhileItRunsEndsItsProgram();
};

void SimulatorFrameTest::ThePortDialogChoosesTheSimulatorAndTheRecordStaysReadable() {
    m_f->WriteWorkingConfig(ConfigBytes(3, 4, 2, QByteArray("OBJ\0", 4)));
    CMainFrame& frame = m_f->Start();
    QCOMPARE(frame.Simulator(), nullptr);
    QStringList checked;
    ChoosePort(m_f->m_script, CPortDlg::IDC_SIMULATOR, &checked);
    QVERIFY(frame.RunCommand(ID_SETTINGS_PORT));
    QCOMPARE(checked, (QStringList{"COM 3", "9600"}));
    QVERIFY(frame.Simulator() != nullptr);
    QCOMPARE(frame.statusBar()->currentMessage(),
             QStringLiteral("Simulator: 8032 mit 11,0592 MHz"));
    QCOMPARE(m_f->m_boxes.Texts(), QStringList{});
    // The record keeps the port its reader expects; the choice is in the settings beside it.
    const QString programDir = QString::fromStdString(m_f->ProgramDir());
    QByteArray record = m_f->Stop();
    QCOMPARE(record.left(4), ConfigBytes(1, 4, 2, {}).left(4));
    QCOMPARE(record.mid(24, 2), ConfigBytes(1, 4, 2, {}).mid(24, 2));
    QVERIFY(SettingsText(programDir).contains(QStringLiteral("target=simulator\n")));

    // The next start is on the simulator again, without a word on the line.
    QDir(m_f->WorkingDir()).remove(QStringLiteral("zandrel.cfg"));
    QFile::copy(programDir + QStringLiteral("zandrel.cfg"),
                m_f->WorkingDir() + QStringLiteral("/zandrel.cfg"));
    QFile::copy(programDir + QStringLiteral("zandrel.ini"),
                m_f->WorkingDir() + QStringLiteral("/zandrel.ini"));
    CMainFrame& again = m_f->Start();
    QVERIFY(again.Simulator() != nullptr);
    QVERIFY(again.RunCommand(ID_TEST_CONNECTION));
    QCOMPARE(m_f->Sent(), std::string());
    checked.clear();
    ChoosePort(m_f->m_script, CPortDlg::IDC_COM2, &checked);
    QVERIFY(again.RunCommand(ID_SETTINGS_PORT));
    QCOMPARE(checked, (QStringList{"9600", "Simulator"}));
    QCOMPARE(again.Simulator(), nullptr);
    QCOMPARE(again.Port(), std::int16_t{2});
    record = m_f->Stop();
    QCOMPARE(record.left(4), ConfigBytes(2, 4, 2, {}).left(4));
    QVERIFY(!SettingsText(programDir).contains(QStringLiteral("target")));
}

void SimulatorFrameTest::TheTestMenuSaysWhatNeedsABoard() {
    CMainFrame& frame = StartOnSimulator();
    // The simulator answers the monitor's tests as the monitor does.
    QVERIFY(frame.RunCommand(ID_TEST_CONNECTION));
    m_f->m_boxes.Answer(IDYES);
    QVERIFY(frame.RunCommand(ID_TEST_RAM));
    QCOMPARE(m_f->m_boxes.Texts(),
             (QStringList{"Kommunikation mit Mikrocontroller in Ordnung",
                          QString::fromUtf8("Die Daten im RAM werden gelöscht. Test ausführen?"),
                          "RAM in Ordnung"}));
    m_f->m_boxes.Clear();
    // The line's own tests say that they need a board, each in one box.
    for (const int id : {ID_TEST_SEND_BYTE, ID_TEST_RECEIVE_BYTE, ID_TEST_LEVEL_CONVERTER}) {
        if (id == ID_TEST_SEND_BYTE) {
            m_f->m_script.Then([](CDialogTemplate& dialog) { dialog.ClickButton(IDOK); });
        }
        QVERIFY(frame.RunCommand(id));
        const std::vector<RecordedBox> boxes = m_f->m_boxes.Take();
        QCOMPARE(boxes.size(), std::size_t{1});
        QCOMPARE(boxes[0].m_text, kNeedsBoard);
        QCOMPARE(boxes[0].m_caption, QStringLiteral("Fehler"));
        QCOMPARE(boxes[0].m_icon, BoxIcon::Stop);
    }
    QCOMPARE(m_f->Sent(), std::string());
}

void SimulatorFrameTest::CommandsFollowTheTarget() {
    struct Case {
        bool simulator;
        bool downloaded;
        bool stepBack; // and reverse continue, and the data breakpoints
        bool windows;  // console and cycles
    };
    const Case cases[] = {
        {false, false, false, false},
        {false, true, false, false},
        {true, false, false, true},
        {true, true, true, true},
    };
    for (const Case& c : cases) {
        m_f.reset();
        m_f = std::make_unique<FrameFixture>();
        CMainFrame& frame = c.simulator ? StartOnSimulator() : m_f->Start();
        frame.SetDownloaded(c.downloaded);
        frame.UpdateCommands();
        QCOMPARE(frame.Action(ID_PROGRAM_STEP_BACK)->isEnabled(), c.stepBack);
        QCOMPARE(frame.Action(ID_PROGRAM_REVERSE_CONTINUE)->isEnabled(), c.stepBack);
        QCOMPARE(frame.Action(ID_PROGRAM_DATA_BREAKPOINTS)->isEnabled(), c.stepBack);
        // No program with source lines is open here.
        QVERIFY(!frame.Action(ID_PROGRAM_LINE_BACK)->isEnabled());
        QCOMPARE(frame.Action(ID_WATCH_CONSOLE)->isEnabled(), c.windows);
        QCOMPARE(frame.Action(ID_WATCH_CYCLES)->isEnabled(), c.windows);
        // A greyed command's key does nothing; an enabled one runs.
        QCOMPARE(frame.RunCommand(ID_WATCH_CONSOLE), c.windows);
        QCOMPARE(frame.SimulatorViews().Console() != nullptr, c.windows);
    }
    // The keys of the Parts' table and the other commands stay theirs.
    const QKeySequence back(QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_F8));
    const QKeySequence reverse(
        QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_F7));
    const QKeySequence lineBack(
        QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_F12));
    int found = 0;
    for (const CMainFrame::CommandRow& row : CMainFrame::CommandTable()) {
        if (row.m_kind != CMainFrame::CommandRow::kCommand || row.m_key == QKeyCombination()) {
            continue;
        }
        const QKeySequence key(row.m_key);
        if (row.m_id == ID_PROGRAM_STEP_BACK) {
            QCOMPARE(key, back);
            ++found;
        } else if (row.m_id == ID_PROGRAM_REVERSE_CONTINUE) {
            QCOMPARE(key, reverse);
            ++found;
        } else if (row.m_id == ID_PROGRAM_LINE_BACK) {
            QCOMPARE(key, lineBack);
            ++found;
        } else {
            QVERIFY(key != back && key != reverse && key != lineBack);
        }
    }
    QCOMPARE(found, 3);
}

void SimulatorFrameTest::AnotherControllerIsANewMachine() {
    CMainFrame& frame = StartOnSimulator();
    OpenAndDownload("hello_uart.hex");
    QVERIFY(!QTest::currentTestFailed());
    // The same type again changes nothing.
    QVERIFY(frame.RunCommand(ID_TYPE_8031));
    QVERIFY(frame.Action(ID_PROGRAM_CONTINUE)->isEnabled());
    QVERIFY(frame.RunCommand(ID_TYPE_80535));
    QCOMPARE(frame.statusBar()->currentMessage(), QStringLiteral("Simulator: 80535 mit 12 MHz"));
    // The program is open still, to be downloaded into the new machine.
    QCOMPARE(Status()->StateText(), QString::fromUtf8("Objektdatei geöffnet"));
    QVERIFY(!frame.Action(ID_PROGRAM_CONTINUE)->isEnabled());
    QVERIFY(frame.Action(ID_FILE_DOWNLOAD)->isEnabled());
    QVERIFY(frame.RunCommand(ID_FILE_DOWNLOAD));
    QCOMPARE(m_f->m_boxes.Texts(), QStringList{});
}

void SimulatorFrameTest::ASessionRunsStepsBackAndPrints() {
    CMainFrame& frame = StartOnSimulator();
    OpenAndDownload("hello_uart.hex");
    QVERIFY(!QTest::currentTestFailed());
    // The cycles stand below the register window.
    CCyclesWnd* cycles = frame.SimulatorViews().Cycles();
    QVERIFY(cycles != nullptr);
    QVERIFY(cycles->geometry().top() >= Status()->geometry().bottom());
    QVERIFY(frame.RunCommand(ID_WATCH_CONSOLE));
    CConsoleWnd* console = frame.SimulatorViews().Console();
    QVERIFY(console != nullptr);

    const Symbol* square = frame.Engine().Symbols().Find("square");
    QVERIFY(square != nullptr);
    PlantBreakpoint(QStringLiteral("square"));
    QVERIFY(!QTest::currentTestFailed());
    ContinueToBreakpoint();
    QVERIFY(!QTest::currentTestFailed());
    QCOMPARE(frame.Pc(), square->m_address);
    TargetRegisters first{};
    Status()->GetRegisters(first);
    const QString firstSinceReset = cycles->CountText(0);
    QVERIFY(firstSinceReset != QStringLiteral("0"));
    QCOMPARE(cycles->CountText(0), cycles->CountText(1)); // the first run began at the reset

    // The second call comes after the first line was printed.
    ContinueToBreakpoint();
    QVERIFY(!QTest::currentTestFailed());
    // The line's last byte may still be on its way out of the UART.
    QVERIFY(console->Text().startsWith(QStringLiteral("0 * 0 = 0")));
    QVERIFY(!console->Text().contains(QStringLiteral("1 * 1")));
    TargetRegisters second{};
    Status()->GetRegisters(second);
    QVERIFY(second.m_r != first.m_r || second.m_a != first.m_a || second.m_dptr != first.m_dptr);

    // The stopwatch runs from its reset.
    cycles->ResetButton()->click();
    QCOMPARE(cycles->CountText(2), QStringLiteral("0"));
    QVERIFY(frame.RunCommand(ID_PROGRAM_STEP));
    const QString afterStep = cycles->CountText(1);
    QVERIFY(afterStep == QStringLiteral("1") || afterStep == QStringLiteral("2"));
    QCOMPARE(cycles->CountText(2), afterStep);

    // One instruction back: the registers of the breakpoint again.
    QVERIFY(frame.RunCommand(ID_PROGRAM_STEP_BACK));
    QCOMPARE(Status()->StateText(), QString::fromUtf8("Schritt zurück"));
    QCOMPARE(frame.Pc(), square->m_address);
    TargetRegisters back{};
    Status()->GetRegisters(back);
    QCOMPARE(back.m_r, second.m_r);
    QCOMPARE(back.m_a, second.m_a);
    QCOMPARE(back.m_sp, second.m_sp);
    // A line back from the function's first line: the start of the calling line.
    QVERIFY(frame.RunCommand(ID_PROGRAM_LINE_BACK));
    QCOMPARE(Status()->StateText(), QString::fromUtf8("Zeile zurück"));
    std::string file;
    int line = 0;
    QVERIFY(frame.Engine().Source().Where(frame.Pc(), file, line));
    QCOMPARE(line, 28); // squares[i] = square(i);
    // Back to the previous hit: the first call's registers and cycles.
    QVERIFY(frame.RunCommand(ID_PROGRAM_REVERSE_CONTINUE));
    QCOMPARE(Status()->StateText(), kAtBreakpoint);
    QCOMPARE(frame.Pc(), square->m_address);
    Status()->GetRegisters(back);
    QCOMPARE(back.m_r, first.m_r);
    QCOMPARE(back.m_a, first.m_a);
    QCOMPARE(back.m_dptr, first.m_dptr);
    QCOMPARE(cycles->CountText(0), firstSinceReset);
    // Nothing before the first hit: the oldest point, said in the status bar.
    QVERIFY(frame.RunCommand(ID_PROGRAM_REVERSE_CONTINUE));
    QCOMPARE(Status()->StateText(), QStringLiteral("Programm angehalten"));
    QCOMPARE(frame.statusBar()->currentMessage(),
             QString::fromStdString(DebugErrorText(sim_code::kHistoryStart)));
    QCOMPARE(frame.Pc(), std::uint16_t{0x8000});
    QCOMPARE(m_f->m_boxes.Texts(), QStringList{});

    // Forward again to the end of the program, which prints every line once.
    m_f->m_script.Then([](CDialogTemplate& dialog) {
        QVERIFY(dialog.ClickButton(CBreakpointDlg::kDeleteAllButton));
        QVERIFY(dialog.ClickButton(IDOK));
    });
    QVERIFY(frame.RunCommand(ID_PROGRAM_BREAKPOINTS));
    QVERIFY(frame.RunCommand(ID_PROGRAM_CONTINUE));
    QTRY_VERIFY_WITH_TIMEOUT(console->Text().endsWith(QStringLiteral("fertig\n")), kStopTimeoutMs);
    QVERIFY(console->Text().startsWith(QStringLiteral("0 * 0 = 0\n1 * 1 = 1\n")));
    QCOMPARE(console->Text().count(QStringLiteral("0 * 0 = 0")), 1);
    QVERIFY(frame.RunCommand(ID_PROGRAM_STOP));
    QCOMPARE(m_f->Sent(), std::string());
}

void SimulatorFrameTest::TypedKeysReachTheProgram() {
    CMainFrame& frame = StartOnSimulator();
    OpenAndDownload("echo.hex");
    QVERIFY(!QTest::currentTestFailed());
    QVERIFY(frame.RunCommand(ID_WATCH_CONSOLE));
    CConsoleWnd* console = frame.SimulatorViews().Console();
    // A start without debugging: the simulator does not go deaf, Stop stays offered.
    QVERIFY(frame.RunCommand(ID_PROGRAM_RUN));
    QCOMPARE(Status()->StateText(), QStringLiteral("Programm gestartet"));
    QVERIFY(frame.Action(ID_PROGRAM_STOP)->isEnabled());
    QTest::keyClicks(console->TextEdit(), QStringLiteral("abc"));
    QTRY_COMPARE_WITH_TIMEOUT(console->Text(), QStringLiteral("ABC"), kStopTimeoutMs);
    QVERIFY(frame.RunCommand(ID_PROGRAM_STOP));
    QCOMPARE(Status()->StateText(), QStringLiteral("Programm angehalten"));
    QVERIFY(frame.Action(ID_PROGRAM_CONTINUE)->isEnabled());
    QCOMPARE(m_f->m_boxes.Texts(), QStringList{});
}

void SimulatorFrameTest::OutputWaitsForTheConsole() {
    CMainFrame& frame = StartOnSimulator();
    OpenAndDownload("hello_uart.hex");
    QVERIFY(!QTest::currentTestFailed());
    // The program's last line, after everything is printed: while (1) {
    std::uint16_t end = 0;
    std::string error;
    QVERIFY(
        CLineBreakpoint::Resolve(frame.Engine().Source().Info(), "hello_uart.c", 32, end, error));
    PlantBreakpoint(QString::asprintf("%04X", end));
    QVERIFY(!QTest::currentTestFailed());
    ContinueToBreakpoint();
    QVERIFY(!QTest::currentTestFailed());
    QCOMPARE(frame.SimulatorViews().Console(), nullptr);
    QVERIFY(frame.RunCommand(ID_WATCH_CONSOLE));
    const QString text = frame.SimulatorViews().Console()->Text();
    QVERIFY2(text.startsWith(QStringLiteral("0 * 0 = 0\n1 * 1 = 1\n")), qPrintable(text));
    // The last bytes may still be on their way out of the UART (TI comes with the stop bit).
    QVERIFY2(text.contains(QStringLiteral("7 * 7 = 49\nfert")), qPrintable(text));
    QCOMPARE(text.count(QLatin1Char('\n')) >= 8, true);
}

void SimulatorFrameTest::LeavingTheSimulatorWhileItRunsEndsItsProgram() {
    CMainFrame& frame = StartOnSimulator();
    OpenAndDownload("hello_uart.hex");
    QVERIFY(!QTest::currentTestFailed());
    QVERIFY(frame.RunCommand(ID_PROGRAM_CONTINUE));
    QVERIFY(frame.Action(ID_PROGRAM_STOP)->isEnabled());
    // Back to a port: the session stands as with a freshly connected board.
    ChoosePort(m_f->m_script, CPortDlg::IDC_COM2);
    QVERIFY(frame.RunCommand(ID_SETTINGS_PORT));
    QCOMPARE(frame.Simulator(), nullptr);
    QCOMPARE(frame.Running(), std::int16_t{0});
    QVERIFY(!frame.Action(ID_PROGRAM_STOP)->isEnabled());
    QVERIFY(!frame.Action(ID_PROGRAM_CONTINUE)->isEnabled());
    QVERIFY(frame.Action(ID_FILE_DOWNLOAD)->isEnabled());
    QCOMPARE(frame.SimulatorViews().Cycles(), nullptr);
    QCOMPARE(frame.SimulatorViews().Console(), nullptr);
    // And onto a new simulator, whose program runs when the main window closes.
    ChoosePort(m_f->m_script, CPortDlg::IDC_SIMULATOR);
    QVERIFY(frame.RunCommand(ID_SETTINGS_PORT));
    QVERIFY(frame.RunCommand(ID_FILE_DOWNLOAD));
    QVERIFY(frame.RunCommand(ID_PROGRAM_CONTINUE));
    QCoreApplication::processEvents();
    QCOMPARE(m_f->m_boxes.Texts(), QStringList{});
    QVERIFY(!m_f->Stop().isEmpty());
}

} // namespace zandrel

using namespace zandrel;

QTEST_MAIN(SimulatorFrameTest)
#include "simulator_frame_test.moc"
