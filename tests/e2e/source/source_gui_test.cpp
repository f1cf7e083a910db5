// The C example in zandrel's main window against zandrel-board: a breakpoint planted in the
// source window's margin is hit, the windows show the stop's line, variables and call chain,
// and a value edited in the variables window reaches the board and the program's result.
// With ZANDREL_SHOT_DIR set, the session's windows are saved there as a picture.
#include "board_process.h"
#include "picked_file.h"

#include "debug/debug_engine.h"
#include "debug/source_session.h"
#include "dialogs/breakpoint_dlg.h"
#include "frame/main_frame.h"
#include "frame/memory_views.h"
#include "frame/source_views.h"
#include "guisupport/modal_script.h"
#include "guisupport/recording_message_boxes.h"
#include "link/posix_serial_channel.h"
#include "link/steady_tick_clock.h"
#include "link/target_link.h"
#include "ui/command_ids.h"
#include "unit/debug/example_program.h"
#include "views/call_stack_wnd.h"
#include "views/memory_wnd.h"
#include "views/source_wnd.h"
#include "views/status_wnd.h"
#include "views/variables_wnd.h"
#include "views/watch_wnd.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <memory>

#include <sys/stat.h>

namespace zandrel {

namespace {
const QString kAtBreakpoint = QStringLiteral("Programm an Breakpoint angehalten");
constexpr int kReportTimeoutMs = 30000;

// Without ZANDREL_BIN_DIR the path is empty, Boot's copies of the SFR files fail and the test ends
// at its QVERIFY(Boot()).
QString BinDir() {
    return QString::fromLocal8Bit(qgetenv("ZANDREL_BIN_DIR"));
}
} // namespace

// Qt Test calls init before and cleanup after each test slot, so each starts with its own
// directory, board and main window. The tests drive the window by its commands and by its views'
// signals, and check the outcome in the views, the link and the engine.
class E2eSourceGuiTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void aSessionInTheSourceWindows();
    void memoryAndWatchWindowsAtTwoStops();
    void aProgramOpenedAgainGetsItsSessionBack();

private:
    // Returns a result for the caller's QVERIFY, since a QVERIFY in a helper leaves the helper
    // alone, not the test.
    bool Boot();
    void ContinueTo(std::uint16_t address);
    QString Value(const char* expression);

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_oldCwd;
    CBoardProcess m_board;
    // Takes the message boxes in the user's place; the tests compare Texts() with an empty list to
    // prove that nothing was complained about.
    std::unique_ptr<RecordingMessageBoxes> m_boxes;
    std::unique_ptr<ModalScript> m_dialogs;
    // The answer to the open command: Choose comes before ID_FILE_OPEN, and a choice stays until
    // the next one.
    std::unique_ptr<PickedFile> m_file;
    std::unique_ptr<PosixSerialChannel> m_channel;
    SteadyTickClock m_clock;
    std::unique_ptr<CMainFrame> m_frame;
};

void E2eSourceGuiTest::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_oldCwd = QDir::currentPath();
    QVERIFY(QDir::setCurrent(m_dir->path()));
    m_boxes = std::make_unique<RecordingMessageBoxes>();
    m_dialogs = std::make_unique<ModalScript>();
    m_file = std::make_unique<PickedFile>();
}

// The reverse of the set-up: the frame goes before the channel it was built on, and the board
// stops after both. The working directory is left before m_dir deletes it. Qt Test calls this
// after a failed test too, when Boot may not have made the frame; reset on an empty pointer does
// nothing.
void E2eSourceGuiTest::cleanup() {
    m_frame.reset();
    m_channel.reset();
    m_board.Stop();
    m_file.reset();
    m_dialogs.reset();
    m_boxes.reset();
    QDir::setCurrent(m_oldCwd);
    m_dir.reset();
}

// The board and the SFR files come first, so that they are in the program directory when the
// window comes up. False means no board, an SFR file that could not be copied, or a link that is
// not open.
bool E2eSourceGuiTest::Boot() {
    if (!m_board.Start({"--unthrottled"}, m_dir->path().toStdString())) {
        qWarning("zandrel-board did not start: %s", m_board.Output().c_str());
        return false;
    }
    for (const char* name : {"k8031.sfr", "k8032.sfr", "k80535.sfr"}) {
        const QString file = QString::fromLatin1(name);
        if (!QFile::copy(BinDir() + QLatin1Char('/') + file, m_dir->filePath(file))) {
            return false;
        }
    }
    const std::string programDir = m_dir->path().toStdString() + "/";
    m_channel = std::make_unique<PosixSerialChannel>(programDir);
    m_frame = std::make_unique<CMainFrame>(*m_channel, m_clock);
    m_frame->SetProgramDir(programDir);
    m_frame->resize(1100, 760);
    m_frame->show();
    return m_frame->Link().IsOpen();
}

// Runs to the next breakpoint and checks that it is the expected one: the status text is the same
// for each breakpoint, so the PC decides.
void E2eSourceGuiTest::ContinueTo(std::uint16_t address) {
    QVERIFY(m_frame->RunCommand(ID_PROGRAM_CONTINUE));
    CStatusWnd* status = m_frame->StatusWnd();
    QTRY_COMPARE_WITH_TIMEOUT(status->StateText(), kAtBreakpoint, kReportTimeoutMs);
    QCOMPARE(m_frame->Pc(), address);
}

QString E2eSourceGuiTest::Value(const char* expression) {
    QTreeWidgetItem* item = m_frame->SourceViews().VariablesWnd()->Find(expression);
    return item != nullptr ? item->text(1) : QStringLiteral("<none>");
}

// One long session: a breakpoint stop, an edited value, line steps, the running program, the
// breakpoint dialog, then programs without usable debug information. Each part goes on from the
// stop and the breakpoints the one before it left, so their order counts.
void E2eSourceGuiTest::aSessionInTheSourceWindows() {
    QVERIFY(Boot());
    // The object file with its debug file and source beside it, as the build leaves them.
    for (const char* name : {"sensor_log.cdb", "sensor_log.c"}) {
        QVERIFY(QFile::copy(QString::fromStdString(example::Path(name)), m_dir->filePath(name)));
    }
    const QString object = m_dir->filePath(QStringLiteral("sensor_log.obj"));
    // The hex file is named .obj and shares its base name with the .cdb: the debug file is looked
    // for under that name, as bare.obj and bare.cdb show below.
    QVERIFY(QFile::copy(QString::fromStdString(example::Path("sensor_log.hex")), object));
    m_file->Choose(object);
    QVERIFY(m_frame->RunCommand(ID_FILE_OPEN));
    QVERIFY(m_frame->RunCommand(ID_FILE_DOWNLOAD));
    QCOMPARE(m_boxes->Texts(), QStringList{});
    QVERIFY(m_frame->RunCommand(ID_WATCH_SOURCE));
    QVERIFY(m_frame->RunCommand(ID_WATCH_VARIABLES));
    QVERIFY(m_frame->RunCommand(ID_WATCH_CALL_STACK));
    CSourceViews& views = m_frame->SourceViews();
    CSourceWnd* source = views.SourceWnd();
    QVERIFY(source != nullptr);
    QCOMPARE(source->windowTitle(), QStringLiteral("Quelltext - sensor_log.c"));
    QCOMPARE(source->PcLine(), 0); // 8000h is the start-up code, no C line

    // A line without code refuses; a line with code takes the breakpoint.
    const int blank = example::LineOf("struct sample {");
    emit source->BreakpointToggleRequested(blank);
    QCOMPARE(m_boxes->Texts().size(), 1);
    QVERIFY(
        m_boxes->Texts()[0].startsWith(QStringLiteral("Zeile %1 enthält keinen Code").arg(blank)));
    m_boxes->Clear();
    // Lines and addresses are looked up by the source text, so moving code in the example does not
    // break the numbers here.
    const int line = example::LineOf("alarm = last.value > limit;");
    emit source->BreakpointToggleRequested(line);
    QCOMPARE(m_boxes->Texts(), QStringList{});
    const std::uint16_t address =
        example::AddressOf(views.Session().Info(), "alarm = last.value > limit;");
    QCOMPARE(m_frame->Link().GetBreakpointCount(), 1);
    QCOMPARE(m_frame->Link().GetBreakpointAddress(0), address);
    QCOMPARE(source->BreakpointLines(), std::set<int>{line});

    ContinueTo(address);
    QCOMPARE(source->PcLine(), line);
    QVERIFY(source->IsLineVisible(line));
    QCOMPARE(Value("passes"), QStringLiteral("0"));
    QCOMPARE(Value("window"), QStringLiteral("{0, 3, 6, 9, 12, 15}"));
    QCOMPARE(Value("last"), QStringLiteral("{channel=0, value=0, stamp=10}"));
    QCOMPARE(Value("mode"), QStringLiteral("0"));
    QTreeWidgetItem* last = views.VariablesWnd()->Find("last");
    last->setExpanded(true);
    QCOMPARE(Value("last.value"), QStringLiteral("0"));
    QListWidget* frames = views.CallStackWnd()->List();
    QCOMPARE(frames->count(), 1);
    QCOMPARE(frames->item(0)->text(), QStringLiteral("main(), sensor_log.c Zeile %1, %2h")
                                          .arg(line)
                                          .arg(QString::number(address, 16).toUpper()));

    // The reading is raised past the limit in the window: the program takes the alarm's mode.
    QTreeWidgetItem* value = views.VariablesWnd()->Find("last.value");
    // setText works on an item whatever its flags, so the flag is checked by itself: it is what
    // lets a user edit the cell.
    QVERIFY(value->flags() & Qt::ItemIsEditable);
    // Changing the text emits itemChanged just as the end of an edit does, and the value goes to
    // the board. Column 1 is the value.
    value->setText(1, QStringLiteral("100"));
    QCOMPARE(m_boxes->Texts(), QStringList{});
    QCOMPARE(Value("last.value"), QStringLiteral("100"));
    const QByteArray shots = qgetenv("ZANDREL_SHOT_DIR");
    if (!shots.isEmpty()) {
        m_frame->resize(1200, 760);
        source->setGeometry(250, 0, 560, 470);
        views.CallStackWnd()->setGeometry(250, 475, 560, 190);
        views.VariablesWnd()->setGeometry(815, 0, 360, 665);
        source->SetPcLine(line);
        // Gives the event loop time to lay out and paint before the grab.
        QTest::qWait(200);
        QVERIFY(m_frame->grab().save(QString::fromLocal8Bit(shots) + "/source-session.png"));
    }
    emit source->BreakpointToggleRequested(line); // lifted again
    QCOMPARE(m_frame->Link().GetBreakpointCount(), 0);
    const int after = example::LineOf("P1 = passes;");
    emit source->BreakpointToggleRequested(after);
    ContinueTo(example::AddressOf(views.Session().Info(), "P1 = passes;"));
    QCOMPARE(source->PcLine(), after);
    // The result of the edit: 100 is above limit, so the program itself set mode to 5; unedited,
    // last.value was 0.
    QCOMPARE(Value("mode"), QStringLiteral("5"));
    QCOMPARE(Value("passes"), QStringLiteral("1"));
    // Read from the board past the variables window, which could show 5 from a copy of its own.
    // ReadMemory returns 1 for success.
    std::uint8_t raw = 0;
    QCOMPARE(m_frame->Link().ReadMemory(MemorySpace::InternalData,
                                        views.Session().Info().FindVariable("mode", 0)->address,
                                        raw),
             1);
    QCOMPARE(raw, std::uint8_t{5});
    QCOMPARE(m_boxes->Texts(), QStringList{});

    // The line steps by their keys' commands, each stop shown in the windows.
    emit source->BreakpointToggleRequested(after);
    // The breakpoint brings the program to the call and is lifted before the steps, so that each
    // stop below comes from the step and not from a breakpoint.
    const int call = example::LineOf("unsigned int depth = sum_to(4);");
    emit source->BreakpointToggleRequested(call);
    ContinueTo(example::AddressOf(views.Session().Info(), "unsigned int depth = sum_to(4);"));
    emit source->BreakpointToggleRequested(call);
    QCOMPARE(m_frame->Link().GetBreakpointCount(), 0);
    struct Step {
        int id;
        const char* line;
        const char* state; // names the step that ran
    };
    // The steps build on each other, starting at the line of the call: into sum_to, out to the
    // middle of the calling line, then over the rest of it to the for loop. Another order would
    // end on other lines.
    const Step steps[] = {
        {ID_PROGRAM_LINE_STEP, "kept[0] = n;", "Zeilenschritt beendet"},
        // The return lands inside the line of the call: the assignment is still to come.
        {ID_PROGRAM_LINE_OUT, "unsigned int depth = sum_to(4);", "Aufrufende Zeile nicht beendet"},
        {ID_PROGRAM_LINE_OVER, "for (i = 0; i < 6; i++) {", "Zeilenschritt beendet"},
    };
    for (const Step& s : steps) {
        QVERIFY(m_frame->Action(s.id)->isEnabled());
        QVERIFY(m_frame->RunCommand(s.id));
        // The step may still be running when RunCommand returns, so the line and the PC are read
        // after Running has fallen to 0. The literal has its type because QCOMPARE wants both
        // sides alike.
        QTRY_COMPARE_WITH_TIMEOUT(m_frame->Running(), std::int16_t{0}, kReportTimeoutMs);
        QCOMPARE(m_frame->StatusWnd()->StateText(), QString::fromUtf8(s.state));
        QCOMPARE(source->PcLine(), example::LineOf(s.line));
        QCOMPARE(m_frame->Pc(), m_frame->Engine().Pc());
        if (s.id == ID_PROGRAM_LINE_STEP) {
            // Inside sum_to: the caller's frame shows the line of the call.
            QCOMPARE(frames->count(), 2);
            QVERIFY(frames->item(0)->text().startsWith(QStringLiteral("sum_to(), ")));
            // Activating the caller moves the line shown in the source window; the program stays
            // in sum_to, and the next step starts from there.
            emit views.CallStackWnd()->FrameActivated(1);
            QCOMPARE(source->PcLine(), call);
        }
    }
    // The temporary breakpoints of the steps must be gone, or a later run would stop at them.
    QCOMPARE(m_frame->Engine().TemporaryCount(), 0);
    QCOMPARE(m_boxes->Texts(), QStringList{});

    // While the program runs the board takes no breakpoint: the margin says so.
    QVERIFY(m_frame->RunCommand(ID_PROGRAM_CONTINUE));
    QCOMPARE(m_frame->Running(), std::int16_t{1});
    emit source->BreakpointToggleRequested(call);
    QCOMPARE(m_boxes->Texts(),
             QStringList{QString::fromUtf8(
                 "Breakpoints lassen sich nur bei angehaltenem Programm setzen.")});
    QVERIFY(m_frame->RunCommand(ID_PROGRAM_STOP));
    QCOMPARE(m_frame->Running(), std::int16_t{0});
    QCOMPARE(m_frame->Link().GetBreakpointCount(), 0);

    // A breakpoint planted in the breakpoint dialog shows in the margin at once.
    const std::uint16_t p1 = example::AddressOf(views.Session().Info(), "P1 = passes;");
    // Queued before the command, because RunCommand does not return until the modal dialog is
    // closed, here by IDOK. A QVERIFY in the lambda leaves the lambda alone.
    m_dialogs->Then([p1](CDialogTemplate& dialog) {
        dialog.SetItemText(CBreakpointDlg::kAddressEdit, QString::number(p1, 16).toUpper());
        QVERIFY(dialog.ClickButton(CBreakpointDlg::kAddButton));
        QVERIFY(dialog.ClickButton(IDOK));
    });
    QVERIFY(m_frame->RunCommand(ID_PROGRAM_BREAKPOINTS));
    // If the dialog had not opened, its script would still be pending.
    QCOMPARE(m_dialogs->Pending(), std::size_t{0});
    QCOMPARE(source->BreakpointLines(), std::set<int>{after});
    m_boxes->Clear();

    // A program without its debug file: the windows say so and the session goes on.
    const QString bare = m_dir->filePath(QStringLiteral("bare.obj"));
    QVERIFY(QFile::copy(object, bare));
    m_file->Choose(bare);
    QVERIFY(m_frame->RunCommand(ID_FILE_OPEN));
    const QString note = QStringLiteral("Keine Quelltextinformation: bare.cdb fehlt.");
    QCOMPARE(source->TextEdit()->toPlainText(), note);
    QCOMPARE(views.VariablesWnd()->Note(), note);
    QVERIFY(!m_frame->Action(ID_PROGRAM_LINE_STEP)->isEnabled());

    // A FIFO named like the debug file beside a good program: a note, the program opens.
    const QString piped = m_dir->filePath(QStringLiteral("piped.obj"));
    QVERIFY(QFile::copy(object, piped));
    // Opening a FIFO to read blocks until someone writes, and nobody does here: a program that
    // just opened the file would hang. 0 is mkfifo's success.
    QCOMPARE(
        ::mkfifo(QFile::encodeName(m_dir->filePath(QStringLiteral("piped.cdb"))).constData(), 0600),
        0);
    m_boxes->Clear();
    m_file->Choose(piped);
    QVERIFY(m_frame->RunCommand(ID_FILE_OPEN));
    QCOMPARE(m_boxes->Texts(), QStringList{});
    QCOMPARE(m_frame->FileOpened(), 1);
    QCOMPARE(views.VariablesWnd()->Note(),
             QStringLiteral("Keine Quelltextinformation: piped.cdb ist keine lesbare Datei."));
    QVERIFY(m_frame->RunCommand(ID_FILE_DOWNLOAD));
}

namespace {
// The background of what changed since the last stop, the same in memory cells and watch lines; it
// must equal the colour the views use.
const QColor kMarked(190, 220, 255);

// From address to cell, 16 bytes a row: with a base of 0, address 25h is row 2, column 5. The
// address must not lie below the page's base, where the unsigned subtraction would wrap.
QTableWidgetItem* Cell(CMemoryWnd* wnd, std::uint32_t address) {
    const std::uint32_t offset = address - wnd->Page().Base();
    return wnd->Table()->item(static_cast<int>(offset / 16), static_cast<int>(offset % 16));
}

bool AnyMarked(CMemoryWnd* wnd) {
    for (int r = 0; r < wnd->Table()->rowCount(); ++r) {
        for (int c = 0; c < 16; ++c) {
            if (wnd->Table()->item(r, c)->background().color() == kMarked) {
                return true;
            }
        }
    }
    return false;
}

// Looks at the top-level lines in column 0, where the expression stands; the whole text must
// match, so last does not find last.stamp.
QTreeWidgetItem* WatchLine(CWatchWnd* wnd, const QString& expression) {
    const auto found = wnd->Tree()->findItems(expression, Qt::MatchExactly, 0);
    return found.isEmpty() ? nullptr : found.front();
}
} // namespace

// Two stops at the same line, one pass of the loop apart. The windows are filled at the first, so
// the second shows which values the pass changed and which it left alone.
void E2eSourceGuiTest::memoryAndWatchWindowsAtTwoStops() {
    QVERIFY(Boot());
    for (const char* name : {"sensor_log.cdb", "sensor_log.c"}) {
        QVERIFY(QFile::copy(QString::fromStdString(example::Path(name)), m_dir->filePath(name)));
    }
    const QString object = m_dir->filePath(QStringLiteral("sensor_log.obj"));
    QVERIFY(QFile::copy(QString::fromStdString(example::Path("sensor_log.hex")), object));
    m_file->Choose(object);
    QVERIFY(m_frame->RunCommand(ID_FILE_OPEN));
    QVERIFY(m_frame->RunCommand(ID_FILE_DOWNLOAD));
    const CDebugInfo& info = m_frame->SourceViews().Session().Info();
    const std::uint16_t line = example::AddressOf(info, "alarm = last.value > limit;");
    QCOMPARE(m_frame->Engine().AddBreakpoint(line), 0);
    ContinueTo(line);

    // Two memory windows: internal RAM at a variable's name, external RAM at the log.
    QVERIFY(m_frame->RunCommand(ID_WATCH_MEMORY_WINDOW));
    QVERIFY(m_frame->RunCommand(ID_WATCH_MEMORY_WINDOW));
    const std::vector<CMemoryWnd*> windows = m_frame->MemoryViews()->Windows();
    QCOMPARE(windows.size(), std::size_t{2});
    CMemoryWnd* intern = windows[0];
    CMemoryWnd* extern_ = windows[1];
    QCOMPARE(extern_->windowTitle(), QStringLiteral("Speicher 2"));
    const std::uint16_t passes = info.FindVariable("passes", 0)->address;
    const std::uint16_t limit = info.FindVariable("limit", 0)->address;
    QTest::keyClicks(intern->GoToField(), QStringLiteral("passes"));
    QTest::keyClick(intern->GoToField(), Qt::Key_Return);
    // Internal RAM is one page; the cell of the name is the chosen one.
    QCOMPARE(intern->Page().Base(), 0u);
    QCOMPARE(intern->Table()->currentItem(), Cell(intern, passes));
    QCOMPARE(Cell(intern, passes)->text(), QStringLiteral("00"));
    // The space is chosen before the name is typed: log lies in external RAM, while the first
    // window showed internal RAM without being told.
    extern_->ChooseSpace(MemoryPageSpace::kExternal);
    QTest::keyClicks(extern_->GoToField(), QStringLiteral("log"));
    QTest::keyClick(extern_->GoToField(), Qt::Key_Return);
    // Pages of external RAM begin at a multiple of 16, so the last hex digit is dropped: 8123h
    // would give 8120h.
    QCOMPARE(extern_->Page().Base(), info.FindVariable("log", 0)->address & 0xFFF0u);
    QCOMPARE(m_boxes->Texts(), QStringList{});
    // At the first stop there is no earlier content to compare with, so nothing may be marked.
    QVERIFY(!AnyMarked(intern));

    // limit edited in place reaches the board.
    Cell(intern, limit)->setText(QStringLiteral("64"));
    std::uint8_t raw = 0;
    QCOMPARE(m_frame->Link().ReadMemory(MemorySpace::InternalData, limit, raw), 1);
    // Cells are hexadecimal: 64 typed is 64h, 100 in decimal, and the watch window shows it as 100
    // 'd' further down.
    QCOMPARE(raw, std::uint8_t{0x64});
    Cell(intern, limit)->setText(QStringLiteral("x1"));
    QCOMPARE(m_boxes->Texts(), QStringList{QString::fromUtf8("Ungültiger Wert")});
    m_boxes->Clear();

    // The watch window with two expressions and one that does not evaluate.
    QVERIFY(m_frame->RunCommand(ID_WATCH_EXPRESSIONS));
    CWatchWnd* watch = m_frame->SourceViews().WatchWnd();
    QVERIFY(watch != nullptr);
    for (const char* e : {"passes", "limit", "last.stamp", "nothing_here"}) {
        QTest::keyClicks(watch->NewField(), QString::fromLatin1(e));
        QTest::keyClick(watch->NewField(), Qt::Key_Return);
    }
    // An expression that does not evaluate keeps its line and shows a text in angle brackets as
    // its value.
    QCOMPARE(watch->Tree()->topLevelItemCount(), 4);
    QCOMPARE(WatchLine(watch, "passes")->text(1), QStringLiteral("0"));
    QCOMPARE(WatchLine(watch, "limit")->text(1), QStringLiteral("100 'd'"));
    QVERIFY(WatchLine(watch, "nothing_here")->text(1).startsWith(QLatin1Char('<')));

    // The next stop: what changed is marked, what stayed is not.
    ContinueTo(line);
    QCOMPARE(Cell(intern, passes)->text(), QStringLiteral("01"));
    QCOMPARE(Cell(intern, passes)->background().color(), kMarked);
    QVERIFY(AnyMarked(extern_));
    QCOMPARE(WatchLine(watch, "passes")->text(1), QStringLiteral("1"));
    QCOMPARE(WatchLine(watch, "passes")->background(1).color(), kMarked);
    QCOMPARE(WatchLine(watch, "last.stamp")->background(1).color(), kMarked);
    // limit was edited before its watch line was made and has not changed since. An unmarked line
    // has no brush, so the style is checked: the colour of an unset brush is black and says
    // little.
    QCOMPARE(WatchLine(watch, "limit")->background(1).style(), Qt::NoBrush);
    QCOMPARE(m_boxes->Texts(), QStringList{});

    const QByteArray shots = qgetenv("ZANDREL_SHOT_DIR");
    if (!shots.isEmpty()) {
        m_frame->resize(1200, 760);
        intern->setGeometry(0, 0, 640, 420);
        extern_->hide();
        watch->setGeometry(645, 0, 400, 220);
        QTest::qWait(200);
        QVERIFY(m_frame->grab().save(QString::fromLocal8Bit(shots) + "/memory-watch.png"));
    }
}

} // namespace zandrel

using namespace zandrel;

// Two main windows, one after the other, on one board and directory: the first leaves its session
// behind when it is destroyed, the second must take it up in two stages, at the open and at the
// download.
void E2eSourceGuiTest::aProgramOpenedAgainGetsItsSessionBack() {
    QVERIFY(Boot());
    for (const char* name : {"sensor_log.cdb", "sensor_log.c", "sensor_log.map"}) {
        QVERIFY(QFile::copy(QString::fromStdString(example::Path(name)), m_dir->filePath(name)));
    }
    const QString object = m_dir->filePath(QStringLiteral("sensor_log.obj"));
    QVERIFY(QFile::copy(QString::fromStdString(example::Path("sensor_log.hex")), object));
    m_file->Choose(object);
    QVERIFY(m_frame->RunCommand(ID_FILE_OPEN));
    QVERIFY(m_frame->RunCommand(ID_FILE_DOWNLOAD));
    QVERIFY(m_frame->RunCommand(ID_WATCH_SOURCE));
    QVERIFY(m_frame->RunCommand(ID_WATCH_EXPRESSIONS));
    CSourceViews& views = m_frame->SourceViews();
    views.SourceWnd()->setGeometry(30, 40, 500, 300);
    views.WatchWnd()->setGeometry(540, 40, 300, 200);
    views.AddWatch("passes", false);
    const int line = example::LineOf("alarm = last.value > limit;");
    emit views.SourceWnd()->BreakpointToggleRequested(line);
    const std::uint16_t address =
        example::AddressOf(views.Session().Info(), "alarm = last.value > limit;");
    // An empty result means that the condition was accepted. The "2" is the hit condition, which
    // HitCondition() gives back at the end.
    QCOMPARE(m_frame->Engine().SetBreakpointCondition(address, "", "2", ""), std::string());
    const std::uint16_t sumTo = m_frame->Engine().Symbols().Find("sum_to")->m_address;
    QVERIFY(m_frame->Engine().AddBreakpoint(sumTo) >= 0);
    QCOMPARE(m_boxes->Texts(), QStringList{});
    m_frame.reset(); // the end of the run writes the session beside the settings
    QVERIFY(QFile::exists(m_dir->filePath(QStringLiteral("zandrel.sessions"))));

    // The board, the channel and the clock stay, and m_file still has the object file chosen, so
    // the open below needs no new Choose.
    m_frame = std::make_unique<CMainFrame>(*m_channel, m_clock);
    m_frame->SetProgramDir(m_dir->path().toStdString() + "/");
    m_frame->resize(1100, 760);
    m_frame->show();
    QVERIFY(m_frame->RunCommand(ID_FILE_OPEN));
    CSourceViews& again = m_frame->SourceViews();
    // The source window comes back at once; the watch window reads the board, so it waits for
    // the download, as the breakpoints do.
    QVERIFY(again.SourceWnd() != nullptr);
    QCOMPARE(again.SourceWnd()->geometry(), QRect(30, 40, 500, 300));
    QVERIFY(again.WatchWnd() == nullptr);
    QCOMPARE(again.Watches().Expressions(), std::vector<std::string>{"passes"});
    // After the open the breakpoints are remembered but not planted: the link has none, and the
    // margin shows the line as unplanted. The mark for sum_to does not appear until the download.
    QCOMPARE(m_frame->Link().GetBreakpointCount(), 0);
    QCOMPARE(again.SourceWnd()->BreakpointLines(), std::set<int>{});
    QCOMPARE(again.SourceWnd()->UnplantedBreakpointLines(), std::set<int>{line});
    QVERIFY(m_frame->RunCommand(ID_FILE_DOWNLOAD));
    QCOMPARE(m_boxes->Texts(), QStringList{});
    QVERIFY(again.WatchWnd() != nullptr);
    QCOMPARE(again.WatchWnd()->geometry(), QRect(540, 40, 300, 200));
    QCOMPARE(m_frame->Link().GetBreakpointCount(), 2);
    QVERIFY(m_frame->Engine().HasBreakpoint(address));
    QVERIFY(m_frame->Engine().HasBreakpoint(sumTo));
    QCOMPARE(m_frame->Engine().BreakpointConditionAt(address)->HitCondition(), std::string("2"));
    // The line's mark and the one of sum_to's first line.
    QCOMPARE(again.SourceWnd()->BreakpointLines().size(), std::size_t{2});
    QVERIFY(again.SourceWnd()->BreakpointLines().count(line) == 1);
    QVERIFY(again.SourceWnd()->UnplantedBreakpointLines().empty());
}

// Makes the application object the windows need and runs the test slots. The .moc file is included
// because the class with Q_OBJECT is declared in this .cpp.
QTEST_MAIN(E2eSourceGuiTest)
#include "source_gui_test.moc"
