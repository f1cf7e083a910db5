// The simulated machine saved to a file and loaded again from the "Programm" menu: the program
// stands where it was saved with the registers it had, a file that holds no state is refused
// with the machine unchanged, and on a board both commands are greyed. The history's budget as
// a setting of zandrel.ini, set in "Einstellungen" > "Simulator...".
#include "sim_frame_base.h"

#include "debug/debug_result.h"
#include "debug/sim_target.h"
#include "dialogs/simulator_dlg.h"
#include "sim/sim_options.h"
#include "sim/simulator.h"
#include "sim/sim_result.h"
#include "ui/command_ids.h"
#include "views/status_wnd.h"

#include <QAction>
#include <QFile>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>

namespace zandrel {

// Drives the main frame by its command IDs and reads the outcome from the frame, the status
// window, the message boxes and the file dialog. Qt Test calls init and cleanup around each test,
// so each one starts with its own fixture in m_f and m_file. What a dialog is to answer is set
// before the command that opens it, by Choose for a path or by a queued script step for the
// settings dialog. RunCommand tells whether a command ran, not whether it succeeded, so failures
// are read from the boxes.
class SimulatorMachineTest : public QObject, SimFrameBase {
    Q_OBJECT

private slots:
    void init() { Setup(); }
    void cleanup() { Teardown(); }

    void ALoadedMachineStandsWhereItWasSaved();
    void ABadFileLeavesTheMachineAsItWas();
    void OnABoardTheCommandsAreGreyed();
    void TheHistoryBudgetIsASettingTheNextMachineTakes();
};

void SimulatorMachineTest::ALoadedMachineStandsWhereItWasSaved() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("halt.zms"));
    CMainFrame& frame = StartOnSimulator();
    OpenAndDownload("hello_uart.hex");
    PlantBreakpoint(QStringLiteral("square"));
    ContinueToBreakpoint();
    // A failed check inside a helper returns from that helper only. Asking here keeps the test
    // from going on with a machine that never reached the breakpoint.
    QVERIFY(!QTest::currentTestFailed());
    TargetRegisters saved{};
    Status()->GetRegisters(saved);
    const std::uint16_t savedPc = frame.Pc();

    // The choice is made once and serves twice: the load further down has no Choose of its own and
    // so reads the file written here.
    m_file->Choose(path);
    QVERIFY(frame.RunCommand(ID_PROGRAM_SAVE_MACHINE));
    QVERIFY(m_file->Last().m_save);
    QCOMPARE(m_f->m_boxes.Texts(), QStringList{});
    QCOMPARE(Status()->StateText(), QStringLiteral("Maschinenzustand gespeichert"));
    QVERIFY(QFile::exists(path));

    // On to the next call, which has other registers.
    ContinueToBreakpoint();
    QVERIFY(!QTest::currentTestFailed());
    TargetRegisters later{};
    Status()->GetRegisters(later);
    // Without a difference here the comparisons after the load would also pass for a load that did
    // nothing.
    QVERIFY(later.m_r != saved.m_r || later.m_a != saved.m_a || later.m_dptr != saved.m_dptr);

    QVERIFY(frame.RunCommand(ID_PROGRAM_LOAD_MACHINE));
    QVERIFY(!m_file->Last().m_save);
    QCOMPARE(m_f->m_boxes.Texts(), QStringList{});
    QCOMPARE(Status()->StateText(), QStringLiteral("Maschinenzustand geladen"));
    // Both stops are at the same breakpoint, so the PC alone cannot tell the loaded state from the
    // later one. The registers below do that.
    QCOMPARE(frame.Pc(), savedPc);
    TargetRegisters loaded{};
    Status()->GetRegisters(loaded);
    QCOMPARE(loaded.m_r, saved.m_r);
    QCOMPARE(loaded.m_a, saved.m_a);
    QCOMPARE(loaded.m_dptr, saved.m_dptr);
    QCOMPARE(loaded.m_sp, saved.m_sp);
    // The history starts at the loaded state.
    QVERIFY(frame.RunCommand(ID_PROGRAM_STEP_BACK));
    // The step back is accepted as a command but has nowhere to go, which the status bar says
    // instead of a box. Had the load kept the older history, the step would have moved the machine
    // into the run before it.
    QCOMPARE(frame.statusBar()->currentMessage(),
             QString::fromStdString(DebugErrorText(sim_code::kHistoryStart)));
    QCOMPARE(m_f->m_boxes.Texts(), QStringList{});
    QCOMPARE(frame.Pc(), savedPc);
}

void SimulatorMachineTest::ABadFileLeavesTheMachineAsItWas() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    CMainFrame& frame = StartOnSimulator();
    OpenAndDownload("hello_uart.hex");
    PlantBreakpoint(QStringLiteral("square"));
    ContinueToBreakpoint();
    QVERIFY(!QTest::currentTestFailed());
    const std::uint16_t pc = frame.Pc();
    TargetRegisters before{};
    Status()->GetRegisters(before);

    QFile other(dir.filePath(QStringLiteral("other.zms")));
    QVERIFY(other.open(QIODevice::WriteOnly));
    other.write("not a machine");
    // QFile buffers what is written. Closing puts the bytes on disk before the load opens the same
    // path.
    other.close();
    // Two different failures with a code each: a file that opens but has the wrong content, and
    // one that does not exist.
    const struct {
        QString m_path;
        LinkResult m_code;
    } cases[] = {
        {other.fileName(), sim_code::kNoStateFile},
        {dir.filePath(QStringLiteral("missing.zms")), link_code::kCannotOpenFile},
    };
    for (const auto& c : cases) {
        // The texts add up from command to command, so each round clears them to compare its own
        // message alone.
        m_f->m_boxes.Clear();
        m_file->Choose(c.m_path);
        QVERIFY(frame.RunCommand(ID_PROGRAM_LOAD_MACHINE));
        QCOMPARE(m_f->m_boxes.Texts(),
                 QStringList{QString::fromStdString(DebugErrorText(c.m_code))});
        // The values to compare with were read before the first bad file, so damage done in either
        // round shows.
        QCOMPARE(frame.Pc(), pc);
        TargetRegisters after{};
        Status()->GetRegisters(after);
        QCOMPARE(after.m_r, before.m_r);
        QCOMPARE(after.m_a, before.m_a);
    }
    // A directory cannot be written as a file.
    m_f->m_boxes.Clear();
    m_file->Choose(dir.path());
    QVERIFY(frame.RunCommand(ID_PROGRAM_SAVE_MACHINE));
    QCOMPARE(m_f->m_boxes.Texts(),
             QStringList{QString::fromStdString(DebugErrorText(sim_code::kCannotWrite))});
    // Cancelled: nothing happens.
    m_f->m_boxes.Clear();
    // An empty path plays the cancelled dialog. Both commands still return true, so the missing
    // box and the unmoved PC are what show that nothing was done.
    m_file->Choose(QString());
    QVERIFY(frame.RunCommand(ID_PROGRAM_LOAD_MACHINE));
    QVERIFY(frame.RunCommand(ID_PROGRAM_SAVE_MACHINE));
    QCOMPARE(m_f->m_boxes.Texts(), QStringList{});
    QCOMPARE(frame.Pc(), pc);
}

void SimulatorMachineTest::OnABoardTheCommandsAreGreyed() {
    CMainFrame& frame = m_f->Start();
    // With the download flag set, a missing download cannot be the reason for the grey commands.
    // What is left is the target.
    frame.SetDownloaded(true);
    frame.UpdateCommands();
    QVERIFY(!frame.Action(ID_PROGRAM_SAVE_MACHINE)->isEnabled());
    QVERIFY(!frame.Action(ID_PROGRAM_LOAD_MACHINE)->isEnabled());
    // A greyed command is refused when it is run directly too, and before the file dialog opens.
    QVERIFY(!frame.RunCommand(ID_PROGRAM_LOAD_MACHINE));
    QCOMPARE(m_file->Runs(), 0);
    // On the simulator loading needs no download before, saving does.
    m_f.reset();
    // The reset above ends the first frame before this one is built. Assignment alone would
    // construct the new fixture while the old one still lived.
    m_f = std::make_unique<FrameFixture>();
    CMainFrame& sim = StartOnSimulator();
    QVERIFY(!sim.Action(ID_PROGRAM_SAVE_MACHINE)->isEnabled());
    QVERIFY(sim.Action(ID_PROGRAM_LOAD_MACHINE)->isEnabled());
}

void SimulatorMachineTest::TheHistoryBudgetIsASettingTheNextMachineTakes() {
    // The explicit length 4 keeps the zero byte. Without it QByteArray would end the text before
    // the zero.
    m_f->WriteWorkingConfig(ConfigBytes(1, 4, 2, QByteArray("OBJ\0", 4)));
    QFile ini(m_f->WorkingDir() + QStringLiteral("/zandrel.ini"));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.write("target=simulator\nhistoryMB=viel\n");
    ini.close();
    CMainFrame& frame = m_f->Start();
    QVERIFY(frame.Simulator() != nullptr);
    // A bad value: the default, and why.
    QCOMPARE(frame.Simulator()->Simulator().Options().m_historyBytes, SimOptions{}.m_historyBytes);
    QVERIFY(frame.statusBar()->currentMessage().startsWith(
        QStringLiteral("historyMB in zandrel.ini muss eine Zahl von 1 bis 65536 sein: der "
                       "Simulator zeichnet mit 64 MB auf")));

    // The step is queued here and runs later, while the command has its dialog open. So text is
    // copied into it, and shown has to point to a variable that still lives then. The field is
    // read before it is overwritten.
    const auto enter = [this](const QString& text, QString* shown) {
        m_f->m_script.Then([text, shown](CDialogTemplate& dialog) {
            if (shown != nullptr) {
                *shown = dialog.ItemText(CSimulatorDlg::IDC_HISTORY_MB);
            }
            dialog.SetItemText(CSimulatorDlg::IDC_HISTORY_MB, text);
            dialog.ClickButton(IDOK);
        });
    };
    QString shown;
    // One below and one above the range, a sign, a unit after the number, and nothing at all. Each
    // round finds 64 in the field again, so no refused entry was kept.
    for (const char* bad : {"0", "65537", "-5", "12 MB", ""}) {
        m_f->m_boxes.Clear();
        enter(QString::fromLatin1(bad), &shown);
        QVERIFY(frame.RunCommand(ID_SETTINGS_SIMULATOR));
        QCOMPARE(shown, QStringLiteral("64"));
        QCOMPARE(m_f->m_boxes.Texts(), QStringList{QString::fromUtf8(
                                           "Ungültiger Wert: bitte eine Zahl von 1 bis 65536 MB")});
    }
    m_f->m_boxes.Clear();
    enter(QStringLiteral("128"), nullptr);
    QVERIFY(frame.RunCommand(ID_SETTINGS_SIMULATOR));
    QCOMPARE(m_f->m_boxes.Texts(), QStringList{});
    // The machine that runs keeps its history; a new one takes the budget.
    QCOMPARE(frame.Simulator()->Simulator().Options().m_historyBytes, SimOptions{}.m_historyBytes);
    QVERIFY(frame.RunCommand(ID_TYPE_80535));
    // The setting counts in MB and the option in bytes: 128 << 20 is 134,217,728. Choosing another
    // type is what replaces the machine here.
    QCOMPARE(frame.Simulator()->Simulator().Options().m_historyBytes, std::size_t{128} << 20);
    enter(QStringLiteral("128"), &shown);
    QVERIFY(frame.RunCommand(ID_SETTINGS_SIMULATOR));
    QCOMPARE(shown, QStringLiteral("128"));

    const QString programDir = QString::fromStdString(m_f->ProgramDir());
    m_f->Stop();
    QFile saved(programDir + QStringLiteral("zandrel.ini"));
    QVERIFY(saved.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(saved.readAll());
    QVERIFY(text.contains(QStringLiteral("historyMB=128\n")));
    // Saving the changed setting must not lose the other entry of the file.
    QVERIFY(text.contains(QStringLiteral("target=simulator\n")));
}

} // namespace zandrel

using namespace zandrel;
// The moc include below is needed because the class with Q_OBJECT stands in a .cpp file.
QTEST_MAIN(SimulatorMachineTest)
#include "simulator_machine_test.moc"
