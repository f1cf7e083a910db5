/*
 * Sets a real main frame between a scripted board and scripted user input, so that a case can
 * drive it through its commands. A case queues the board's replies on the fake line, names the
 * file or dialog steps, calls RunCommand and then compares the bytes sent, the recorded boxes and
 * the window texts. Replies have to be queued before the command that needs them. The frame and
 * its fakes are rebuilt for each case, while the temporary directory and its two files are shared.
 * The free helpers build replies, pump events and judge rendered pixels.
 */
#pragma once

// The debugging cycle on the fake line: the fixture the test files share (one test class,
// its cases in the files by theme).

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

using Bytes = std::vector<std::uint8_t>;

// Picks the file the test names, or cancels, and remembers what it was asked.
class PickingFileDialog : public FileOpenDialog {
public:
    // Installs itself as the dialog the frame's open command reaches, and the destructor takes it
    // out again. Copying is barred, since the end of a copy would uninstall the original.
    PickingFileDialog() { FileOpenDialog::Install(this); }
    ~PickingFileDialog() override { FileOpenDialog::Install(nullptr); }
    PickingFileDialog(const PickingFileDialog&) = delete;
    PickingFileDialog& operator=(const PickingFileDialog&) = delete;

    bool Run(const FileOpenRequest& request, QString& path) override {
        ++m_runs;
        // The request is kept before the cancel check, so a cancelled open can be examined too.
        m_last = request;
        if (!m_pick) {
            return false;
        }
        path = *m_pick;
        return true;
    }

    // Empty means cancel. The value stays set after a run, so a second open picks the same file
    // until a test resets it.
    std::optional<QString> m_pick;
    FileOpenRequest m_last;
    int m_runs = 0;
};

// The reply to 0x9D: A, B, SP, DPH, DPL, PSW, R0..R7.
inline std::vector<int> RegisterReply(int a, int psw = 0, int dptr = 0x1234) {
    // Fourteen values in the order of the board's reply; DPTR is split high byte first, so 0x1234
    // gives 12 and 34.
    return {a,    0x02, 0x07, dptr >> 8, dptr & 0xFF, psw,  0x10,
            0x11, 0x12, 0x13, 0x14,      0x15,        0x16, 0x17};
}

// The order fixes the flag positions in Enabled(): the fifth character is Stop. A change here
// shifts every expected string.
inline const std::vector<int> kCommands = {
    ID_FILE_OPEN,       ID_FILE_DOWNLOAD,       ID_PROGRAM_RUN,
    ID_PROGRAM_RESTART, ID_PROGRAM_STOP,        ID_PROGRAM_CONTINUE,
    ID_PROGRAM_STEP,    ID_PROGRAM_BREAKPOINTS, ID_VIEW_REFRESH};

// Pumps the event loop (as a nested dialog loop would) until done() holds.
inline bool PumpUntil(const std::function<bool()>& done) {
    // The number of rounds limits the wait, so a condition that is never met fails the test
    // instead of hanging it.
    for (int i = 0; i < 500 && !done(); ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    // Asked once more so that the last round counts; done() must therefore bear repeated calls.
    return done();
}

inline QString Str(const char* utf8) {
    return QString::fromUtf8(utf8);
}

inline bool IsRed(QRgb c) {
    return qRed(c) > 200 && qGreen(c) < 80 && qBlue(c) < 80;
}
inline bool IsDark(QRgb c) {
    return qRed(c) < 100 && qGreen(c) < 100 && qBlue(c) < 100;
}

// Counts the pixels of a client-area rectangle that pass test.
inline int CountPixels(const QImage& image, const QRect& area, bool (*test)(QRgb)) {
    // QRect's bottom() and right() lie inside the rectangle, hence the <= in both loops. Points
    // outside the image are skipped before pixel() is called.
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

inline QImage Render(QWidget* widget) {
    QImage image(widget->size(), QImage::Format_RGB32);
    // Magenta is neither red nor dark by the tests above, so unpainted areas are not counted.
    image.fill(Qt::magenta);
    widget->render(&image);
    return image;
}

// Qt Test runs the private slots as cases, so helpers must stay outside that section.
// initTestCase() runs once, init() and cleanup() around each case, and a slot ending in _data
// supplies the rows for its namesake.
class DebugTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void EnablingThroughTheCycle();
    void EnablingByState();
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
    void BreakpointListWithoutPatches();
    void BreakpointDialogOrderAndDelete();
    void BreakpointDialogCountAndMessages();
    void BreakpointDialogEnterAdds();

    void ChangeDialog_data();
    void ChangeDialog();

private:
    // Pass false for a file that will be refused: it only leaves out the register reply.
    void OpenFile(const QString& path, bool passes = true);
    void Download();
    QString Enabled() const;
    QString StatusText() const;
    // Takes the bytes off the line's record, so a bare call serves to forget earlier traffic.
    Bytes Sent() { return m_line->TakeSent(); }
    void MakeFiles();

    QTemporaryDir m_dir;
    QString m_goodHex;
    QString m_badHex;
    // The frame is built on the line and the clock, so cleanup() releases it first and the clock
    // last.
    std::unique_ptr<FakeClock> m_clock;
    std::unique_ptr<FakeSerialChannel> m_line;
    std::unique_ptr<CMainFrame> m_frame;
    std::unique_ptr<RecordingMessageBoxes> m_boxes;
    std::unique_ptr<ModalScript> m_dialogs;
    std::unique_ptr<PickingFileDialog> m_files;
};

} // namespace zandrel
