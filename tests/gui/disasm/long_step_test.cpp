// A line step that takes many single steps on the fake monitor: it goes on from the event loop,
// the window answers meanwhile, and the Stop key ends it between two steps.

#include "guisupport/recording_message_boxes.h"
#include "picked_file.h"
#include "support/fake_clock.h"
#include "support/fake_monitor.h"
#include "support/fake_serial_channel.h"
#include "support/hex_text.h"

#include "frame/main_frame.h"
#include "frame/source_views.h"
#include "ui/command_ids.h"
#include "views/source_wnd.h"
#include "views/status_wnd.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace zandrel {

namespace {

constexpr std::uint8_t kStepCommand = 0x91;

void WriteFile(const QString& path, const std::string& text) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text.data(), static_cast<qint64>(text.size()));
}

} // namespace

class LongStepTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void TheStopKeyEndsALongLineStep();

private:
    QTemporaryDir m_dir;
};

void LongStepTest::initTestCase() {
    QVERIFY(m_dir.isValid());
    QDir::setCurrent(m_dir.path());
    // Line 10: 8000 NOP, 8001 SJMP $, a loop that never comes back to the line's start.
    WriteFile(m_dir.filePath(QStringLiteral("loop.hex")),
              IntelHexText(0x8000, {0x00, 0x80, 0xFE, 0x00, 0x00}));
    WriteFile(m_dir.filePath(QStringLiteral("loop.cdb")), "L:C$loop.c$10$1_0$1:8000\n"
                                                          "L:C$loop.c$11$1_0$1:8003\n");
    std::string source;
    for (int i = 1; i <= 12; ++i) {
        source += "/* line " + std::to_string(i) + " */\n";
    }
    WriteFile(m_dir.filePath(QStringLiteral("loop.c")), source);
    QVERIFY(QFile::copy(qEnvironmentVariable("ZANDREL_BIN_DIR") + QStringLiteral("/k8031.sfr"),
                        m_dir.filePath(QStringLiteral("k8031.sfr"))));
}

void LongStepTest::TheStopKeyEndsALongLineStep() {
    FakeClock clock;
    FakeSerialChannel line(clock);
    FakeMonitor board(line);
    board.SetPath({{0x8000, 0x07}, {0x8001, 0x07}});
    RecordingMessageBoxes boxes;
    PickedFile file;
    file.Choose(m_dir.filePath(QStringLiteral("loop.hex")));
    CMainFrame frame(line, clock);
    frame.resize(800, 600);
    frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frame));
    QVERIFY(frame.RunCommand(ID_FILE_OPEN));
    QVERIFY(frame.RunCommand(ID_FILE_DOWNLOAD));
    QVERIFY(boxes.Texts().isEmpty());

    QTest::keyClick(&frame, Qt::Key_F12); // line over
    QCOMPARE(frame.Running(), std::int16_t(1));
    QVERIFY(frame.StatusWnd() != nullptr);
    QCOMPARE(frame.StatusWnd()->StateText(), QString::fromUtf8("Programm läuft"));
    // Enabled as while the program runs: Stop, and no other step.
    QVERIFY(frame.Action(ID_PROGRAM_STOP)->isEnabled());
    QVERIFY(!frame.Action(ID_PROGRAM_LINE_OVER)->isEnabled());
    QVERIFY(!frame.Action(ID_PROGRAM_STEP)->isEnabled());
    // The steps go on from the event loop, a few at a time.
    const int first = board.Count(kStepCommand);
    QVERIFY(first >= 1);
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::processEvents();
    }
    const int later = board.Count(kStepCommand);
    QVERIFY2(later > first, "no slice ran from the event loop");
    QVERIFY(later < 1000);
    QCOMPARE(frame.Running(), std::int16_t(1));

    // A breakpoint set meanwhile (off the loop) is planted between two steps, which go on.
    QVERIFY(frame.RunCommand(ID_WATCH_SOURCE));
    CSourceWnd* sourceWnd = frame.SourceViews().SourceWnd();
    QVERIFY(sourceWnd != nullptr);
    emit sourceWnd->BreakpointToggleRequested(11);
    QVERIFY2(boxes.Texts().isEmpty(), qPrintable(boxes.Texts().join(QLatin1Char('\n'))));
    QCOMPARE(board.Patches(), 1);
    QCOMPARE(frame.Running(), std::int16_t(1));
    const int afterToggle = board.Count(kStepCommand);
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::processEvents();
    }
    QVERIFY2(board.Count(kStepCommand) > afterToggle, "the steps did not go on");

    QTest::keyClick(&frame, Qt::Key_F6); // Stop
    QCOMPARE(frame.Running(), std::int16_t(0));
    QCOMPARE(frame.Pc(), std::uint16_t(0x8001));
    QCOMPARE(frame.StatusWnd()->StateText(), QString::fromUtf8("Programm angehalten"));
    QVERIFY(frame.Action(ID_PROGRAM_LINE_OVER)->isEnabled());
    QVERIFY(!frame.Action(ID_PROGRAM_STOP)->isEnabled());
    QCOMPARE(board.Patches(), 1); // the user's breakpoint alone
    QVERIFY(boxes.Texts().isEmpty());
    const int atStop = board.Count(kStepCommand);
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::processEvents();
    }
    QCOMPARE(board.Count(kStepCommand), atStop);
    QVERIFY2(board.Complaints().empty(),
             board.Complaints().empty() ? "" : board.Complaints().front().c_str());
}

} // namespace zandrel

using namespace zandrel;

QTEST_MAIN(LongStepTest)
#include "long_step_test.moc"
