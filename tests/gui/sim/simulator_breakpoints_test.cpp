// Breakpoints of the main window on the simulator: the breakpoint dialog takes what the
// simulator allows (any number, side by side), and data breakpoints from the variables
// window, the memory dialog and their list in the "Programm" menu; on a board none is offered.
#include "sim_frame_base.h"

#include "debug/data_watch_text.h"
#include "debug/debug_engine.h"
#include "debug/debug_result.h"
#include "dialogs/breakpoint_dlg.h"
#include "dialogs/data_breakpoint_dlg.h"
#include "dialogs/data_breakpoints_dlg.h"
#include "dialogs/memory_dlg.h"
#include "dialogs/port_dlg.h"
#include "files/number_text.h"
#include "frame/source_views.h"
#include "sim/sim_result.h"
#include "ui/command_ids.h"
#include "views/status_wnd.h"
#include "views/variables_wnd.h"

#include <QAction>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QRadioButton>
#include <QStatusBar>
#include <QTest>
#include <QTreeWidget>

#include <memory>

namespace zandrel {

namespace {

/// The point of a list's line in its viewport.
QPoint RowPoint(QListWidget* list, int row) {
    // The row has to exist: item() gives null past the end, and visualItemRect() needs a real
    // item.
    return list->visualItemRect(list->item(row)).center();
}

// The id must belong to a radio button, as the result of the cast is used unchecked.
bool Checked(CDialogTemplate& dialog, int id) {
    return qobject_cast<QRadioButton*>(dialog.Item(id))->isChecked();
}

} // namespace

// QtTest calls init() and cleanup() around each test slot, so no breakpoints, boxes or queued
// handlers pass from one test to the next. QObject has to stay the first base class for moc.
class SimulatorBreakpointsTest : public QObject, SimFrameBase {
    Q_OBJECT

private slots:
    void init() { Setup(); }
    void cleanup() { Teardown(); }

    void TheBreakpointDialogTakesWhatTheSimulatorAllows();
    void DataBreakpointsAreOfferedOnlyWhereTheTargetWatches();
    void AVariablesDataBreakpointStopsWithTheEnginesText();
    void TheMemoryDialogSetsARangeAndTheListDeletesIt();
    void TheDataBreakpointDialogRefusesWhatIsNoRange();
    void DataBreakpointsComeBackWithTheProgramsSession();

private:
    /// Runs the variables window's "Datenbreakpoint..." on the line of expression.
    void DataBreakpointOnVariable(const std::string& expression);
};

void SimulatorBreakpointsTest::TheBreakpointDialogTakesWhatTheSimulatorAllows() {
    CMainFrame& frame = StartOnSimulator();
    OpenAndDownload("hello_uart.hex");
    // A failed QVERIFY in a helper returns from the helper only; without this check the test would
    // run on with no program loaded.
    QVERIFY(!QTest::currentTestFailed());
    // 25 addresses one byte apart, typed in one run of the dialog.
    m_f->m_script.Then([](CDialogTemplate& dialog) {
        // The last address is 8020h + 24 = 8038h. The text is plain hex digits without a prefix,
        // the form the address field is given throughout.
        for (int i = 0; i < 25; ++i) {
            dialog.SetItemText(CBreakpointDlg::kAddressEdit, QString::number(0x8020 + i, 16));
            QVERIFY(dialog.ClickButton(CBreakpointDlg::kAddButton));
        }
        // Already entered by the loop at i = 1. The refusal shows one box but leaves the dialog
        // open, so OK still takes over the 25.
        dialog.SetItemText(CBreakpointDlg::kAddressEdit, QStringLiteral("8021"));
        QVERIFY(dialog.ClickButton(CBreakpointDlg::kAddButton));
        QVERIFY(dialog.ClickButton(IDOK));
    });
    QVERIFY(frame.RunCommand(ID_PROGRAM_BREAKPOINTS));
    QCOMPARE(m_f->m_boxes.Texts(),
             QStringList{QString::fromUtf8("Dort steht schon ein Breakpoint")});
    // Emptied so that the check at the end sees only boxes from the second run.
    m_f->m_boxes.Clear();
    QCOMPARE(frame.Engine().Breakpoints().size(), std::size_t{25});

    // Opened again, the dialog shows all of them, and OK keeps them all.
    int shown = 0;
    // The handler runs inside RunCommand() below, so the captured local is still alive. If no
    // dialog came up, shown would stay 0 and the comparison fail.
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

// Checks the same rule in two places: first through a real main window on each kind of target,
// then on a variables window standing alone, where the permission is set by hand.
void SimulatorBreakpointsTest::DataBreakpointsAreOfferedOnlyWhereTheTargetWatches() {
    // The list command and the memory dialog's entries, on a board and on the simulator.
    for (const bool simulator : {false, true}) {
        // Each pass needs a main window that has not yet chosen a target, so even the fixture made
        // by init() is replaced.
        Teardown();
        Setup();
        CMainFrame& frame = simulator ? StartOnSimulator() : m_f->Start();
        // Set by hand on both passes, so a missing download cannot be what greys the command; only
        // the target differs.
        frame.SetDownloaded(true);
        frame.UpdateCommands();
        QCOMPARE(frame.Action(ID_PROGRAM_DATA_BREAKPOINTS)->isEnabled(), simulator);
        QString offered;
        m_f->m_script.Then([&offered](CDialogTemplate& dialog) {
            auto& memory = static_cast<CMemoryDlg&>(dialog);
            for (const int id : {CMemoryDlg::kInternalListId, CMemoryDlg::kExternalListId,
                                 CMemoryDlg::kProgramListId}) {
                std::unique_ptr<QMenu> menu(
                    memory.MakeContextMenu(id, RowPoint(memory.List(id), 0)));
                QCOMPARE(menu->actions().front()->text(), QStringLiteral("Datenbreakpoint..."));
                // One digit per list, in the order internal, external, program. A handler that
                // never ran would leave the string empty and fail both comparisons.
                offered +=
                    menu->actions().front()->isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
            }
            dialog.ClickButton(IDCANCEL);
        });
        QVERIFY(frame.RunCommand(ID_WATCH_MEMORY));
        QCOMPARE(offered, simulator ? QStringLiteral("111") : QStringLiteral("000"));
        // Nothing left in the queue means that the dialog really opened and used its handler.
        QCOMPARE(m_f->m_script.Pending(), std::size_t{0});
    }

    // The variables window's entry: on a variable's line where allowed, never on a heading.
    CVariablesWnd window;
    VariableNode counter;
    counter.name = "zaehler";
    counter.expression = "zaehler";
    counter.type = "int";
    counter.value = "1";
    window.SetVariables({}, {counter});
    // Shown before any position is asked for, so that the tree is laid out and visualItemRect()
    // gives usable points.
    window.show();
    QTreeWidget* tree = window.Tree();
    QTreeWidgetItem* item = window.Find("zaehler");
    QVERIFY(item != nullptr);
    std::vector<std::string> asked;
    connect(&window, &CVariablesWnd::DataBreakpointRequested, this,
            [&asked](const std::string& expression, const std::string& name) {
                asked.push_back(expression + "/" + name);
            });
    // The menu is made anew on each pass, after the permission changed, because the entry's state
    // is read from the new menu. Only the allowed pass triggers it, so exactly one request is
    // expected, written as expression/name.
    for (const bool allowed : {false, true}) {
        window.SetDataBreakpointsAllowed(allowed);
        std::unique_ptr<QMenu> onVariable(
            window.MakeContextMenu(tree->visualItemRect(item).center()));
        QCOMPARE(onVariable->actions().front()->isEnabled(), allowed);
        std::unique_ptr<QMenu> onHeading(
            window.MakeContextMenu(tree->visualItemRect(item->parent()).center()));
        QVERIFY(!onHeading->actions().front()->isEnabled());
        if (allowed) {
            onVariable->actions().front()->trigger();
        }
    }
    QCOMPARE(asked, std::vector<std::string>{"zaehler/zaehler"});
}

// The variables window has to be open already, and the handler for the data breakpoint dialog has
// to be queued, since the dialog runs inside trigger().
void SimulatorBreakpointsTest::DataBreakpointOnVariable(const std::string& expression) {
    CVariablesWnd* window = m_f->Frame().SourceViews().VariablesWnd();
    QVERIFY(window != nullptr);
    QTreeWidgetItem* item = window->Find(expression);
    QVERIFY(item != nullptr);
    // Opens collapsed parents and brings the line into the viewport; otherwise the rectangle's
    // centre might not lie on the item.
    window->Tree()->scrollToItem(item);
    std::unique_ptr<QMenu> menu(
        window->MakeContextMenu(window->Tree()->visualItemRect(item).center()));
    QAction* action = menu->actions().front();
    QVERIFY(action->isEnabled());
    action->trigger();
}

// Two kinds of breakpoint are active here: the one on square() and the data breakpoint on squares.
// Both give the same state text, so the program counter and the status bar tell the stops apart.
void SimulatorBreakpointsTest::AVariablesDataBreakpointStopsWithTheEnginesText() {
    CMainFrame& frame = StartOnSimulator();
    OpenAndDownload("hello_uart.hex");
    QVERIFY(!QTest::currentTestFailed());
    const Symbol* square = frame.Engine().Symbols().Find("square");
    QVERIFY(square != nullptr);
    PlantBreakpoint(QStringLiteral("square"));
    ContinueToBreakpoint();
    QVERIFY(!QTest::currentTestFailed());
    QVERIFY(frame.RunCommand(ID_WATCH_VARIABLES));

    MemoryWatch bytes;
    // The engine is asked where the array lies, so the expected texts below do not depend on the
    // addresses the program was linked to.
    QCOMPARE(frame.Engine().WatchOfExpression("squares", bytes).Code(), LinkResult{1});
    // Eight values of two bytes are 16 bytes, and last is inclusive: the difference is 15.
    QCOMPARE(bytes.last - bytes.first, 15); // unsigned int squares[8]
    // The width follows the memory space: an SFR address is written with two digits, an XDATA
    // address with four.
    const int digits = WatchSpaceDigits(bytes.space);
    const QString first = QString::fromStdString(HexText(bytes.first, digits));
    const QString last = QString::fromStdString(HexText(bytes.last, digits));
    const QString space = QString::fromLatin1(WatchSpaceName(bytes.space));
    m_f->m_script.Then([&](CDialogTemplate& dialog) {
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Datenbreakpoint"));
        QCOMPARE(dialog.findChild<QLabel*>(QStringLiteral("what"))->text(),
                 QStringLiteral("Variable squares"));
        // The radio buttons' ids follow the order of WatchSpace, so the enum value is the offset
        // from kIdataRadio. A new space needs its button at the matching place.
        QVERIFY(Checked(dialog, CDataBreakpointDlg::kIdataRadio + static_cast<int>(bytes.space)));
        QCOMPARE(dialog.ItemText(CDataBreakpointDlg::kFirstEdit), first);
        QCOMPARE(dialog.ItemText(CDataBreakpointDlg::kLastEdit), last);
        QVERIFY(Checked(dialog, CDataBreakpointDlg::kReadRadio + 1)); // "Schreiben"
        QVERIFY(dialog.ClickButton(IDOK));
    });
    DataBreakpointOnVariable("squares");
    QVERIFY(!QTest::currentTestFailed());
    QCOMPARE(m_f->m_boxes.Texts(), QStringList{});
    QCOMPARE(frame.Engine().DataBreakpoints().size(), std::size_t{1});
    const MemoryWatch set = frame.Engine().DataBreakpoints().front();
    QCOMPARE(set.first, bytes.first);
    QCOMPARE(set.last, bytes.last);
    QVERIFY(set.access == WatchAccess::kWrite);

    // Out of square(), squares[0] = 0 is written: the stop says where, what and by which
    // instruction, as the engine words it.
    ContinueToBreakpoint();
    QVERIFY(!QTest::currentTestFailed());
    // At the address of square() this would be the ordinary breakpoint again and not the write to
    // the array.
    QVERIFY(frame.Pc() != square->m_address);
    const QString text = frame.statusBar()->currentMessage();
    // square(0) gives 0 and the byte held 0 before, so the stop comes from the write itself and
    // not from a change of value. Only the start is compared; the instruction's address follows
    // it.
    const QString expected =
        QStringLiteral("Datenbreakpoint: Schreiben %1 %2h, Wert 00h (vorher 00h), Befehl bei ")
            .arg(space, first);
    QVERIFY2(text.startsWith(expected), qPrintable(text));
    // The program counter already stands behind the writing instruction here: further down, one
    // step back and one step forward end at this same address.
    const std::uint16_t firstHit = frame.Pc();
    // The next byte of the same int; back from there, the first hit's text again.
    ContinueToBreakpoint();
    QVERIFY(!QTest::currentTestFailed());
    QVERIFY(frame.Pc() != firstHit);
    // Going back is finished when the command returns, so the state is compared directly, without
    // the wait that ContinueToBreakpoint() needs.
    QVERIFY(frame.RunCommand(ID_PROGRAM_REVERSE_CONTINUE));
    QCOMPARE(Status()->StateText(), kAtBreakpoint);
    QCOMPARE(frame.Pc(), firstHit);
    QVERIFY2(frame.statusBar()->currentMessage().startsWith(expected),
             qPrintable(frame.statusBar()->currentMessage()));
    // Back over the write, and F8 makes it again: the single step says the access too.
    QVERIFY(frame.RunCommand(ID_PROGRAM_STEP_BACK));
    // The text of the earlier hit is still shown; unless it is cleared, the check after the step
    // could pass on the old message.
    frame.statusBar()->clearMessage();
    QVERIFY(frame.RunCommand(ID_PROGRAM_STEP));
    QCOMPARE(frame.Pc(), firstHit);
    QVERIFY2(frame.statusBar()->currentMessage().startsWith(expected),
             qPrintable(frame.statusBar()->currentMessage()));

    // The list shows it; deleted there, the program runs on to the next call.
    m_f->m_script.Then([&](CDialogTemplate& dialog) {
        auto& list = static_cast<CDataBreakpointsDlg&>(dialog);
        QCOMPARE(list.List()->count(), 1);
        QCOMPARE(list.List()->item(0)->text(),
                 QStringLiteral("Schreiben %1 %2h-%3h").arg(space, first, last));
        QVERIFY(dialog.ClickButton(CDataBreakpointsDlg::kDeleteAllButton));
        QVERIFY(dialog.ClickButton(IDOK));
    });
    QVERIFY(frame.RunCommand(ID_PROGRAM_DATA_BREAKPOINTS));
    QVERIFY(frame.Engine().DataBreakpoints().empty());
    // The breakpoint on square() is still set. With the data breakpoint gone, the remaining writes
    // to squares[0] no longer stop the program before the second call.
    ContinueToBreakpoint();
    QCOMPARE(frame.Pc(), square->m_address);
    QCOMPARE(m_f->m_boxes.Texts(), QStringList{});
}

// Handlers are used in the order in which dialogs open. A handler that opens a second dialog is
// therefore queued first, and the one for the inner dialog after it.
void SimulatorBreakpointsTest::TheMemoryDialogSetsARangeAndTheListDeletesIt() {
    CMainFrame& frame = StartOnSimulator();
    OpenAndDownload("hello_uart.hex");
    QVERIFY(!QTest::currentTestFailed());
    // The third external byte from 0010h, widened to 0015h, read or written.
    m_f->m_script.Then([](CDialogTemplate& dialog) {
        auto& memory = static_cast<CMemoryDlg&>(dialog);
        dialog.SetItemText(CMemoryDlg::kAddressId, QStringLiteral("0010"));
        memory.OnRefresh();
        QListWidget* external = memory.List(CMemoryDlg::kExternalListId);
        // Row 2 counted from 0010h is 0012h, the address the next handler expects in the first
        // field.
        std::unique_ptr<QMenu> menu(
            memory.MakeContextMenu(CMemoryDlg::kExternalListId, RowPoint(external, 2)));
        // The data breakpoint dialog runs to its end inside trigger(); only then does the memory
        // dialog get its OK.
        menu->actions().front()->trigger();
        QVERIFY(dialog.ClickButton(CMemoryDlg::kOkId));
    });
    m_f->m_script.Then([](CDialogTemplate& dialog) {
        QVERIFY(Checked(dialog, CDataBreakpointDlg::kIdataRadio + 2)); // XDATA
        QCOMPARE(dialog.ItemText(CDataBreakpointDlg::kFirstEdit), QStringLiteral("0012"));
        // A single byte from the memory dialog leaves the end of the range blank, while a variable
        // fills in both ends.
        QCOMPARE(dialog.ItemText(CDataBreakpointDlg::kLastEdit), QString());
        // Both ends belong to the range, so 0012h to 0015h covers four bytes.
        dialog.SetItemText(CDataBreakpointDlg::kLastEdit, QStringLiteral("0015"));
        // Offset 0 is reading, 1 writing and 2 both; the ids have to stay in this order.
        qobject_cast<QRadioButton*>(dialog.Item(CDataBreakpointDlg::kReadRadio + 2))->click();
        QVERIFY(dialog.ClickButton(IDOK));
    });
    QVERIFY(frame.RunCommand(ID_WATCH_MEMORY));
    QCOMPARE(m_f->m_boxes.Texts(), QStringList{});
    QCOMPARE(frame.Engine().DataBreakpoints().size(), std::size_t{1});
    const MemoryWatch range = frame.Engine().DataBreakpoints().front();
    QVERIFY(range.space == WatchSpace::kXdata);
    QCOMPARE(range.first, std::uint16_t{0x12});
    QCOMPARE(range.last, std::uint16_t{0x15});
    QVERIFY(range.access == WatchAccess::kReadWrite);

    // In the list: a new one on an SFR, the first deleted; then one the simulator refuses,
    // which leaves the list as it was.
    m_f->m_script.Then([](CDialogTemplate& dialog) {
        auto& list = static_cast<CDataBreakpointsDlg&>(dialog);
        QCOMPARE(list.List()->item(0)->text(),
                 QStringLiteral("Lesen oder Schreiben XDATA 0012h-0015h"));
        // The handler queued below fills in the inner dialog during this click, so the list
        // already has its second line when it is counted.
        QVERIFY(dialog.ClickButton(CDataBreakpointsDlg::kNewButton));
        QCOMPARE(list.List()->count(), 2);
        QCOMPARE(list.List()->item(1)->text(), QStringLiteral("Schreiben SFR 90h"));
        // Called before any row is chosen: it reports that in a box, compared after the command,
        // and removes nothing.
        list.OnDelete(); // nothing chosen
        list.List()->setCurrentRow(0);
        QVERIFY(dialog.ClickButton(CDataBreakpointsDlg::kDeleteButton));
        QCOMPARE(list.List()->count(), 1);
        QVERIFY(dialog.ClickButton(IDOK));
    });
    m_f->m_script.Then([](CDialogTemplate& dialog) {
        qobject_cast<QRadioButton*>(dialog.Item(CDataBreakpointDlg::kIdataRadio + 1))->click();
        dialog.SetItemText(CDataBreakpointDlg::kFirstEdit, QStringLiteral("90"));
        QVERIFY(dialog.ClickButton(IDOK));
    });
    QVERIFY(frame.RunCommand(ID_PROGRAM_DATA_BREAKPOINTS));
    QCOMPARE(m_f->m_boxes.Texts(),
             QStringList{QString::fromUtf8("Kein Datenbreakpoint ausgewählt")});
    // Cleared so that the next comparison finds only the simulator's refusal.
    m_f->m_boxes.Clear();
    QCOMPARE(frame.Engine().DataBreakpoints().size(), std::size_t{1});
    QVERIFY(frame.Engine().DataBreakpoints().front().space == WatchSpace::kSfr);
    QCOMPARE(frame.Engine().DataBreakpoints().front().first, std::uint16_t{0x90});

    m_f->m_script.Then([](CDialogTemplate& dialog) {
        QVERIFY(dialog.ClickButton(CDataBreakpointsDlg::kNewButton));
        QVERIFY(dialog.ClickButton(IDOK));
    });
    m_f->m_script.Then([](CDialogTemplate& dialog) {
        qobject_cast<QRadioButton*>(dialog.Item(CDataBreakpointDlg::kIdataRadio + 1))->click();
        // Directly addressed SFRs begin at 80h. The dialog accepts 10h as a well-formed number,
        // and the refusal carries the simulator's error text.
        dialog.SetItemText(CDataBreakpointDlg::kFirstEdit, QStringLiteral("10")); // no SFR
        QVERIFY(dialog.ClickButton(IDOK));
    });
    QVERIFY(frame.RunCommand(ID_PROGRAM_DATA_BREAKPOINTS));
    QCOMPARE(m_f->m_boxes.Texts(),
             QStringList{QString::fromStdString(DebugErrorText(sim_code::kBadWatch))});
    // The accepted breakpoint at 90h is still the only one: a refused entry neither joins the
    // engine's list nor clears it.
    QCOMPARE(frame.Engine().DataBreakpoints().size(), std::size_t{1});
    QCOMPARE(frame.Engine().DataBreakpoints().front().first, std::uint16_t{0x90});
}

// The dialog is built and run directly, without a simulator, so these refusals are its own and say
// nothing about what a target can watch.
void SimulatorBreakpointsTest::TheDataBreakpointDialogRefusesWhatIsNoRange() {
    m_f->Start();
    struct Case {
        const char* first;
        const char* last;
        bool taken;
        std::uint16_t from;
        std::uint16_t to;
    };
    // A blank end means a single byte, so 30 gives 30h to 30h. Spaces around the number, a leading
    // 0x and a trailing h are accepted. Refused are an empty start, a digit that is not hex, an
    // end below the start such as 31 to 30, and 12345, which exceeds FFFFh.
    const Case cases[] = {
        {"30", "", true, 0x30, 0x30},
        {" 0x30 ", "3fh", true, 0x30, 0x3F},
        {"FFFF", "ffff", true, 0xFFFF, 0xFFFF},
        {"", "", false, 0, 0},
        {"12G", "", false, 0, 0},
        {"31", "30", false, 0, 0},
        {"12345", "", false, 0, 0},
        {"30", "-", false, 0, 0},
    };
    for (const Case& c : cases) {
        m_f->m_boxes.Clear();
        CDataBreakpointDlg dialog(nullptr, QString(), MemoryWatch{});
        m_f->m_script.Then([&](CDialogTemplate& d) {
            d.SetItemText(CDataBreakpointDlg::kFirstEdit, QString::fromLatin1(c.first));
            d.SetItemText(CDataBreakpointDlg::kLastEdit, QString::fromLatin1(c.last));
            QVERIFY(d.ClickButton(IDOK));
            // After a refusal the dialog stays open, so it has to be cancelled here for DoModal()
            // to return. The result is then not IDOK, which is what the comparison below relies
            // on.
            if (!c.taken) {
                d.ClickButton(IDCANCEL);
            }
        });
        const int result = dialog.DoModal();
        QCOMPARE(result == IDOK, c.taken);
        QCOMPARE(m_f->m_boxes.Texts().size(), c.taken ? 0 : 1);
        if (c.taken) {
            QCOMPARE(dialog.Watch().first, c.from);
            QCOMPARE(dialog.Watch().last, c.to);
            // No handler touches the access buttons, so this is what the dialog returns when
            // started with MemoryWatch{}.
            QVERIFY(dialog.Watch().access == WatchAccess::kReadWrite);
        }
    }
}

// The breakpoints go straight to the engine, without a dialog. Opening another program is what
// makes the first one's session be kept, and opening the first again brings it back.
void SimulatorBreakpointsTest::DataBreakpointsComeBackWithTheProgramsSession() {
    CMainFrame& frame = StartOnSimulator();
    OpenAndDownload("hello_uart.hex");
    QVERIFY(!QTest::currentTestFailed());
    // The two entries differ in space, addresses, length and access, so a field lost or mixed up
    // on the way would show in the comparison.
    const std::vector<MemoryWatch> set = {{WatchSpace::kIram, 0x40, 0x41, WatchAccess::kWrite},
                                          {WatchSpace::kXdata, 0x0010, 0x0013, WatchAccess::kRead}};
    QCOMPARE(frame.Engine().SetDataBreakpoints(set), LinkResult{1});
    // Another program, and its data breakpoints gone: the first one's come back with it.
    OpenAndDownload("echo.hex");
    QVERIFY(!QTest::currentTestFailed());
    // Emptied explicitly, so that what is found after the next download cannot be left over from
    // the engine's current list.
    QCOMPARE(frame.Engine().SetDataBreakpoints({}), LinkResult{1});
    OpenAndDownload("hello_uart.hex");
    QVERIFY(!QTest::currentTestFailed());
    const std::vector<MemoryWatch>& back = frame.Engine().DataBreakpoints();
    // A different size ends the test here, which keeps back[i] in range in the loop.
    QCOMPARE(back.size(), set.size());
    for (std::size_t i = 0; i < set.size(); ++i) {
        QVERIFY(back[i].space == set[i].space && back[i].first == set[i].first &&
                back[i].last == set[i].last && back[i].access == set[i].access);
    }
}

} // namespace zandrel

using namespace zandrel;

// The class with Q_OBJECT is defined in this source file, so the generated moc code is included
// here, after the definition it needs.
QTEST_MAIN(SimulatorBreakpointsTest)
#include "simulator_breakpoints_test.moc"
