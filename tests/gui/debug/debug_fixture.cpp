// The fixture of the debugging tests: a main window on the fake line and clock, with recorded
// message boxes, scripted dialogs and a file dialog that picks what the test names.

#include "debug_fixture.h"

namespace zandrel {

void DebugTest::initTestCase() {
    QVERIFY(m_dir.isValid());
    // The main window reads and writes its configuration in the current directory.
    QDir::setCurrent(m_dir.path());
    MakeFiles();
}

void DebugTest::MakeFiles() {
    m_goodHex = m_dir.filePath(QStringLiteral("Blink.HEX"));
    QFile good(m_goodHex);
    QVERIFY(good.open(QIODevice::WriteOnly));
    good.write(":03800000020030CB\r\n:00000001FF\r\n");
    good.close();
    m_badHex = m_dir.filePath(QStringLiteral("notes.txt"));
    QFile bad(m_badHex);
    QVERIFY(bad.open(QIODevice::WriteOnly));
    bad.write("no records here\n");
    bad.close();
}

void DebugTest::init() {
    QFile::remove(QStringLiteral("zandrel.cfg"));
    QFile::remove(QStringLiteral("zandrel.sessions")); // each case opens its program afresh
    m_clock = std::make_unique<FakeClock>();
    m_line = std::make_unique<FakeSerialChannel>(*m_clock);
    m_boxes = std::make_unique<RecordingMessageBoxes>();
    m_dialogs = std::make_unique<ModalScript>();
    m_files = std::make_unique<PickingFileDialog>();
    m_frame = std::make_unique<CMainFrame>(*m_line, *m_clock);
    m_frame->resize(800, 600);
    m_frame->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_frame.get()));
    m_line->ClearTrace();
}

void DebugTest::cleanup() {
    m_frame.reset();
    m_files.reset();
    m_dialogs.reset();
    m_boxes.reset();
    m_line.reset();
    m_clock.reset();
}

QString DebugTest::Enabled() const {
    m_frame->UpdateCommands();
    QString flags;
    for (const int id : kCommands) {
        flags += m_frame->Action(id)->isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
    }
    return flags;
}

QString DebugTest::StatusText() const {
    return m_frame->StatusWndOpen() != 0 ? m_frame->StatusWnd()->StateText()
                                         : QStringLiteral("<closed>");
}

void DebugTest::OpenFile(const QString& path, bool passes) {
    m_files->m_pick = path;
    if (passes) {
        m_line->Answer(1, RegisterReply(0x01));
    }
    QVERIFY(m_frame->RunCommand(ID_FILE_OPEN));
}

void DebugTest::Download() {
    m_line->Answer(8, {'1'});
    m_line->Answer(1, RegisterReply(0x02));
    QVERIFY(m_frame->RunCommand(ID_FILE_DOWNLOAD));
}

} // namespace zandrel

using namespace zandrel;

QTEST_MAIN(DebugTest)
