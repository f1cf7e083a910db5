// Breakpoints of the main window on the simulator: the breakpoint dialog takes what the
// simulator allows (any number, side by side).
#include "sim_frame_base.h"

#include "debug/debug_engine.h"
#include "dialogs/breakpoint_dlg.h"
#include "ui/command_ids.h"

#include <QListWidget>
#include <QTest>

namespace zandrel {

class SimulatorBreakpointsTest : public QObject, SimFrameBase {
    Q_OBJECT

private slots:
    void init() { Setup(); }
    void cleanup() { Teardown(); }

    void TheBreakpointDialogTakesWhatTheSimulatorAllows();
};

void SimulatorBreakpointsTest::TheBreakpointDialogTakesWhatTheSimulatorAllows() {
    CMainFrame& frame = StartOnSimulator();
    OpenAndDownload("hello_uart.hex");
    QVERIFY(!QTest::currentTestFailed());
    // 25 addresses one byte apart, typed in one run of the dialog.
    m_f->m_script.Then([](CDialogTemplate& dialog) {
        for (int i = 0; i < 25; ++i) {
            dialog.SetItemText(CBreakpointDlg::kAddressEdit, QString::number(0x8020 + i, 16));
            QVERIFY(dialog.ClickButton(CBreakpointDlg::kAddButton));
        }
        dialog.SetItemText(CBreakpointDlg::kAddressEdit, QStringLiteral("8021"));
        QVERIFY(dialog.ClickButton(CBreakpointDlg::kAddButton));
        QVERIFY(dialog.ClickButton(IDOK));
    });
    QVERIFY(frame.RunCommand(ID_PROGRAM_BREAKPOINTS));
    QCOMPARE(m_f->m_boxes.Texts(),
             QStringList{QString::fromUtf8("Dort steht schon ein Breakpoint")});
    m_f->m_boxes.Clear();
    QCOMPARE(frame.Engine().Breakpoints().size(), std::size_t{25});

    // Opened again, the dialog shows all of them, and OK keeps them all.
    int shown = 0;
    m_f->m_script.Then([&shown](CDialogTemplate& dialog) {
        shown = static_cast<CBreakpointDlg&>(dialog).AddressList()->count();
        QVERIFY(dialog.ClickButton(IDOK));
    });
    QVERIFY(frame.RunCommand(ID_PROGRAM_BREAKPOINTS));
    QCOMPARE(shown, 25);
    QCOMPARE(frame.Engine().Breakpoints().size(), std::size_t{25});
    QVERIFY(frame.Engine().HasBreakpoint(0x8020));
    QVERIFY(frame.Engine().HasBreakpoint(0x8038));
    QCOMPARE(m_f->m_boxes.Texts(), QStringList{});
}

} // namespace zandrel

using namespace zandrel;

QTEST_MAIN(SimulatorBreakpointsTest)
#include "simulator_breakpoints_test.moc"
