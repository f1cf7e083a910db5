// The debugging cycle on the fake line: the program commands with their bytes, states and
// texts, the breakpoint report, the register and download windows, and the breakpoint and
// change-value dialogs.

#include "guisupport/modal_script.h"
#include "guisupport/paint_counter.h"
#include "guisupport/recording_message_boxes.h"
#include "support/fake_clock.h"
#include "support/fake_serial_channel.h"

#include "dialogs/breakpoint_dlg.h"
#include "dialogs/change_dlg.h"
#include "frame/file_open_dialog.h"
#include "frame/main_frame.h"
#include "link/target_link.h"
#include "logic/breakpoint_list_edit.h"
#include "logic/status_layout.h"
#include "ui/command_ids.h"
#include "ui/window_messages.h"
#include "views/download_wnd.h"
#include "views/status_wnd.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace zandrel {

namespace {
using Bytes = std::vector<std::uint8_t>;

// Picks the file the test names, or cancels, and remembers what it was asked.
class PickingFileDialog : public FileOpenDialog {
public:
    // The constructor registers the object as the installed file dialog and the destructor clears
    // that registration. Copying is deleted because a copy's destructor would uninstall the dialog
    // while the original is still in use.
    PickingFileDialog() { FileOpenDialog::Install(this); }
    ~PickingFileDialog() override { FileOpenDialog::Install(nullptr); }
    PickingFileDialog(const PickingFileDialog&) = delete;
    PickingFileDialog& operator=(const PickingFileDialog&) = delete;

    // The request is recorded before the pick is looked at, so a cancelled run still leaves m_runs
    // and m_last to check. On cancel the caller's path is left untouched.
    bool Run(const FileOpenRequest& request, QString& path) override {
        ++m_runs;
        m_last = request;
        if (!m_pick) {
            return false;
        }
        path = *m_pick;
        return true;
    }

    // An empty value means cancel. The pick survives a run, so a second open gets the same file
    // until a test changes or resets it.
    std::optional<QString> m_pick;
    FileOpenRequest m_last;
    int m_runs = 0;
};

// The reply to 0x9D: A, B, SP, DPH, DPL, PSW, R0..R7.
std::vector<int> RegisterReply(int a, int psw = 0, int dptr = 0x1234) {
    // DPTR is split with its high byte first, so the default 0x1234 goes out as 12h, 34h. Together
    // with the fixed R0 to R7 (10h to 17h) the reply has 14 bytes. Tests vary A from call to call
    // to see which reply reached the window.
    return {a,    0x02, 0x07, dptr >> 8, dptr & 0xFF, psw,  0x10,
            0x11, 0x12, 0x13, 0x14,      0x15,        0x16, 0x17};
}

// The order here fixes which digit of Enabled() belongs to which command. The strings in the tests
// are written for this order, so a command added or moved here changes all of them.
const std::vector<int> kCommands = {ID_FILE_OPEN,       ID_FILE_DOWNLOAD,       ID_PROGRAM_RUN,
                                    ID_PROGRAM_RESTART, ID_PROGRAM_STOP,        ID_PROGRAM_CONTINUE,
                                    ID_PROGRAM_STEP,    ID_PROGRAM_BREAKPOINTS, ID_VIEW_REFRESH};

// Pumps the event loop (as a nested dialog loop would) until done() holds.
bool PumpUntil(const std::function<bool()>& done) {
    // Gives up after 500 rounds, so a condition that never comes true fails the test instead of
    // hanging it. Each round handles pending events for about 5 ms at most and does not wait for
    // new ones.
    for (int i = 0; i < 500 && !done(); ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    // Asked once more after the loop, so a condition met in the very last round still counts.
    return done();
}

// For texts with umlauts: the literal is taken as UTF-8 bytes, whereas a plain Latin-1 conversion
// would turn the two bytes of an umlaut into two characters.
QString Str(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// Thresholds instead of exact colours let smoothed glyph edges still count in part. No pixel can
// be both red and dark, since red needs more than 200 in the channel where dark needs less than
// 100.
bool IsRed(QRgb c) {
    return qRed(c) > 200 && qGreen(c) < 80 && qBlue(c) < 80;
}
bool IsDark(QRgb c) {
    return qRed(c) < 100 && qGreen(c) < 100 && qBlue(c) < 100;
}

// Counts the pixels of a client-area rectangle that pass test.
int CountPixels(const QImage& image, const QRect& area, bool (*test)(QRgb)) {
    // QRect's bottom() and right() are the last row and column inside the rectangle, hence the <=
    // in both loops. Points outside the image are skipped, so an area may reach past the edge
    // without harm.
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (x >= 0 && y >= 0 && x < image.width() && y < image.height() &&
                test(image.pixel(x, y))) {
                ++n;
            }
        }
    }
    return n;
}

QImage Render(QWidget* widget) {
    // The image starts out magenta, which passes neither IsRed (its blue is 255) nor IsDark. A
    // spot the widget fails to paint is therefore not mistaken for a flag, a text or a line.
    QImage image(widget->size(), QImage::Format_RGB32);
    image.fill(Qt::magenta);
    widget->render(&image);
    return image;
}
} // namespace

// Drives a real main frame over a fake serial line. The usual pattern is to queue the board's
// answers, run a command, then compare the bytes sent, the status text, the enabled commands and
// the recorded boxes. Answers must be queued before the command that needs them, because the
// command waits for its reply before it returns.
class DebugTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls initTestCase once before the tests, and init and cleanup around each test
    // function and each of its data rows. A slot whose name ends in _data supplies the rows of the
    // test it is named after.
    void initTestCase();
    void init();
    void cleanup();

    void EnablingThroughTheCycle();
    void OpenAsksForTheObjectPattern();
    void OpenWithEmptyExtension();
    void OpenCancelledChangesNothing();
    void FailedOpenAfterDownloadDestroysTheWindow();
    void OpenWhileRunningUnderDebugging();
    void DownloadShowsItsWindowAndFailsWithTheLinkMessage();
    void CommandBytesAndTexts();
    void FailedStopKeepsStateAndText();
    void StopWithWindowClosedThenContinue();
    void ContinueTakesThePcFromTheWindow();
    void BreakpointReportAfterPlainStart();
    void ResetBoardAfterPlainStart();
    void LostBoardUnderARunningProgram();
    void StopRacedByABreakpointReport();
    void StrayByteIsIgnored();
    void ReportDuringTheReportsOwnBox();
    void ReportWhileDialogIsOpen();
    void ReportWhileMessageBoxIsOpen();
    void BreakpointsCommandPlantsInListOrder();
    void BreakpointsCommandCancelAndEmptyList();
    void BreakpointsCommandStopsAtFirstFailure();
    void RefreshReportsEachFailure();
    void RefreshReadsBothWindows();

    void StatusWindowLayout();
    void StatusWindowHitTest();
    void StatusWindowPaintsFlagsAndTexts();
    void StatusWindowRequests();
    void StatusWindowCancelSendsNothing();
    void StatusWindowClosedByUser();

    void DownloadWindowFill_data();
    void DownloadWindowFill();

    void BreakpointDialogSpacing_data();
    void BreakpointDialogSpacing();
    void BreakpointDialogOrderAndDelete();
    void BreakpointDialogCountAndMessages();
    void BreakpointDialogEnterAdds();

    void ChangeDialog_data();
    void ChangeDialog();

private:
    // With passes set, the helper also queues the register reply that a successful open reads.
    // Pass false for a file that will be refused, or the unused reply stays queued for a later
    // command.
    void OpenFile(const QString& path, bool passes = true);
    void Download();
    // One digit per entry of kCommands, '1' for enabled.
    QString Enabled() const;
    QString StatusText() const;
    // Taking the bytes empties the record. A bare Sent() in a test therefore drops the traffic of
    // the setup, so that the next comparison sees the bytes of the command under test alone.
    Bytes Sent() { return m_line->TakeSent(); }
    void MakeFiles();

    // Serves as the current directory of the whole run as well as the place of the test files. Its
    // destructor removes the directory with its contents.
    QTemporaryDir m_dir;
    QString m_goodHex;
    QString m_badHex;
    // The line is built on the clock and the frame on both, so they are created in this order and
    // released in the opposite one.
    std::unique_ptr<FakeClock> m_clock;
    std::unique_ptr<FakeSerialChannel> m_line;
    std::unique_ptr<CMainFrame> m_frame;
    std::unique_ptr<RecordingMessageBoxes> m_boxes;
    std::unique_ptr<ModalScript> m_dialogs;
    std::unique_ptr<PickingFileDialog> m_files;
};

void DebugTest::initTestCase() {
    // Without a usable directory the configuration and the object files would have nowhere to go.
    QVERIFY(m_dir.isValid());
    // The main window reads and writes its configuration in the current directory.
    QDir::setCurrent(m_dir.path());
    // Runs after the directory is known to be valid, since both paths are built from it.
    MakeFiles();
}

void DebugTest::MakeFiles() {
    // The mixed case of the name is deliberate test input: the status window shows it in lower
    // case, while the frame keeps the path as it was picked.
    m_goodHex = m_dir.filePath(QStringLiteral("Blink.HEX"));
    QFile good(m_goodHex);
    QVERIFY(good.open(QIODevice::WriteOnly));
    // One data record with the three bytes 02 00 30 for address 8000h, followed by the end record.
    // The size 3 in the status window and the eight bytes Download() waits for both follow from
    // this record.
    good.write(":03800000020030CB\r\n:00000001FF\r\n");
    good.close();
    m_badHex = m_dir.filePath(QStringLiteral("notes.txt"));
    QFile bad(m_badHex);
    QVERIFY(bad.open(QIODevice::WriteOnly));
    // A readable file without a single record, so the open fails on the contents and not on a
    // missing file.
    bad.write("no records here\n");
    bad.close();
}

void DebugTest::init() {
    // Has to happen before the frame is created, because the frame reads its configuration;
    // otherwise settings left by the previous test would leak into this one.
    QFile::remove(QStringLiteral("zandrel.cfg"));
    m_clock = std::make_unique<FakeClock>();
    m_line = std::make_unique<FakeSerialChannel>(*m_clock);
    m_boxes = std::make_unique<RecordingMessageBoxes>();
    m_dialogs = std::make_unique<ModalScript>();
    m_files = std::make_unique<PickingFileDialog>();
    m_frame = std::make_unique<CMainFrame>(*m_line, *m_clock);
    m_frame->resize(800, 600);
    m_frame->show();
    // Rendering, mouse clicks and focus need a window that is really on the screen.
    QVERIFY(QTest::qWaitForWindowExposed(m_frame.get()));
    // Drops whatever was recorded on the line while the frame came up, so the byte comparisons of
    // a test start from nothing.
    m_line->ClearTrace();
}

void DebugTest::cleanup() {
    // The frame goes first: it works on the line and the clock, and a box it might raise while
    // closing still finds the recorder.
    m_frame.reset();
    m_files.reset();
    m_dialogs.reset();
    m_boxes.reset();
    m_line.reset();
    m_clock.reset();
}

QString DebugTest::Enabled() const {
    // The enabled flags of the actions are brought up to date here; without this call isEnabled()
    // could still give the state before the last command.
    m_frame->UpdateCommands();
    QString flags;
    for (const int id : kCommands) {
        flags += m_frame->Action(id)->isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
    }
    return flags;
}

QString DebugTest::StatusText() const {
    // The open flag is asked before the pointer is used. The marker text keeps a missing window
    // apart from an open window whose state text is empty, as it is after a refresh.
    return m_frame->m_statusWndOpen != 0 ? m_frame->m_statusWnd->StateText()
                                         : QStringLiteral("<closed>");
}

void DebugTest::OpenFile(const QString& path, bool passes) {
    m_files->m_pick = path;
    if (passes) {
        // The open ends with a register read, one command byte answered by 14 bytes. A is 01h here
        // and 02h in Download(), which tells the two reads apart.
        m_line->Answer(1, RegisterReply(0x01));
    }
    // RunCommand returns true when the command was enabled and carried out, even if it was
    // cancelled or failed on the way. A failing QVERIFY leaves just this helper: the test is
    // marked as failed but goes on after the call.
    QVERIFY(m_frame->RunCommand(ID_FILE_OPEN));
}

void DebugTest::Download() {
    // The first argument of Answer is the number of sent bytes after which the reply arrives. The
    // record of the good file takes eight bytes on the line, then the board acknowledges with '1'.
    // A file with other records would need other numbers.
    m_line->Answer(8, {'1'});
    m_line->Answer(1, RegisterReply(0x02));
    QVERIFY(m_frame->RunCommand(ID_FILE_DOWNLOAD));
}

// Open, download, run, restart, continue, stop, step, report, refresh: the enabling after
// each, as the menu, the toolbar and the keys see it (one action each).
void DebugTest::EnablingThroughTheCycle() {
    //                     open dl run rst stop cont step bp refresh
    QCOMPARE(Enabled(), QStringLiteral("100000001"));
    // A disabled command is refused with false and sends nothing, the same rule the menu and the
    // keys follow.
    QVERIFY(!m_frame->RunCommand(ID_PROGRAM_STOP));
    QVERIFY(!m_frame->RunCommand(ID_FILE_DOWNLOAD));
    QVERIFY(m_line->Sent().empty());

    OpenFile(m_goodHex);
    QCOMPARE(Enabled(), QStringLiteral("110000001"));
    Download();
    // After a download everything is available except Stop, as no program is running yet.
    QCOMPARE(Enabled(), QStringLiteral("111101111"));

    m_line->Answer(1, {'U'});
    QVERIFY(m_frame->RunCommand(ID_PROGRAM_RUN));
    // A start without debugging leaves the monitor out of reach, so even Stop is off; just Open
    // and Refresh remain.
    QCOMPARE(Enabled(), QStringLiteral("100000001"));
    QVERIFY(!m_frame->RunCommand(ID_PROGRAM_STOP));

    // The refresh gets an answer, which ends the running state, and the commands come back as they
    // were after the download.
    m_line->Answer(1, RegisterReply(0x03));
    QVERIFY(m_frame->RunCommand(ID_VIEW_REFRESH));
    QCOMPARE(Enabled(), QStringLiteral("111101111"));

    m_line->Answer(1, {'U'});
    QVERIFY(m_frame->RunCommand(ID_PROGRAM_RESTART));
    // A restart runs under debugging: unlike after the plain run, Stop is enabled while the other
    // program commands are off.
    QCOMPARE(Enabled(), QStringLiteral("100010001"));

    // Stop is answered with the PC, high byte first: 80h, 20h is 8020h. The second answer serves
    // the register read that follows.
    m_line->Answer(1, {0x80, 0x20});
    m_line->Answer(1, RegisterReply(0x04));
    QVERIFY(m_frame->RunCommand(ID_PROGRAM_STOP));
    QCOMPARE(Enabled(), QStringLiteral("111101111"));

    // Continue has three bytes, the command and the PC, so the acknowledgement comes after the
    // third.
    m_line->Answer(3, {'U'});
    QVERIFY(m_frame->RunCommand(ID_PROGRAM_CONTINUE));
    QCOMPARE(Enabled(), QStringLiteral("100010001"));

    // A breakpoint report is BBh and an address three bytes past the breakpoint, high byte first,
    // so 8013h stands for 8010h. It arrives unasked, so the event loop has to be pumped for the
    // frame to take it in.
    m_line->Incoming({0xBB, 0x80, 0x13});
    m_line->Answer(1, RegisterReply(0x05));
    QVERIFY(PumpUntil([&] { return m_frame->Running() == 0; }));
    QCOMPARE(Enabled(), QStringLiteral("111101111"));

    // A step is answered with the new PC, here 8012h, in place of an acknowledgement.
    m_line->Answer(3, {0x80, 0x12});
    m_line->Answer(1, RegisterReply(0x06));
    QVERIFY(m_frame->RunCommand(ID_PROGRAM_STEP));
    QCOMPARE(Enabled(), QStringLiteral("111101111"));
    // An empty box list shows that no step of the cycle ended in a communication error.
    QVERIFY(m_boxes->Boxes().empty());
}

void DebugTest::OpenAsksForTheObjectPattern() {
    m_line->Answer(1, RegisterReply(0x01));
    m_files->m_pick = m_goodHex;
    QVERIFY(m_frame->RunCommand(ID_FILE_OPEN));
    QCOMPARE(m_files->m_runs, 1);
    // The owner makes the file dialog modal to the main window.
    QCOMPARE(m_files->m_last.m_owner, static_cast<QWidget*>(m_frame.get()));
    QCOMPARE(m_files->m_last.m_initialName, QStringLiteral("*.obj"));
    QCOMPARE(m_files->m_last.m_filter,
             QStringLiteral("Objektdatei (*.obj)|*.obj|Alle (*.*)|*.*||"));
    // Each pair of description and pattern, separated by bars, becomes one Qt name filter. The
    // description is kept and the filter matches with (*), so the pattern survives just as part of
    // the visible text.
    QCOMPARE(
        FileOpenDialog::NameFilters(m_files->m_last.m_filter),
        QStringList({QStringLiteral("Objektdatei (*.obj) (*)"), QStringLiteral("Alle (*.*) (*)")}));

    QCOMPARE(m_frame->m_statusWndOpen, std::int16_t{1});
    CStatusWnd* window = m_frame->m_statusWnd;
    // The window shows the name without its directory and in lower case, whereas m_objectPath
    // below keeps the full path as picked.
    QCOMPARE(window->FileNameText(), QStringLiteral("blink.hex"));
    QCOMPARE(window->SizeText(), QStringLiteral("3"));
    QCOMPARE(window->StateText(), Str("Objektdatei geöffnet"));
    QCOMPARE(window->PcText(), QStringLiteral("8000"));
    QCOMPARE(window->pos(), QPoint(0, 0));
    QCOMPARE(m_frame->m_objectPath, QFile::encodeName(m_goodHex).toStdString());
    // Only the register set is read: no SFR window is open.
    QCOMPARE(Sent(), (Bytes{0x9D}));
    TargetRegisters shown;
    window->GetRegisters(shown);
    // A and DPTR are those of the queued reply, which proves that the registers shown came from
    // the board.
    QCOMPARE(shown.m_a, std::uint8_t{0x01});
    QCOMPARE(shown.m_dptr, std::uint16_t{0x1234});
    // Opening a file does not count as downloading it: the two states are separate, and the
    // program commands depend on the second.
    QCOMPARE(m_frame->m_fileOpened, std::int16_t{1});
    QCOMPARE(m_frame->m_downloaded, std::int16_t{0});

    // A second open reuses the window.
    m_line->Answer(1, RegisterReply(0x01));
    QVERIFY(m_frame->RunCommand(ID_FILE_OPEN));
    // The same pointer and a single sub-window show that the existing window was filled again and
    // not replaced.
    QCOMPARE(m_frame->m_statusWnd, window);
    QCOMPARE(m_frame->MdiArea()->subWindowList().size(), 1);
}

void DebugTest::OpenWithEmptyExtension() {
    m_frame->m_extension.clear();
    // No pick is set, so the dialog is cancelled and no answer from the board is needed; the
    // recorded request is all this test looks at.
    QVERIFY(m_frame->RunCommand(ID_FILE_OPEN));
    // An empty extension leaves the bare dot, both in the initial name and in the pattern.
    QCOMPARE(m_files->m_last.m_initialName, QStringLiteral("*."));
    QCOMPARE(m_files->m_last.m_filter, QStringLiteral("Objektdatei (*.)|*.|Alle (*.*)|*.*||"));
}

void DebugTest::OpenCancelledChangesNothing() {
    OpenFile(m_goodHex);
    m_files->m_pick.reset();
    // A value that neither the open nor the board's replies would produce, so a PC reset on the
    // cancel path would be noticed.
    m_frame->m_pc = 0x8123;
    // True although the user cancelled: the command was available and ran.
    QVERIFY(m_frame->RunCommand(ID_FILE_OPEN));
    QCOMPARE(m_frame->m_pc, std::uint16_t{0x8123});
    QCOMPARE(m_frame->m_statusWndOpen, std::int16_t{1});
    QCOMPARE(m_frame->m_fileOpened, std::int16_t{1});
    QVERIFY(m_boxes->Boxes().empty());
}

void DebugTest::FailedOpenAfterDownloadDestroysTheWindow() {
    OpenFile(m_goodHex);
    Download();
    // A planted breakpoint is forgotten by the open, without a word to the board.
    m_line->Answer(3, {0x12, 0x34, 0x56});
    QVERIFY(m_frame->Link().SetBreakpoint(0x8100) >= 0);
    Sent();

    // No register reply is queued, because a refused file must not lead to any traffic.
    OpenFile(m_badHex, false);
    QCOMPARE(m_boxes->Boxes().size(), std::size_t{1});
    const RecordedBox& box = m_boxes->Boxes().front();
    QCOMPARE(box.m_text, Str("Datei kann nicht geöffnet werden"));
    QCOMPARE(box.m_caption, QStringLiteral("Fehler"));
    QCOMPARE(box.m_icon, BoxIcon::None);
    QCOMPARE(m_frame->m_statusWndOpen, std::int16_t{0});
    QVERIFY(m_frame->MdiArea()->subWindowList().isEmpty());
    // The path of the previously opened file is cleared as well, so a failed open does not leave
    // the old file selected.
    QVERIFY(m_frame->m_objectPath.empty());
    // The table is empty although no lift command went out, as the empty byte record below shows.
    QCOMPARE(m_frame->Link().GetBreakpointCount(), 0);
    QVERIFY(Sent().empty());
    //                     open dl run rst stop cont step bp refresh
    QCOMPARE(Enabled(), QStringLiteral("101101111"));

    // Without the window the commands still work; their texts go nowhere.
    m_line->Answer(1, {'U'});
    QVERIFY(m_frame->RunCommand(ID_PROGRAM_RESTART));
    QCOMPARE(m_frame->Running(), std::int16_t{1});
}

void DebugTest::OpenWhileRunningUnderDebugging() {
    OpenFile(m_goodHex);
    Download();
    m_line->Answer(1, {'U'});
    QVERIFY(m_frame->RunCommand(ID_PROGRAM_RESTART));
    // Opening is allowed while the program runs, and it leaves the running state alone: Stop stays
    // on and Download stays off although a file is open.
    OpenFile(m_goodHex);
    QCOMPARE(StatusText(), Str("Objektdatei geöffnet"));
    //                     open dl run rst stop cont step bp refresh
    QCOMPARE(Enabled(), QStringLiteral("100010001"));
}

void DebugTest::DownloadShowsItsWindowAndFailsWithTheLinkMessage() {
    OpenFile(m_goodHex);
    Sent();
    // The window is watched from the line: at the record's last byte it exists with its place.
    std::vector<QRect> places;
    std::vector<std::int32_t> totals;
    // The download window exists just while the command runs, so it cannot be examined afterwards.
    // The hook is called for the bytes going out and looks for the window among the MDI children
    // at those moments.
    m_line->SetSendHook([&](std::uint8_t) {
        for (QMdiSubWindow* child : m_frame->MdiArea()->subWindowList()) {
            if (auto* window = dynamic_cast<CDownloadWnd*>(child)) {
                places.push_back(window->geometry());
                totals.push_back(window->m_total);
            }
        }
    });
    m_line->Answer(8, {'1'});
    m_line->Answer(1, RegisterReply(0x02));
    QVERIFY(m_frame->RunCommand(ID_FILE_DOWNLOAD));
    // The hook refers to local variables of this test and must not outlive them.
    m_line->SetSendHook({});
    QVERIFY(!places.empty());
    QCOMPARE(places.front(), QRect(10, 10, 200, 140));
    // The total counts the data bytes of the file, three, and not the eight bytes that go over the
    // line.
    QCOMPARE(totals.front(), std::int32_t{3});
    // After the command byte 87h come the length, the address with its high byte first, the data
    // and the record's last byte. The record type from the file is not sent. The closing 9Dh is
    // the register read that refreshes the status window.
    QCOMPARE(Sent(), (Bytes{0x87, 0x03, 0x80, 0x00, 0x02, 0x00, 0x30, 0xCB, 0x9D}));
    QCOMPARE(m_frame->MdiArea()->subWindowList().size(), 1); // only the register window
    QCOMPARE(StatusText(), Str("Datei downgeladen"));
    QCOMPARE(m_frame->m_statusWnd->PcText(), QStringLiteral("8000"));
    QCOMPARE(m_frame->m_downloaded, std::int16_t{1});

    // A record the board does not acknowledge: the link's message, nothing else changes.
    m_frame->m_downloaded = 0;
    // The flag and the PC are set to values a successful download would change, so that the checks
    // below can tell a failed one from it.
    m_frame->m_pc = 0x8055;
    // No answer is queued, so the record stays without its '1'.
    QVERIFY(m_frame->RunCommand(ID_FILE_DOWNLOAD));
    QCOMPARE(m_boxes->Texts(), QStringList({Str("Prüfsummenfehler")}));
    QCOMPARE(m_boxes->Boxes().front().m_icon, BoxIcon::Stop);
    QCOMPARE(m_frame->m_downloaded, std::int16_t{0});
    QCOMPARE(m_frame->m_pc, std::uint16_t{0x8055});
    // The text of the earlier success stays, and the single sub-window below shows that the
    // download window was closed on the failure path too.
    QCOMPARE(StatusText(), Str("Datei downgeladen"));
    QCOMPARE(m_frame->MdiArea()->subWindowList().size(), 1);
}

// Each command's bytes on the line, its state and its status text.
void DebugTest::CommandBytesAndTexts() {
    OpenFile(m_goodHex);
    Download();
    Sent();

    m_line->Answer(1, {'U'});
    QVERIFY(m_frame->RunCommand(ID_PROGRAM_RUN));
    QCOMPARE(Sent(), (Bytes{0x89}));
    QCOMPARE(StatusText(), Str("Programm gestartet"));
    // FreeRunning tells a start without debugging from one with it; after the restart further down
    // it is 0 while the program runs.
    QCOMPARE(m_frame->FreeRunning(), std::int16_t{1});

    m_line->Answer(1, RegisterReply(0x33));
    QVERIFY(m_frame->RunCommand(ID_VIEW_REFRESH));
    QCOMPARE(Sent(), (Bytes{0x9D}));
    // A refresh clears the state text and ends both running states once the registers have been
    // read.
    QCOMPARE(StatusText(), QString());
    QCOMPARE(m_frame->Running(), std::int16_t{0});
    QCOMPARE(m_frame->FreeRunning(), std::int16_t{0});

    m_line->Answer(1, {'U'});
    QVERIFY(m_frame->RunCommand(ID_PROGRAM_RESTART));
    QCOMPARE(Sent(), (Bytes{0x8B}));
    QCOMPARE(StatusText(), Str("Programm läuft"));
    QCOMPARE(m_frame->FreeRunning(), std::int16_t{0});

    m_line->Answer(1, {0x81, 0x23});
    m_line->Answer(1, RegisterReply(0x44));
    QVERIFY(m_frame->RunCommand(ID_PROGRAM_STOP));
    // Stop first fetches the PC, then reads the registers for the window.
    QCOMPARE(Sent(), (Bytes{0x8D, 0x9D}));
    QCOMPARE(StatusText(), Str("Programm angehalten"));
    QCOMPARE(m_frame->m_pc, std::uint16_t{0x8123});
    QCOMPARE(m_frame->m_statusWnd->PcText(), QStringLiteral("8123"));

    m_line->Answer(3, {0x81, 0x25});
    m_line->Answer(1, RegisterReply(0x55));
    QVERIFY(m_frame->RunCommand(ID_PROGRAM_STEP));
    // The command sends the PC low byte first, 23h, 81h for 8123h, although the board reports
    // addresses high byte first. The value sent is the one the preceding stop returned.
    QCOMPARE(Sent(), (Bytes{0x91, 0x23, 0x81, 0x9D}));
    QCOMPARE(StatusText(), Str("Single-Step"));
    QCOMPARE(m_frame->m_statusWnd->PcText(), QStringLiteral("8125"));
    TargetRegisters shown;
    m_frame->m_statusWnd->GetRegisters(shown);
    QCOMPARE(shown.m_a, std::uint8_t{0x55});

    m_line->Answer(3, {'U'});
    QVERIFY(m_frame->RunCommand(ID_PROGRAM_CONTINUE));
    // Continue goes on at 8125h, the address the step answered, again with its low byte first.
    QCOMPARE(Sent(), (Bytes{0x8F, 0x25, 0x81}));
    QCOMPARE(StatusText(), Str("Programm läuft"));
    QCOMPARE(m_frame->Running(), std::int16_t{1});
    QVERIFY(m_boxes->Boxes().empty());
}

void DebugTest::FailedStopKeepsStateAndText() {
    OpenFile(m_goodHex);
    Download();
    m_line->Answer(1, {'U'});
    QVERIFY(m_frame->RunCommand(ID_PROGRAM_RESTART));
    Sent();
    // Nothing is queued, so the board stays silent and the command fails after its first byte.
    QVERIFY(m_frame->RunCommand(ID_PROGRAM_STOP));
    // There is no 9Dh: without a PC from the board the registers are not read either.
    QCOMPARE(Sent(), (Bytes{0x8D}));
    QCOMPARE(m_boxes->Texts(), QStringList({QStringLiteral("Controller antwortet nicht!")}));
    QCOMPARE(m_boxes->Boxes().front().m_caption, QStringLiteral("Fehler"));
    QCOMPARE(m_boxes->Boxes().front().m_icon, BoxIcon::Stop);
    QCOMPARE(StatusText(), Str("Programm läuft"));
    QCOMPARE(m_frame->m_pc, std::uint16_t{0x8000});
    //                     open dl run rst stop cont step bp refresh
    QCOMPARE(Enabled(), QStringLiteral("100010001"));
}

void DebugTest::StopWithWindowClosedThenContinue() {
    OpenFile(m_goodHex);
    Download();
    // Deleting the window from outside must reset the frame's open flag, as the next line checks;
    // otherwise the frame would go on using a dead pointer.
    delete m_frame->m_statusWnd;
    QCOMPARE(m_frame->m_statusWndOpen, std::int16_t{0});
    m_line->Answer(1, {'U'});
    QVERIFY(m_frame->RunCommand(ID_PROGRAM_RESTART));
    Sent();
    m_line->Answer(1, {0x84, 0x56});
    QVERIFY(m_frame->RunCommand(ID_PROGRAM_STOP));
    // No window: nothing is read back.
    QCOMPARE(Sent(), (Bytes{0x8D}));
    QCOMPARE(m_frame->m_pc, std::uint16_t{0x8456});
    m_line->Answer(3, {'U'});
    QVERIFY(m_frame->RunCommand(ID_PROGRAM_CONTINUE));
    // With no window to take it from, the PC comes from the frame's own value, 8456h as returned
    // by the stop.
    QCOMPARE(Sent(), (Bytes{0x8F, 0x56, 0x84}));
    QVERIFY(m_boxes->Boxes().empty());
}

void DebugTest::ContinueTakesThePcFromTheWindow() {
    OpenFile(m_goodHex);
    Download();
    Sent();
    // The window's PC differs from the frame's, so the bytes sent show which of the two is used:
    // the window's.
    m_frame->m_statusWnd->SetPC(0x9ABC);
    // A failed continue keeps the PC taken from the window.
    QVERIFY(m_frame->RunCommand(ID_PROGRAM_CONTINUE));
    // 9ABCh goes out as BCh, 9Ah.
    QCOMPARE(Sent(), (Bytes{0x8F, 0xBC, 0x9A}));
    QCOMPARE(m_frame->m_pc, std::uint16_t{0x9ABC});
    QCOMPARE(StatusText(), Str("Datei downgeladen"));
    QCOMPARE(m_boxes->Texts(), QStringList({QStringLiteral("Controller antwortet nicht!")}));
    // The continue went out, only its answer is missing: the program may run, so Stop stays
    // available and finds out.
    QCOMPARE(m_frame->Running(), std::int16_t{1});
    m_line->Answer(1, {0x9A, 0xBC});
    QVERIFY(m_frame->RunCommand(ID_PROGRAM_STOP));
    QCOMPARE(m_frame->Running(), std::int16_t{0});
    QCOMPARE(m_frame->m_pc, std::uint16_t{0x9ABC});
}

void DebugTest::BreakpointReportAfterPlainStart() {
    OpenFile(m_goodHex);
    Download();
    m_line->Answer(1, {'U'});
    QVERIFY(m_frame->RunCommand(ID_PROGRAM_RUN));
    Sent();
    m_line->Incoming({0xBB, 0x80, 0x13});
    m_line->Answer(1, RegisterReply(0x77));
    QVERIFY(PumpUntil([&] { return m_frame->Running() == 0; }));
    QCOMPARE(m_frame->FreeRunning(), std::int16_t{0});
    // 8013h in the report less three gives 8010h, the address at which the breakpoint stands.
    QCOMPARE(m_frame->m_pc, std::uint16_t{0x8010});
    QCOMPARE(StatusText(), Str("Programm an Breakpoint angehalten"));
    QCOMPARE(m_frame->m_statusWnd->PcText(), QStringLiteral("8010"));
    QCOMPARE(Sent(), (Bytes{0x9D}));
    TargetRegisters shown;
    m_frame->m_statusWnd->GetRegisters(shown);
    QCOMPARE(shown.m_a, std::uint8_t{0x77});
    // The notification stays on, but the program is stopped now: a second report is dropped.
    m_line->Incoming({0xBB, 0x81, 0x03});
    QVERIFY(PumpUntil([&] { return m_line->Readable() == 0; }));
    QCOMPARE(m_frame->m_pc, std::uint16_t{0x8010});
    QCOMPARE(Sent(), Bytes{});
}

// After a start without debugging only the board's reset button brings the monitor back: the
// first command that finds it answering gives the state of a freshly connected board.
void DebugTest::ResetBoardAfterPlainStart() {
    OpenFile(m_goodHex);
    Download();
    m_line->Answer(1, {'U'});
    QVERIFY(m_frame->RunCommand(ID_PROGRAM_RUN));
    //                     open dl run rst stop cont step bp refresh
    QCOMPARE(Enabled(), QStringLiteral("100000001"));
    Sent();
    // The connection test sends 81h and expects 'K'.
    m_line->Answer(1, {'K'});
    QVERIFY(m_frame->RunCommand(ID_TEST_CONNECTION));
    QCOMPARE(Sent(), (Bytes{0x81}));
    QCOMPARE(m_boxes->Texts(), QStringList({Str("Kommunikation mit Mikrocontroller in Ordnung")}));
    QCOMPARE(StatusText(), Str("Zielsystem neu gestartet"));
    QCOMPARE(m_frame->Running(), std::int16_t{0});
    QCOMPARE(m_frame->FreeRunning(), std::int16_t{0});
    // A board that was reset counts as having no program, so the user must download again. The
    // file itself is still open, which is why Download is enabled in the next line.
    QCOMPARE(m_frame->m_downloaded, std::int16_t{0});
    QCOMPARE(Enabled(), QStringLiteral("110000001"));
    // A second answer is only an answer.
    m_line->Answer(1, {'K'});
    QVERIFY(m_frame->RunCommand(ID_TEST_CONNECTION));
    QCOMPARE(StatusText(), Str("Zielsystem neu gestartet"));
    // A download from here leads back to the full set of commands, which shows that no rest of the
    // earlier run blocks it.
    Download();
    QCOMPARE(StatusText(), Str("Datei downgeladen"));
    QCOMPARE(Enabled(), QStringLiteral("111101111"));
}

// The board goes away under a running program: the state is that after a failed command, and
// the next step meets the line with the link's message, not a refusal for a running program.
void DebugTest::LostBoardUnderARunningProgram() {
    OpenFile(m_goodHex);
    Download();
    m_line->Answer(3, {'U'});
    QVERIFY(m_frame->RunCommand(ID_PROGRAM_CONTINUE));
    QCOMPARE(m_frame->Running(), std::int16_t{1});
    // The fake line's marker for a line error, put in the stream in place of a received byte.
    m_line->Incoming({FakeSerialChannel::kError});
    QVERIFY(PumpUntil([&] { return m_frame->Running() == 0; }));
    QCOMPARE(m_boxes->Texts(), QStringList({Str("Controller antwortet nicht!")}));
    QCOMPARE(Enabled(), QStringLiteral("111101111"));
    // Both step commands are enabled and reach the line; each gets no reply and adds its own box,
    // hence the look at the last one.
    for (const int id : {ID_PROGRAM_STEP, ID_PROGRAM_STEP_OVER}) {
        QVERIFY(m_frame->RunCommand(id));
        QCOMPARE(m_boxes->Texts().back(), Str("Controller antwortet nicht!"));
        QCOMPARE(m_boxes->Boxes().back().m_icon, BoxIcon::Stop);
    }
    QCOMPARE(m_frame->Running(), std::int16_t{0});
}

void DebugTest::StopRacedByABreakpointReport() {
    OpenFile(m_goodHex);
    Download();
    m_line->Answer(1, {'U'});
    QVERIFY(m_frame->RunCommand(ID_PROGRAM_RESTART));
    Sent();
    // The program reached the breakpoint at 8010h just before the 8Dh: its report comes
    // first, then the PC the stopped monitor answers.
    m_line->Answer(1, {0xBB, 0x80, 0x13, 0x80, 0x10}, 0, 2);
    m_line->Answer(1, RegisterReply(0x66));
    QVERIFY(m_frame->RunCommand(ID_PROGRAM_STOP));
    QCOMPARE(m_frame->m_pc, std::uint16_t{0x8010});
    QCOMPARE(m_frame->m_statusWnd->PcText(), QStringLiteral("8010"));
    // The text names the breakpoint and not the stop command, because the report came first.
    QCOMPARE(StatusText(), Str("Programm an Breakpoint angehalten"));
    // One register read serves both events.
    QCOMPARE(Sent(), (Bytes{0x8D, 0x9D}));
    QVERIFY(m_boxes->Boxes().empty());
}

void DebugTest::StrayByteIsIgnored() {
    OpenFile(m_goodHex);
    Download();
    m_line->Answer(1, {'U'});
    QVERIFY(m_frame->RunCommand(ID_PROGRAM_RESTART));
    Sent();
    // 55h is 'U', the byte that acknowledges commands elsewhere. Arriving unasked, it is taken off
    // the line and changes neither state nor text.
    m_line->Incoming({0x55});
    QVERIFY(PumpUntil([&] { return m_line->Readable() == 0; }));
    // One more round after the line is empty gives a late reaction the chance to show before the
    // state is checked.
    QCoreApplication::processEvents();
    QCOMPARE(m_frame->Running(), std::int16_t{1});
    QCOMPARE(StatusText(), Str("Programm läuft"));
    QVERIFY(Sent().empty());
}

// The handler is not entered again from the nested loop of a box it shows itself; the second
// report waits until the first is done.
void DebugTest::ReportDuringTheReportsOwnBox() {
    OpenFile(m_goodHex);
    Download();
    m_line->Answer(1, {'U'});
    QVERIFY(m_frame->RunCommand(ID_PROGRAM_RESTART));
    Sent();
    std::vector<std::uint16_t> pcsSeen;
    // The callback runs while the box counts as open. It notes the PC on entry and, for the first
    // box, again after the second report has been sent and the loop pumped.
    m_boxes->OnShow([&](const RecordedBox&) {
        pcsSeen.push_back(m_frame->m_pc);
        if (pcsSeen.size() == 1) {
            // The program stopped with the first report: a second one changes nothing.
            m_line->Incoming({0xBB, 0x81, 0x03});
            PumpUntil([&] { return m_line->Readable() == 0; });
            pcsSeen.push_back(m_frame->m_pc);
        }
    });
    // The first report's register read gets no answer.
    m_line->Incoming({0xBB, 0x80, 0x13});
    QVERIFY(PumpUntil([&] { return pcsSeen.size() == 2; }));
    // Removes the callback before pcsSeen goes out of scope and before later boxes could add to
    // it.
    m_boxes->OnShow({});
    // The second report's bytes go one per notification once the first handler is done.
    QVERIFY(PumpUntil([&] { return m_line->Readable() == 0; }));
    // Both entries are 8010h; a handler entered again from the box would have left 8100h in the
    // second.
    QCOMPARE(pcsSeen, (std::vector<std::uint16_t>{0x8010, 0x8010}));
    QCOMPARE(m_frame->m_pc, std::uint16_t{0x8010});
    // A single register read shows that the second report was not handled as a stop.
    QCOMPARE(Sent(), (Bytes{0x9D}));
    QCOMPARE(StatusText(), Str("Programm an Breakpoint angehalten"));
}

void DebugTest::ReportWhileDialogIsOpen() {
    OpenFile(m_goodHex);
    Download();
    m_line->Answer(3, {'U'});
    QVERIFY(m_frame->RunCommand(ID_PROGRAM_CONTINUE));
    // Refresh stops the state machine but leaves the board's program running and heard.
    m_line->Answer(1, RegisterReply(0x01));
    // The Breakpoints command is disabled while the program counts as running, so the refresh is
    // needed before the dialog can be opened.
    QVERIFY(m_frame->RunCommand(ID_VIEW_REFRESH));
    Sent();
    bool heard = false;
    // The script step runs inside the dialog's DoModal. The report is sent from there, so the
    // frame has to take it in from the dialog's nested loop.
    m_dialogs->Then([&](CDialogTemplate& dialog) {
        // A failing QVERIFY in a lambda returns from the lambda alone; the dialog would then stay
        // without its click on Cancel.
        QVERIFY(dynamic_cast<CBreakpointDlg*>(&dialog) != nullptr);
        m_line->Incoming({0xBB, 0x90, 0x03});
        m_line->Answer(1, RegisterReply(0x66));
        heard = PumpUntil([&] { return m_frame->m_pc == 0x9000; });
        dialog.ClickButton(IDCANCEL);
    });
    QVERIFY(m_frame->RunCommand(ID_PROGRAM_BREAKPOINTS));
    // Checked outside the lambda so that a report that was not heard ends the test function
    // itself.
    QVERIFY(heard);
    QCOMPARE(m_frame->m_pc, std::uint16_t{0x9000});
    QCOMPARE(StatusText(), Str("Programm an Breakpoint angehalten"));
    QCOMPARE(Sent(), (Bytes{0x9D}));
}

void DebugTest::ReportWhileMessageBoxIsOpen() {
    OpenFile(m_goodHex);
    Download();
    Sent();
    // Continue switches the notification on; its reply does not come, and while its message
    // box is open the board reports a breakpoint.
    bool heard = false;
    m_boxes->OnShow([&](const RecordedBox& box) {
        // The guard lets the report go out once, for the box of the failed continue, and ignores
        // any later box.
        if (box.m_text != QStringLiteral("Controller antwortet nicht!") || heard) {
            return;
        }
        m_line->Incoming({0xBB, 0x80, 0x23});
        m_line->Answer(1, RegisterReply(0x42));
        heard = PumpUntil([&] { return m_frame->m_pc == 0x8020; });
    });
    QVERIFY(m_frame->RunCommand(ID_PROGRAM_CONTINUE));
    m_boxes->OnShow({});
    QVERIFY(heard);
    QCOMPARE(m_boxes->Boxes().size(), std::size_t{1});
    // The continue with 8000h, low byte first, then the register read made for the report while
    // the box was still open.
    QCOMPARE(Sent(), (Bytes{0x8F, 0x00, 0x80, 0x9D}));
    QCOMPARE(StatusText(), Str("Programm an Breakpoint angehalten"));
    QCOMPARE(m_frame->m_statusWnd->PcText(), QStringLiteral("8020"));
    // A failed continue by itself leaves Running at 1. Here the report arrives first, and the
    // command must not overwrite its stop when the box closes.
    QCOMPARE(m_frame->Running(), std::int16_t{0});
}

void DebugTest::BreakpointsCommandPlantsInListOrder() {
    OpenFile(m_goodHex);
    Download();
    Sent();
    m_dialogs->Then([](CDialogTemplate& dialog) {
        dialog.SetItemText(CBreakpointDlg::kAddressEdit, QStringLiteral("8100"));
        dialog.ClickButton(CBreakpointDlg::kAddButton);
        dialog.SetItemText(CBreakpointDlg::kAddressEdit, QStringLiteral("8200"));
        dialog.ClickButton(CBreakpointDlg::kAddButton);
        dialog.ClickButton(IDOK);
    });
    // The answers are used in the order of the plant commands, so A1h to A3h belong to 8200h and
    // B1h to B3h to 8100h.
    m_line->Answer(3, {0xA1, 0xA2, 0xA3});
    m_line->Answer(3, {0xB1, 0xB2, 0xB3});
    QVERIFY(m_frame->RunCommand(ID_PROGRAM_BREAKPOINTS));
    // The newest address is slot 0 and is planted first.
    QCOMPARE(Sent(), (Bytes{0x93, 0x82, 0x00, 0x93, 0x81, 0x00}));
    QCOMPARE(m_frame->Link().GetBreakpointCount(), 2);

    // The next run starts from the table; OK lifts all in table order, then plants the list.
    QStringList shown;
    m_dialogs->Then([&](CDialogTemplate& dialog) {
        auto* list = static_cast<CBreakpointDlg&>(dialog).AddressList();
        for (int i = 0; i < list->count(); ++i) {
            shown << list->item(i)->text();
        }
        list->item(1)->setSelected(true);
        dialog.ClickButton(CBreakpointDlg::kDeleteButton);
        dialog.ClickButton(IDOK);
    });
    // Lifting takes six bytes: 95h, the address and the three bytes received when the breakpoint
    // was planted.
    m_line->Answer(6, {'U'});
    m_line->Answer(6, {'U'});
    m_line->Answer(3, {0xC1, 0xC2, 0xC3});
    QVERIFY(m_frame->RunCommand(ID_PROGRAM_BREAKPOINTS));
    QCOMPARE(shown, QStringList({QStringLiteral("8200"), QStringLiteral("8100")}));
    // 8200h is lifted and planted again although it stays in the list. The lifts carry the bytes
    // kept from the first run, and the new plant fetches fresh ones, C1h to C3h.
    QCOMPARE(Sent(), (Bytes{0x95, 0x82, 0x00, 0xA1, 0xA2, 0xA3, 0x95, 0x81, 0x00, 0xB1, 0xB2, 0xB3,
                            0x93, 0x82, 0x00}));
    QCOMPARE(m_frame->Link().GetBreakpointCount(), 1);
    QCOMPARE(m_frame->Link().GetBreakpointAddress(0), std::uint16_t{0x8200});
    QVERIFY(m_boxes->Boxes().empty());
}

void DebugTest::BreakpointsCommandCancelAndEmptyList() {
    OpenFile(m_goodHex);
    Download();
    m_line->Answer(3, {0xA1, 0xA2, 0xA3});
    QVERIFY(m_frame->Link().SetBreakpoint(0x8300) >= 0);
    Sent();
    // "Alle löschen" and Cancel: no traffic.
    m_dialogs->Then([](CDialogTemplate& dialog) {
        dialog.ClickButton(CBreakpointDlg::kDeleteAllButton);
        dialog.ClickButton(IDCANCEL);
    });
    QVERIFY(m_frame->RunCommand(ID_PROGRAM_BREAKPOINTS));
    QVERIFY(Sent().empty());
    QCOMPARE(m_frame->Link().GetBreakpointCount(), 1);
    // "Alle löschen" and OK: lifted, none planted.
    m_dialogs->Then([](CDialogTemplate& dialog) {
        dialog.ClickButton(CBreakpointDlg::kDeleteAllButton);
        dialog.ClickButton(IDOK);
    });
    // One lift is expected, and an empty list adds no plant commands after it.
    m_line->Answer(6, {'U'});
    QVERIFY(m_frame->RunCommand(ID_PROGRAM_BREAKPOINTS));
    QCOMPARE(Sent(), (Bytes{0x95, 0x83, 0x00, 0xA1, 0xA2, 0xA3}));
    QCOMPARE(m_frame->Link().GetBreakpointCount(), 0);
}

void DebugTest::BreakpointsCommandStopsAtFirstFailure() {
    OpenFile(m_goodHex);
    Download();
    Sent();
    m_dialogs->Then([](CDialogTemplate& dialog) {
        dialog.SetItemText(CBreakpointDlg::kAddressEdit, QStringLiteral("8100"));
        dialog.ClickButton(CBreakpointDlg::kAddButton);
        dialog.SetItemText(CBreakpointDlg::kAddressEdit, QStringLiteral("8200"));
        dialog.ClickButton(CBreakpointDlg::kAddButton);
        dialog.ClickButton(IDOK);
    });
    QVERIFY(m_frame->RunCommand(ID_PROGRAM_BREAKPOINTS));
    // The unanswered command for 8200h ends the work; 8100h is not tried, so the user sees one
    // message and not one for each address.
    QCOMPARE(Sent(), (Bytes{0x93, 0x82, 0x00}));
    QCOMPARE(m_boxes->Texts(), QStringList({QStringLiteral("Controller antwortet nicht!")}));
    // A breakpoint without its three bytes is not entered in the table, since there would be
    // nothing to send back when lifting it.
    QCOMPARE(m_frame->Link().GetBreakpointCount(), 0);
}

void DebugTest::RefreshReportsEachFailure() {
    OpenFile(m_goodHex);
    m_boxes->Clear();
    Sent();
    QVERIFY(m_frame->RunCommand(ID_VIEW_REFRESH));
    QCOMPARE(Sent(), (Bytes{0x9D}));
    QCOMPARE(m_boxes->Texts(), QStringList({QStringLiteral("Controller antwortet nicht!")}));
    // With no window open nothing is read.
    delete m_frame->m_statusWnd;
    m_boxes->Clear();
    QVERIFY(m_frame->RunCommand(ID_VIEW_REFRESH));
    QVERIFY(Sent().empty());
    QVERIFY(m_boxes->Boxes().empty());
}

void DebugTest::RefreshReadsBothWindows() {
    QFile definitions(m_dir.filePath(QStringLiteral("k8031.sfr")));
    QVERIFY(definitions.open(QIODevice::WriteOnly));
    // The addresses are hexadecimal with an H at the end, and the leading 0 of 0D0H is assembler
    // style. PSW is the third line, so it has index 2 in the table checked below.
    definitions.write("P0 80H\r\nSP 81H\r\nPSW 0D0H\r\n");
    definitions.close();
    // The program directory is where the SFR definitions are looked for, and it is passed with its
    // closing slash.
    m_frame->SetProgramDir(m_dir.path().toStdString() + "/");
    OpenFile(m_goodHex);
    // The block covers the 128 addresses 80h to FFh, so PSW at D0h has index D0h - 80h = 50h. The
    // closing 'U' follows the data.
    std::vector<int> block(128, 0x00);
    block[0x50] = 0x81; // PSW
    block.push_back('U');
    m_line->Answer(1, {'K'});
    m_line->Answer(1, block);
    QVERIFY(m_frame->RunCommand(ID_WATCH_SFR));
    QCOMPARE(m_frame->m_sfrWndOpen, std::int16_t{1});
    Sent();

    // A board that does not answer: one message for each window.
    QVERIFY(m_frame->RunCommand(ID_VIEW_REFRESH));
    // The SFR read begins with the connection test 81h. As no 'K' comes back, the block command
    // 97h is not sent.
    QCOMPARE(Sent(), (Bytes{0x9D, 0x81}));
    QCOMPARE(m_boxes->Texts(), QStringList({QStringLiteral("Controller antwortet nicht!"),
                                            QStringLiteral("Controller antwortet nicht!")}));

    block[0x50] = 0x18;
    m_line->Answer(1, RegisterReply(0x09));
    m_line->Answer(1, {'K'});
    m_line->Answer(1, block);
    QVERIFY(m_frame->RunCommand(ID_VIEW_REFRESH));
    // With a board that answers, the full sequence is the registers, the connection test and the
    // block.
    QCOMPARE(Sent(), (Bytes{0x9D, 0x81, 0x97}));
    QCOMPARE(m_frame->m_sfrTable[2].m_value, std::uint8_t{0x18});
    // Still the two boxes of the failed refresh, so the successful one added none.
    QCOMPARE(m_boxes->Boxes().size(), std::size_t{2});
}

void DebugTest::StatusWindowLayout() {
    OpenFile(m_goodHex);
    CStatusWnd* window = m_frame->m_statusWnd;
    const int h = window->LineHeight();
    QVERIFY(h > 0);
    // The height depends on the font's line height; for h = 16 it is 16 x 16 + 3 = 259, the value
    // checked for StatusWndOuterHeight below.
    QCOMPARE(window->geometry(), QRect(0, 0, 248, 16 * h + 3));
    QCOMPARE(window->windowTitle(), QStringLiteral("Status"));

    // The fields for h = 16, as the grid's numbers give them.
    const RegisterFields f16 = BuildRegisterFields(16);
    struct Cell {
        int m_index;
        int m_l, m_t, m_r, m_b;
        const char* m_name;
    };
    // Rows are multiples of half a line height: 5.5 x 16 = 88, 8.5 x 16 = 136 and 11.5 x 16 = 184.
    // Columns are 30 wide except DPTR with 60 and PSW with 90.
    const Cell cells[] = {
        {kFieldA, 0, 88, 30, 136, "A"},          {kFieldB, 30, 88, 60, 136, "B"},
        {kFieldSp, 60, 88, 90, 136, "SP"},       {kFieldDptr, 90, 88, 150, 136, "DPTR"},
        {kFieldPsw, 150, 88, 240, 136, "PSW"},   {kFieldR0, 0, 136, 30, 184, "R0"},
        {kFieldR0 + 3, 90, 136, 120, 184, "R3"}, {kFieldR7, 210, 136, 240, 184, "R7"},
        {kFieldPc, 0, 64, 240, 88, "PC"}};
    for (const Cell& c : cells) {
        const RegisterField& field = f16[static_cast<std::size_t>(c.m_index)];
        QCOMPARE(QString::fromStdString(field.m_name), QString::fromLatin1(c.m_name));
        QCOMPARE(QRect(QPoint(field.m_left, field.m_top), QPoint(field.m_right, field.m_bottom)),
                 QRect(QPoint(c.m_l, c.m_t), QPoint(c.m_r, c.m_b)));
    }
    // An odd h truncates: 5.5 x 15 = 82.
    QCOMPARE(int(BuildRegisterFields(15)[kFieldA].m_top), 82);
    QCOMPARE(StatusWndOuterHeight(16), 259);

    // The client area lies inside the outer edges.
    const QRect client(window->Client()->mapTo(window, QPoint(0, 0)), window->Client()->size());
    QVERIFY(window->rect().contains(client));
    QVERIFY(client.width() >= 230 && client.height() >= 13 * h);

    // The grid lines as painted, for the window's own h (the frame may clip the last ones).
    QImage image(260, 16 * h, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        painter.setFont(window->Client()->font());
        window->OnPaint(painter);
    }
    // The lines stand at half line heights, so they are given as counts of halves: 5 is 2.5 h,
    // which is 40 for h = 16, and 29 is 14.5 h, which is 232.
    for (const int halves : {5, 11, 17, 23, 29}) {
        const int y = halves * h / 2;
        QVERIFY2(IsDark(image.pixel(2, y)) && IsDark(image.pixel(237, y)),
                 qPrintable(QStringLiteral("horizontal line at %1").arg(y)));
        // Two pixels further down it must be light again, which rules out a filled area in place
        // of a line.
        QVERIFY(y + 2 >= image.height() || !IsDark(image.pixel(2, y + 2)));
    }
    QVERIFY(IsDark(image.pixel(240, 5)));
    QVERIFY(IsDark(image.pixel(240, 29 * h / 2 - 2)));
    // The divider at 180 belongs to the top row; the next check makes sure that it ends at 2.5 h.
    QVERIFY(IsDark(image.pixel(180, 2)));
    QVERIFY(!IsDark(image.pixel(180, 5 * h / 2 + 3))); // no line at 180 in the state rows
    QVERIFY(IsDark(image.pixel(120, 9 * h)));          // R3 | R4
    QVERIFY(!IsDark(image.pixel(146, 7 * h + h / 2))); // DPTR spans 90..150
    QVERIFY(IsDark(image.pixel(210, 12 * h + 1)));
    QVERIFY(!IsDark(image.pixel(241, 5)));
}

void DebugTest::StatusWindowHitTest() {
    const RegisterFields fields = BuildRegisterFields(16);
    struct Probe {
        int m_x, m_y, m_index;
    };
    // The edges belong to no cell: with A from 0 to 30, x = 30 gives -1 while 29 is A and 31 is B.
    // The same holds vertically, where 88 and 136 miss and 89 and 135 hit. The rows above the PC
    // and the flags below the registers are not clickable.
    const Probe probes[] = {
        {15, 112, kFieldA},  {30, 112, -1},          {31, 112, kFieldB},    {29, 112, kFieldA},
        {15, 88, -1},        {15, 89, kFieldA},      {15, 135, kFieldA},    {15, 136, -1},
        {15, 137, kFieldR0}, {120, 100, kFieldDptr}, {239, 100, kFieldPsw}, {240, 100, -1},
        {100, 64, -1},       {100, 65, kFieldPc},    {100, 87, kFieldPc},   {0, 70, -1},
        {100, 10, -1},       {100, 20, -1},          {100, 50, -1},         {100, 200, -1},
        {215, 220, -1},      {225, 160, kFieldR7},   {0, 112, -1},          {239, 183, kFieldR7},
    };
    for (const Probe& p : probes) {
        QVERIFY2(HitTestRegisterFields(fields, p.m_x, p.m_y) == p.m_index,
                 qPrintable(QStringLiteral("(%1, %2)").arg(p.m_x).arg(p.m_y)));
    }
}

void DebugTest::StatusWindowPaintsFlagsAndTexts() {
    OpenFile(m_goodHex);
    CStatusWnd* window = m_frame->m_statusWnd;
    const int h = window->LineHeight();
    TargetRegisters registers;
    registers.m_a = 0x0A;
    registers.m_dptr = 0x00FF;
    // 81h sets bit 7 and bit 0, which are CY and P, the first and the last flag from the left.
    registers.m_psw = 0x81;
    window->SetRegisters(registers);
    window->SetFileSize(1234);
    QCOMPARE(window->SizeText(), QStringLiteral("1234"));

    const QImage image = Render(window->Client());
    struct FlagCell {
        int m_x;
        int m_width;
        bool m_red;
    };
    // CY, AC, F0, RS1, RS0, OV, ---, P from left to right.
    const FlagCell flags[] = {{5, 22, true},    {35, 22, false},  {65, 22, false},
                              {91, 26, false},  {121, 26, false}, {155, 22, false},
                              {185, 22, false}, {220, 18, true}};
    for (const FlagCell& flag : flags) {
        // The flag names stand in the text row from 13 h to 14 h. The x ranges stay clear of the
        // dividing lines, whose dark pixels would spoil the count.
        const QRect area(flag.m_x, 13 * h, flag.m_width, h);
        const int red = CountPixels(image, area, IsRed);
        const int dark = CountPixels(image, area, IsDark);
        // A set flag must be red throughout and a clear one black throughout, so both colours are
        // counted. Three pixels are allowed as the least a glyph leaves.
        if (flag.m_red) {
            QVERIFY2(red > 3 && dark == 0, qPrintable(QStringLiteral("red at %1").arg(flag.m_x)));
        } else {
            QVERIFY2(red == 0 && dark > 3, qPrintable(QStringLiteral("black at %1").arg(flag.m_x)));
        }
    }
    // Everything else is black: the bit numbers, the values.
    QCOMPARE(CountPixels(image, QRect(0, 0, 240, 13 * h), IsRed), 0);

    registers.m_psw = 0x00;
    window->SetRegisters(registers);
    // With PSW at 0 no flag may stay red, so the colour follows the registers and is not left over
    // from the last paint.
    QCOMPARE(CountPixels(Render(window->Client()), QRect(0, 0, 248, 16 * h), IsRed), 0);

    // The texts in their rows: something is drawn where a text stands, nothing in an empty
    // state row.
    window->SetStatusText(QString());
    const QImage blank = Render(window->Client());
    // The area is taken one pixel smaller at top and bottom, so that glyphs of the neighbouring
    // rows do not count.
    QCOMPARE(CountPixels(blank, QRect(3, 3 * h + 1, 170, h - 2), IsDark), 0);
    QVERIFY(CountPixels(blank, QRect(5, 4 * h + 1, 100, h - 2), IsDark) > 10); // PC:  8000H
    QVERIFY(CountPixels(blank, QRect(185, h, 50, h), IsDark) > 5);             // 1234
}

void DebugTest::StatusWindowRequests() {
    OpenFile(m_goodHex);
    CStatusWnd* window = m_frame->m_statusWnd;
    const int h = window->LineHeight();
    Sent();

    // A: the dialog starts on the value; OK writes the whole register set.
    QString start;
    // The script is queued before the click because the click opens the dialog and does not return
    // until it is closed.
    m_dialogs->Then([&](CDialogTemplate& dialog) {
        start = dialog.ItemText(CChangeDlg::kValueEdit);
        dialog.SetItemText(CChangeDlg::kValueEdit, QStringLiteral("5a"));
        dialog.ClickButton(IDOK);
    });
    // The write is 9Fh and the 14 registers, so it is acknowledged after 15 bytes. The second
    // answer is for the refresh.
    m_line->Answer(15, {'U'});
    m_line->Answer(1, RegisterReply(0x5A));
    // y = 7 h lies in the first register row, which runs from 5.5 h to 8.5 h, and x = 15 is the
    // middle of A.
    QTest::mouseClick(window->Client(), Qt::LeftButton, {}, QPoint(15, 7 * h));
    QCOMPARE(start, QStringLiteral("01"));
    // Apart from A the values are those the board sent at the open, in the order of the register
    // reply. The write replaces the whole set, so the others have to be carried along unchanged.
    QCOMPARE(Sent(), (Bytes{0x9F, 0x5A, 0x02, 0x07, 0x12, 0x34, 0x00, 0x10, 0x11, 0x12, 0x13, 0x14,
                            0x15, 0x16, 0x17, 0x9D}));
    QCOMPARE(m_frame->m_registers.m_a, std::uint8_t{0x5A});

    // PSW alone, as SFR D0h, then the registers twice (read back, refresh).
    m_dialogs->Then([&](CDialogTemplate& dialog) {
        start = dialog.ItemText(CChangeDlg::kValueEdit);
        dialog.SetItemText(CChangeDlg::kValueEdit, QStringLiteral("18"));
        dialog.ClickButton(IDOK);
    });
    m_line->Answer(3, {'U'});
    // Two replies are needed here: one for the read-back after the write and one for the refresh.
    // With a single one the second 9Dh would end in an error box.
    m_line->Answer(1, RegisterReply(0x5A, 0x18));
    m_line->Answer(1, RegisterReply(0x5A, 0x18));
    QTest::mouseClick(window->Client(), Qt::LeftButton, {}, QPoint(200, 7 * h));
    QCOMPARE(start, QStringLiteral("00"));
    QCOMPARE(Sent(), (Bytes{0x9B, 0xD0, 0x18, 0x9D, 0x9D}));
    QCOMPARE(m_frame->m_registers.m_psw, std::uint8_t{0x18});

    // DPTR is a word; unchanged, OK still sends the request.
    m_dialogs->Then([&](CDialogTemplate& dialog) {
        start = dialog.ItemText(CChangeDlg::kValueEdit);
        dialog.ClickButton(IDOK);
    });
    m_line->Answer(15, {'U'});
    m_line->Answer(1, RegisterReply(0x5A, 0x18));
    QTest::mouseClick(window->Client(), Qt::LeftButton, {}, QPoint(120, 7 * h));
    QCOMPARE(start, QStringLiteral("1234"));
    // Fifteen bytes of the write and one for the refresh.
    QCOMPARE(Sent().size(), std::size_t{16});

    // The PC stays in the window, but the request goes out all the same.
    m_dialogs->Then([&](CDialogTemplate& dialog) {
        start = dialog.ItemText(CChangeDlg::kValueEdit);
        dialog.SetItemText(CChangeDlg::kValueEdit, QStringLiteral("0123"));
        dialog.ClickButton(IDOK);
    });
    m_line->Answer(15, {'U'});
    m_line->Answer(1, RegisterReply(0x5A, 0x18));
    // The PC row runs from 4 h to 5.5 h and spans the full width, so x does not matter much here.
    QTest::mouseClick(window->Client(), Qt::LeftButton, {}, QPoint(100, 4 * h + h / 2));
    QCOMPARE(start, QStringLiteral("8000"));
    QCOMPARE(window->PcText(), QStringLiteral("0123"));
    // The refresh brings no PC, as the register reply holds none, so the value entered stays in
    // the window.
    QCOMPARE(window->GetPC(), std::uint16_t{0x0123});
    QCOMPARE(Sent().front(), std::uint8_t{0x9F});

    // A failed write: the link's message, no refresh, the window keeps the entry.
    m_dialogs->Then([&](CDialogTemplate& dialog) {
        dialog.SetItemText(CChangeDlg::kValueEdit, QStringLiteral("77"));
        dialog.ClickButton(IDOK);
    });
    // x = 225 at 10 h is R7, in the second register row from 8.5 h to 11.5 h. No answer is queued
    // for this write.
    QTest::mouseClick(window->Client(), Qt::LeftButton, {}, QPoint(225, 10 * h));
    // Fifteen bytes and no sixteenth: the refresh is left out after a failure.
    QCOMPARE(Sent().size(), std::size_t{15});
    QCOMPARE(m_boxes->Texts(), QStringList({QStringLiteral("Controller antwortet nicht!")}));
    TargetRegisters shown;
    window->GetRegisters(shown);
    // The window and the board may differ now, because the entry is kept although it was not
    // acknowledged.
    QCOMPARE(shown.m_r[7], std::uint8_t{0x77});

    // A failed PSW write skips the read-back.
    m_boxes->Clear();
    m_dialogs->Then([&](CDialogTemplate& dialog) { dialog.ClickButton(IDOK); });
    QTest::mouseClick(window->Client(), Qt::LeftButton, {}, QPoint(200, 7 * h));
    // Neither of the two register reads that follow a successful PSW write is sent.
    QCOMPARE(Sent(), (Bytes{0x9B, 0xD0, 0x18}));
    QCOMPARE(m_boxes->Texts(), QStringList({QStringLiteral("Controller antwortet nicht!")}));
}

void DebugTest::StatusWindowCancelSendsNothing() {
    OpenFile(m_goodHex);
    CStatusWnd* window = m_frame->m_statusWnd;
    const int h = window->LineHeight();
    Sent();
    PaintCounter paints(window->Client());
    m_dialogs->Then([](CDialogTemplate& dialog) {
        dialog.SetItemText(CChangeDlg::kValueEdit, QStringLiteral("99"));
        dialog.ClickButton(IDCANCEL);
    });
    QTest::mouseClick(window->Client(), Qt::LeftButton, {}, QPoint(15, 7 * h));
    QCOMPARE(m_dialogs->Runs(), 1);
    QVERIFY(Sent().empty());
    // The window is painted again after a cancel too, although no value changed.
    QVERIFY(paints.m_paints >= 1);
    TargetRegisters shown;
    window->GetRegisters(shown);
    QCOMPARE(shown.m_a, std::uint8_t{0x01});

    // Clicks on a line or outside the cells open nothing.
    for (const QPoint p : {QPoint(30, 7 * h), QPoint(100, h), QPoint(100, 3 * h),
                           QPoint(100, 12 * h), QPoint(100, 13 * h)}) {
        QTest::mouseClick(window->Client(), Qt::LeftButton, {}, p);
    }
    QCOMPARE(m_dialogs->Runs(), 1);
}

void DebugTest::StatusWindowClosedByUser() {
    OpenFile(m_goodHex);
    // A QPointer turns null when its object is destroyed, which makes the later deletion visible
    // without touching a dead window.
    QPointer<CStatusWnd> window = m_frame->m_statusWnd;
    QVERIFY(window->close());
    // The flag is cleared by the close itself, before the object is gone, so a command arriving in
    // between does not use the window.
    QCOMPARE(m_frame->m_statusWndOpen, std::int16_t{0});
    // Deferred deletions are not carried out by a plain pass of the event loop in this place, so
    // they are asked for by name.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(window.isNull());
    // A new open makes a new window.
    OpenFile(m_goodHex);
    QCOMPARE(m_frame->m_statusWndOpen, std::int16_t{1});
    QVERIFY(m_frame->m_statusWnd != nullptr);
}

void DebugTest::DownloadWindowFill_data() {
    QTest::addColumn<int>("total");
    QTest::addColumn<int>("sent");
    QTest::addColumn<int>("width");
    // The full bar is 160 pixels wide: 160 x 250 / 1000 = 40. The next row, 160 / 3 = 53.3, shows
    // that fractions are cut off.
    QTest::newRow("quarter") << 1000 << 250 << 40;
    QTest::newRow("third truncated") << 3 << 1 << 53;
    QTest::newRow("full") << 500 << 500 << 160;
    QTest::newRow("fresh window") << 1 << 0 << 0;
    // A total of 0 must give an empty bar and not a division by zero.
    QTest::newRow("no data bytes") << 0 << 0 << 0;
    // The product 160 x 16384 is 2621440, far beyond 16 bits, so this row would show an overflow
    // in too narrow a type.
    QTest::newRow("big file") << 32768 << 16384 << 80;
}

void DebugTest::DownloadWindowFill() {
    QFETCH(int, total);
    QFETCH(int, sent);
    QFETCH(int, width);
    QCOMPARE(CDownloadWnd::FillWidth(total, sent), width);

    auto* window = new CDownloadWnd();
    // Create takes the edges and not a size: 10 to 210 and 10 to 150 give the 200 x 140 checked
    // next.
    QVERIFY(window->Create(m_frame->MdiArea(), 10, 10, 210, 150));
    QCOMPARE(window->geometry(), QRect(10, 10, 200, 140));
    // A new window has a total of 1 with nothing sent, which makes the fraction well defined
    // before SetTotal is called.
    QCOMPARE(window->m_total, 1);
    QCOMPARE(window->m_sent, 0);
    // The values go in through the progress interface, as a caller that knows nothing of the
    // window would set them.
    DownloadProgress& progress = *window;
    progress.SetTotal(static_cast<std::uint32_t>(total));
    progress.SetSent(static_cast<std::uint32_t>(sent));
    progress.RepaintNow();
    const QImage image = Render(window->Client());
    const auto blue = [](QRgb c) { return qBlue(c) > 200 && qRed(c) < 60 && qGreen(c) < 60; };
    int blueEnd = 0;
    // Scans one pixel row through the middle of the bar, which occupies x 20 to 179 and y 70 to
    // 89, and remembers the place after the last blue pixel.
    for (int x = 20; x < 185; ++x) {
        if (blue(image.pixel(x, 80))) {
            blueEnd = x + 1;
        }
    }
    // The blue inside lies within the black border of the filled part.
    QCOMPARE(blueEnd, width > 2 ? 20 + width - 1 : 0);
    QVERIFY(IsDark(image.pixel(20, 80)));
    QVERIFY(IsDark(image.pixel(179, 80)));
    QVERIFY(IsDark(image.pixel(100, 70)));
    QVERIFY(IsDark(image.pixel(100, 89)));
    // At width 0 there is no right edge of the filled part, and at 160 it falls together with the
    // outer border, so both are left out.
    if (width > 0 && width < 160) {
        QVERIFY(IsDark(image.pixel(20 + width - 1, 80)));
        QVERIFY(!IsDark(image.pixel(20 + width, 80)) && !blue(image.pixel(20 + width, 80)));
    }
    QVERIFY(CountPixels(image, QRect(20, 10, 150, 15), IsDark) > 20);
    QVERIFY(CountPixels(image, QRect(20, 30, 150, 15), IsDark) > 20);
    // The window was created by the test and is removed before cleanup takes the frame down.
    delete window;
}

void DebugTest::BreakpointDialogSpacing_data() {
    QTest::addColumn<QString>("existing");
    QTest::addColumn<QString>("entered");
    QTest::addColumn<int>("result");
    // The results travel as int, so the data table needs no metatype for the enumeration.
    const int added = int(BreakpointAddResult::kAdded);
    const int close = int(BreakpointAddResult::kTooClose);
    const int invalid = int(BreakpointAddResult::kInvalid);
    // A breakpoint covers three bytes, so the distance must be at least 3 in both directions.
    // Around 1000h the refused range is 0FFEh to 1002h, and 0FFDh and 1003h below are the nearest
    // that fit.
    for (const char* a : {"0FFE", "0FFF", "1000", "1001", "1002"}) {
        QTest::newRow(a) << "1000" << a << close;
    }
    QTest::newRow("0FFD") << "1000"
                          << "0FFD" << added;
    QTest::newRow("1003") << "1000"
                          << "1003" << added;
    // Near the bottom of the address range the lower bound 1 - 2 would be negative; 0 must still
    // be refused and 4 is the first free address.
    for (const char* a : {"0", "1", "2", "3"}) {
        QTest::newRow(qPrintable(QStringLiteral("near 1: %1").arg(a))) << "1" << a << close;
    }
    QTest::newRow("near 1: 4") << "1"
                               << "4" << added;
    // The same at the top end. The spellings also show that upper and lower case are both
    // accepted.
    for (const char* a : {"fffd", "FFFE", "ffff"}) {
        QTest::newRow(qPrintable(QStringLiteral("near FFFF: %1").arg(a))) << "FFFF" << a << close;
    }
    // A patch at FFFFh goes on at 0000h and 0001h, as the CPU's code addresses do.
    for (const char* a : {"0", "1"}) {
        QTest::newRow(qPrintable(QStringLiteral("FFFF wraps: %1").arg(a))) << "FFFF" << a << close;
    }
    // From FFFFh to 0002h the distance around the end is 3, so this is the first address that fits
    // again.
    QTest::newRow("FFFF wraps: 2") << "FFFF"
                                   << "2" << added;
    QTest::newRow("FFFC") << "FFFF"
                          << "FFFC" << added;
    QTest::newRow("zero") << ""
                          << "0" << added;
    QTest::newRow("ffff") << ""
                          << "ffff" << added;
    QTest::newRow("leading blank") << ""
                                   << " 12" << invalid;
    QTest::newRow("12G") << ""
                         << "12G" << invalid;
    QTest::newRow("five digits") << ""
                                 << "12345" << invalid;
    // An empty entry has a result of its own, because the dialog answers it with a different
    // message than an invalid one.
    QTest::newRow("empty") << ""
                           << "" << int(BreakpointAddResult::kEmpty);
}

void DebugTest::BreakpointDialogSpacing() {
    QFETCH(QString, existing);
    QFETCH(QString, entered);
    QFETCH(int, result);
    BreakpointAddressList list;
    // The end mark in slot 0 makes the list empty.
    list.fill(kBreakpointListEnd);
    std::uint16_t address = 0;
    if (!existing.isEmpty()) {
        // The existing address goes in through the same function, so the starting list has the
        // form the dialog would produce.
        QCOMPARE(AddBreakpointAddress(list, existing.toStdString(), address),
                 BreakpointAddResult::kAdded);
    }
    const BreakpointAddressList before = list;
    QCOMPARE(int(AddBreakpointAddress(list, entered.toStdString(), address)), result);
    if (result != int(BreakpointAddResult::kAdded)) {
        // A refused entry must leave the list exactly as it was.
        QVERIFY(list == before);
    } else {
        // A new address is put in front, and the address handed back is the one stored.
        QCOMPARE(list[0], std::int32_t{address});
        QCOMPARE(list[0], std::int32_t(entered.toUInt(nullptr, 16)));
    }
}

void DebugTest::BreakpointDialogOrderAndDelete() {
    BreakpointAddressList current;
    current.fill(kBreakpointListEnd);
    BreakpointAddressList edited;
    // A filler that is neither an address used here nor the end mark, so it shows whether the
    // dialog itself prepares the edited list.
    edited.fill(0x7777);
    CBreakpointDlg dialog;
    dialog.SetLists(&current, &edited);
    m_dialogs->Then([&](CDialogTemplate& d) {
        QCOMPARE(dialog.AddressList()->count(), 0);
        // The dialog has copied the current list, here an empty one, by the time the script runs;
        // it does not wait for the first change.
        QCOMPARE(edited[0], kBreakpointListEnd);
        for (const char* a : {"0100", "200", "0300"}) {
            d.SetItemText(CBreakpointDlg::kAddressEdit, QString::fromLatin1(a));
            // Called directly, without the button, to check the handler alone. Addresses of fewer
            // digits are accepted and shown with four: 200 becomes 0200.
            dialog.OnAdd();
        }
        // The field keeps its text.
        QCOMPARE(d.ItemText(CBreakpointDlg::kAddressEdit), QStringLiteral("0300"));
        d.ClickButton(IDOK);
    });
    QCOMPARE(dialog.DoModal(), IDOK);
    QCOMPARE(edited[0], 0x0300);
    QCOMPARE(edited[1], 0x0200);
    QCOMPARE(edited[2], 0x0100);
    QCOMPARE(edited[3], kBreakpointListEnd);
    QStringList lines;
    // The list widget can still be read after DoModal has returned, because the dialog object
    // lives on.
    for (int i = 0; i < dialog.AddressList()->count(); ++i) {
        lines << dialog.AddressList()->item(i)->text();
    }
    QCOMPARE(lines, QStringList({"0300", "0200", "0100"}));

    // Opened on that list: deleting the middle line keeps the others in order.
    current = edited;
    BreakpointAddressList second;
    second.fill(0x7777);
    CBreakpointDlg again;
    again.SetLists(&current, &second);
    m_dialogs->Then([&](CDialogTemplate& d) {
        // Without a selection the delete reports an error and changes nothing. Its box carries no
        // icon and belongs to the dialog, not to the main window.
        again.OnDelete(); // nothing selected
        QCOMPARE(m_boxes->Texts(), QStringList({Str("Kein Breakpoint ausgewählt")}));
        QCOMPARE(m_boxes->Boxes().back().m_caption, QStringLiteral("Fehler"));
        QCOMPARE(m_boxes->Boxes().back().m_icon, BoxIcon::None);
        QCOMPARE(m_boxes->Boxes().back().m_owner, static_cast<QWidget*>(&again));
        again.AddressList()->item(1)->setSelected(true);
        d.ClickButton(CBreakpointDlg::kDeleteButton);
        d.ClickButton(IDCANCEL);
    });
    QCOMPARE(again.DoModal(), IDCANCEL);
    // The edited list shows the deletion although the dialog was cancelled. It is the caller who
    // must look at the result of DoModal before using it.
    QCOMPARE(second[0], 0x0300);
    QCOMPARE(second[1], 0x0100);
    QCOMPARE(second[2], kBreakpointListEnd);
    QCOMPARE(again.AddressList()->count(), 2);
    QCOMPARE(again.AddressList()->item(1)->text(), QStringLiteral("0100"));
    // After a deletion no line is selected, so a second press of the button does not remove the
    // line that moved up.
    QVERIFY(again.AddressList()->selectedItems().isEmpty());
    QCOMPARE(current[1], 0x0200); // the current list is only read
}

void DebugTest::BreakpointDialogCountAndMessages() {
    BreakpointAddressList current;
    current.fill(kBreakpointListEnd);
    // Fills the list to its limit with 0000h, 0100h and so on up to 1300h, far enough apart that
    // spacing plays no part between them.
    for (int i = 0; i < 20; ++i) {
        current[static_cast<std::size_t>(i)] = 0x100 * i;
    }
    BreakpointAddressList edited;
    CBreakpointDlg dialog;
    dialog.SetLists(&current, &edited);
    struct Entry {
        const char* m_text;
        const char* m_message;
        const char* m_caption;
        BoxIcon m_icon;
    };
    // The entries show the order of the checks on a full list: form first, then spacing, then the
    // count. F000h keeps its distance and fails on the count alone, while 0101h gets the spacing
    // message although the list is full as well.
    const Entry entries[] = {
        {"F000", "Maximal 20 Breakpoints", "Fehler", BoxIcon::Stop},
        {"0101", "Breakpoints müssen sich um 3 Bytes unterscheiden", "Achtung", BoxIcon::Stop},
        {"", "Adresse 4-stellig eingeben", "Fehler", BoxIcon::None},
        {"x1", "Ungültiger Wert", "Fehler", BoxIcon::None},
    };
    m_dialogs->Then([&](CDialogTemplate& d) {
        QCOMPARE(dialog.AddressList()->count(), 20);
        for (const Entry& e : entries) {
            m_boxes->Clear();
            d.SetItemText(CBreakpointDlg::kAddressEdit, QString::fromLatin1(e.m_text));
            d.ClickButton(CBreakpointDlg::kAddButton);
            QCOMPARE(m_boxes->Texts(), QStringList({Str(e.m_message)}));
            QCOMPARE(m_boxes->Boxes().front().m_caption, QString::fromLatin1(e.m_caption));
            QCOMPARE(m_boxes->Boxes().front().m_icon, e.m_icon);
            QCOMPARE(dialog.AddressList()->count(), 20);
            // A refused entry stays in the field, so the user can correct it.
            QCOMPARE(d.ItemText(CBreakpointDlg::kAddressEdit), QString::fromLatin1(e.m_text));
        }
        d.ClickButton(CBreakpointDlg::kDeleteAllButton);
        QCOMPARE(dialog.AddressList()->count(), 0);
        d.ClickButton(IDOK);
    });
    QCOMPARE(dialog.DoModal(), IDOK);
    QCOMPARE(edited[0], kBreakpointListEnd);
}

void DebugTest::BreakpointDialogEnterAdds() {
    BreakpointAddressList current;
    current.fill(kBreakpointListEnd);
    BreakpointAddressList edited;
    CBreakpointDlg dialog;
    dialog.SetLists(&current, &edited);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Breakpoint"));
    m_dialogs->Then([&](CDialogTemplate& d) {
        // Focus and key presses need a visible, active window, so the script shows the dialog and
        // activates it itself.
        d.show();
        QApplication::setActiveWindow(&d);
        auto* edit = qobject_cast<QLineEdit*>(d.Item(CBreakpointDlg::kAddressEdit));
        // The dialog opens with the focus in the field.
        QVERIFY(edit->hasFocus());
        edit->setText(QStringLiteral("8abc"));
        // Return presses the default button, which adds the address. The dialog must stay open, as
        // it would not if OK were the default.
        QTest::keyClick(edit, Qt::Key_Return);
        QVERIFY(d.isVisible());
        QCOMPARE(dialog.AddressList()->count(), 1);
        QCOMPARE(dialog.AddressList()->item(0)->text(), QStringLiteral("8ABC"));
        d.ClickButton(IDOK);
    });
    QCOMPARE(dialog.DoModal(), IDOK);
    QCOMPARE(edited[0], 0x8ABC);
    QCOMPARE(edited[1], kBreakpointListEnd);
    // Template order of the controls (the line about names last), the add button the default.
    QCOMPARE(dialog.TemplateIds(),
             (std::vector<int>{1, 2, -1, 125, 126, 127, 128, 129, -1, -1, -1}));
    QVERIFY(qobject_cast<QPushButton*>(dialog.Item(CBreakpointDlg::kAddButton))->isDefault());
    QVERIFY(!qobject_cast<QPushButton*>(dialog.Item(IDOK))->isDefault());
}

void DebugTest::ChangeDialog_data() {
    QTest::addColumn<bool>("word");
    QTest::addColumn<int>("start");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("entered");
    QTest::addColumn<int>("result");
    QTest::addColumn<bool>("refused");
    QTest::newRow("byte unchanged") << false << 0x0A << "0A"
                                    << "0A" << 0x0A << false;
    // SetByte takes a 16-bit value and uses its low byte: 1234h is shown as 34.
    QTest::newRow("byte of a word") << false << 0x1234 << "34"
                                    << "34" << 0x34 << false;
    QTest::newRow("word ffff") << true << 0x8000 << "8000"
                               << "ffff" << 0xFFFF << false;
    // The range depends on the width: 1FFh is too large for a byte and is refused, while the next
    // row accepts it as a word.
    QTest::newRow("byte 1FF") << false << 0x0A << "0A"
                              << "1FF" << 0x0A << true;
    QTest::newRow("word 1FF") << true << 0x8000 << "8000"
                              << "1FF" << 0x01FF << false;
    QTest::newRow("byte 12345") << false << 0x0A << "0A"
                                << "12345" << 0x0A << true;
    QTest::newRow("word 12345") << true << 0x8000 << "8000"
                                << "12345" << 0x8000 << true;
    // Leading zeros are allowed in a byte, since the value decides and not the number of digits.
    QTest::newRow("byte 0012") << false << 0x0A << "0A"
                               << "0012" << 0x12 << false;
    // An empty field counts as 0 and is not refused, unlike in the breakpoint dialog.
    QTest::newRow("byte empty") << false << 0x0A << "0A"
                                << "" << 0 << false;
    QTest::newRow("word empty") << true << 0x8000 << "8000"
                                << "" << 0 << false;
    QTest::newRow("byte blank") << false << 0x0A << "0A"
                                << "1 2" << 0x0A << true;
    // A character outside ASCII must be refused as an invalid digit and leave the start value.
    QTest::newRow("word umlaut") << true << 0x0001 << "0001" << Str("ä1") << 0x0001 << true;
}

void DebugTest::ChangeDialog() {
    QFETCH(bool, word);
    QFETCH(int, start);
    QFETCH(QString, shown);
    QFETCH(QString, entered);
    QFETCH(int, result);
    QFETCH(bool, refused);
    CChangeDlg dialog;
    QCOMPARE(dialog.windowTitle(), Str("Ändern"));
    if (word) {
        dialog.SetWord(static_cast<std::uint16_t>(start));
    } else {
        dialog.SetByte(static_cast<std::uint16_t>(start));
    }
    QString opened;
    m_dialogs->Then([&](CDialogTemplate& d) {
        opened = d.ItemText(CChangeDlg::kValueEdit);
        d.SetItemText(CChangeDlg::kValueEdit, entered);
        d.ClickButton(IDOK);
    });
    // A refused entry also closes the dialog with IDOK. The value is then still the start value,
    // so the caller sees an unchanged number and not an error code.
    QCOMPARE(dialog.DoModal(), IDOK);
    QCOMPARE(opened, shown);
    int value = 0;
    if (word) {
        std::uint16_t w = 0;
        dialog.GetWord(w);
        value = w;
    } else {
        std::uint8_t b = 0;
        dialog.GetByte(b);
        value = b;
    }
    QCOMPARE(value, result);
    if (refused) {
        // The box is the one sign by which a refusal differs from an accepted entry.
        QCOMPARE(m_boxes->Texts(), QStringList({Str("Ungültiger Wert")}));
        QCOMPARE(m_boxes->Boxes().front().m_caption, QStringLiteral("Fehler"));
        QCOMPARE(m_boxes->Boxes().front().m_icon, BoxIcon::Stop);
    } else {
        QVERIFY(m_boxes->Boxes().empty());
    }
}

} // namespace zandrel

using namespace zandrel;

// Supplies main() with a QApplication, which the widgets need. The moc output is included below
// because the Q_OBJECT class is declared in a source file and not in a header.
QTEST_MAIN(DebugTest)
#include "debug_test.moc"
