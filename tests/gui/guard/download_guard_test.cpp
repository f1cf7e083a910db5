// What keeps a download and a running program honest: the warning for a program linked below
// 8000h, Escape between records, repainting while the board is awaited, and a board that dies
// while the program runs.
#include "frame/file_open_dialog.h"
#include "frame/main_frame.h"
#include "guisupport/recording_message_boxes.h"
#include "support/fake_clock.h"
#include "support/fake_serial_channel.h"
#include "ui/command_ids.h"
#include "views/download_wnd.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace zandrel {

namespace {
QString Str(const char* utf8) {
    return QString::fromUtf8(utf8);
}

class PickedFile : public FileOpenDialog {
public:
    PickedFile() { FileOpenDialog::Install(this); }
    ~PickedFile() override { FileOpenDialog::Install(nullptr); }
    PickedFile(const PickedFile&) = delete;
    PickedFile& operator=(const PickedFile&) = delete;
    bool Run(const FileOpenRequest&, QString& path) override {
        path = m_path;
        return true;
    }
    QString m_path;
};

// Calls back on every paint of one widget.
class PaintClock : public QObject {
public:
    PaintClock(QWidget* widget, std::function<void()> onPaint) : m_onPaint(std::move(onPaint)) {
        widget->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            m_onPaint();
        }
        return false;
    }

private:
    std::function<void()> m_onPaint;
};

// The reply to 0x9D: A, B, SP, DPH, DPL, PSW, R0..R7.
const std::vector<int> kRegisters(14, 0);
} // namespace

class DownloadGuardTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void warnsBeforeAProgramLinkedBelow8000h_data();
    void warnsBeforeAProgramLinkedBelow8000h();
    void escapeEndsTheDownloadBetweenRecords();
    void theWindowRepaintsWhileARecordIsAwaited();
    void aBoardDyingWhileTheProgramRunsEndsTheRunningState();

private:
    QString WriteHex(const QByteArray& records);
    void Open(const QByteArray& records);
    // Answers every download record with "1" as soon as its last byte is sent, and the register
    // read after it.
    void AckRecords();

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<FakeClock> m_clock;
    std::unique_ptr<FakeSerialChannel> m_line;
    std::unique_ptr<RecordingMessageBoxes> m_boxes;
    std::unique_ptr<PickedFile> m_file;
    std::unique_ptr<CMainFrame> m_frame;
    std::function<void()> m_onRecordSent;
    int m_pos = 0;
    int m_length = 0;
};

void DownloadGuardTest::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_clock = std::make_unique<FakeClock>();
    m_line = std::make_unique<FakeSerialChannel>(*m_clock);
    m_boxes = std::make_unique<RecordingMessageBoxes>();
    m_file = std::make_unique<PickedFile>();
    m_frame = std::make_unique<CMainFrame>(*m_line, *m_clock);
    m_frame->SetProgramDir(m_dir->path().toStdString() + "/");
    m_frame->resize(800, 600);
    m_frame->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_frame.get()));
    m_onRecordSent = nullptr;
    m_pos = 0;
}

void DownloadGuardTest::cleanup() {
    m_frame.reset();
    m_file.reset();
    m_boxes.reset();
    m_line.reset();
    m_clock.reset();
    m_dir.reset();
}

QString DownloadGuardTest::WriteHex(const QByteArray& records) {
    const QString path = m_dir->filePath(QStringLiteral("p.hex"));
    QFile file(path);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(records + ":00000001FF\n");
    return path;
}

void DownloadGuardTest::Open(const QByteArray& records) {
    m_file->m_path = WriteHex(records);
    m_line->Answer(1, kRegisters);
    QVERIFY(m_frame->RunCommand(ID_FILE_OPEN));
    QVERIFY(m_boxes->Boxes().empty());
    QCOMPARE(m_frame->FileOpened(), std::int16_t{1});
    m_line->ClearTrace();
}

void DownloadGuardTest::AckRecords() {
    m_line->SetSendHook([this](std::uint8_t b) {
        if (++m_pos == 1 && b != 0x87) {
            m_pos = 0;
            if (b == 0x9D) {
                m_line->Incoming(kRegisters); // the refresh after the download
            }
            return;
        }
        if (m_pos == 2) {
            m_length = b + 5;
        }
        if (m_pos == m_length) {
            m_pos = 0;
            if (m_onRecordSent) {
                m_onRecordSent();
            }
            m_line->Incoming({'1'});
        }
    });
}

void DownloadGuardTest::warnsBeforeAProgramLinkedBelow8000h_data() {
    QTest::addColumn<QByteArray>("records");
    QTest::addColumn<QString>("ranges"); // empty: no warning
    QTest::newRow("linked at 0000h")
        << QByteArray(":03000000020100FA\n:0200030080FEFF\n") << QStringLiteral("0000h-0004h");
    QTest::newRow("code at 8000h, data below")
        << QByteArray(":0280000080FE00\n:021000000102EB\n") << QString();
    QTest::newRow("code at 8000h") << QByteArray(":0280000080FE00\n") << QString();
}

void DownloadGuardTest::warnsBeforeAProgramLinkedBelow8000h() {
    QFETCH(QByteArray, records);
    QFETCH(QString, ranges);
    Open(records);
    const int recordCount = static_cast<int>(records.count('\n'));
    for (const int answer : {IDNO, IDYES}) {
        m_boxes->Clear();
        m_boxes->Answer(answer);
        AckRecords();
        QVERIFY(m_frame->RunCommand(ID_FILE_DOWNLOAD));
        m_line->SetSendHook({});
        if (ranges.isEmpty()) {
            QVERIFY2(m_boxes->Boxes().empty(), qPrintable(m_boxes->Texts().join("; ")));
            QCOMPARE(m_frame->Downloaded(), std::int16_t{1});
            return;
        }
        QCOMPARE(m_boxes->Boxes().size(), std::size_t{1});
        const RecordedBox& box = m_boxes->Boxes().front();
        QCOMPARE(box.m_caption, Str("Achtung"));
        QCOMPARE(box.m_icon, BoxIcon::Exclamation);
        QCOMPARE(box.m_buttons, BoxButtons::YesNo);
        QVERIFY2(box.m_text.contains(ranges), qPrintable(box.m_text));
        QVERIFY(box.m_text.contains(Str("8000h")));
        if (answer == IDNO) {
            QVERIFY(m_line->Sent().empty());
            QCOMPARE(m_frame->Downloaded(), std::int16_t{0});
        } else {
            QCOMPARE(std::count(m_line->Sent().begin(), m_line->Sent().end(), 0x87), recordCount);
            QCOMPARE(m_frame->Downloaded(), std::int16_t{1});
        }
        m_line->ClearTrace();
    }
}

void DownloadGuardTest::escapeEndsTheDownloadBetweenRecords() {
    Open(":03800000020030CB\n:02801000E4F5FF\n:01802000227D\n");
    m_frame->SetPc(0x8123);
    // Escape pressed while the first record is on the line.
    m_onRecordSent = [this] {
        m_onRecordSent = nullptr;
        QCoreApplication::postEvent(
            m_frame.get(), new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
    };
    AckRecords();
    QVERIFY(m_frame->RunCommand(ID_FILE_DOWNLOAD));
    m_line->SetSendHook({});
    QCOMPARE(m_line->Sent().size(), std::size_t{8}); // the first record, nothing after it
    QCOMPARE(m_boxes->Boxes().size(), std::size_t{1});
    const RecordedBox& box = m_boxes->Boxes().front();
    QVERIFY2(box.m_text.startsWith(Str("Download abgebrochen")), qPrintable(box.m_text));
    QCOMPARE(box.m_caption, Str("Fehler"));
    QCOMPARE(box.m_icon, BoxIcon::Stop);
    // The state of a failed download: not downloaded, the PC as it was, no progress window.
    QCOMPARE(m_frame->Downloaded(), std::int16_t{0});
    QCOMPARE(m_frame->Pc(), std::uint16_t{0x8123});
    QVERIFY(m_frame->Action(ID_FILE_DOWNLOAD)->isEnabled());
    QVERIFY(!m_frame->Action(ID_PROGRAM_RESTART)->isEnabled());
    for (QMdiSubWindow* child : m_frame->MdiArea()->subWindowList()) {
        QVERIFY(dynamic_cast<CDownloadWnd*>(child) == nullptr);
    }
    // The key went to nothing else: the next download runs whole.
    m_boxes->Clear();
    m_line->ClearTrace();
    AckRecords();
    QVERIFY(m_frame->RunCommand(ID_FILE_DOWNLOAD));
    QVERIFY(m_boxes->Boxes().empty());
    QCOMPARE(m_frame->Downloaded(), std::int16_t{1});
}

void DownloadGuardTest::theWindowRepaintsWhileARecordIsAwaited() {
    Open(":03800000020030CB\n");
    // The fake time of every paint of the client area.
    std::vector<std::uint64_t> paintTimes;
    PaintClock clock(m_frame->MdiArea()->viewport(),
                     [&] { paintTimes.push_back(m_clock->Time()); });
    std::uint64_t sentAt = 0;
    m_line->SetSendHook([&](std::uint8_t) {
        if (m_line->Sent().size() == 8) {
            // Something uncovers the window while the board works on the record.
            m_frame->MdiArea()->viewport()->update();
            sentAt = m_clock->Time();
            paintTimes.clear();
        }
    });
    m_line->Answer(8, {'1'}, 600);
    m_line->Answer(1, kRegisters);
    QVERIFY(m_frame->RunCommand(ID_FILE_DOWNLOAD));
    m_line->SetSendHook({});
    QCOMPARE(m_frame->Downloaded(), std::int16_t{1});
    QVERIFY(!paintTimes.empty());
    QVERIFY2(paintTimes.front() < sentAt + 100, "painted only when the record was acknowledged");
}

void DownloadGuardTest::aBoardDyingWhileTheProgramRunsEndsTheRunningState() {
    Open(":03800000020030CB\n");
    AckRecords();
    QVERIFY(m_frame->RunCommand(ID_FILE_DOWNLOAD));
    m_line->SetSendHook({});
    m_line->Answer(3, {'U'});
    QVERIFY(m_frame->RunCommand(ID_PROGRAM_CONTINUE));
    QCOMPARE(m_frame->Running(), std::int16_t{1});
    QVERIFY(m_frame->Action(ID_PROGRAM_STOP)->isEnabled());
    m_boxes->Clear();

    m_line->Incoming({FakeSerialChannel::kError}); // the far end is gone
    QTRY_COMPARE(m_frame->Running(), std::int16_t{0});
    QCOMPARE(m_boxes->Texts(), QStringList{Str("Controller antwortet nicht!")});
    QVERIFY(!m_frame->Action(ID_PROGRAM_STOP)->isEnabled());
    QVERIFY(m_frame->Action(ID_FILE_DOWNLOAD)->isEnabled());
    QVERIFY(m_frame->Action(ID_PROGRAM_RESTART)->isEnabled());
}

} // namespace zandrel

using namespace zandrel;

QTEST_MAIN(DownloadGuardTest)
#include "download_guard_test.moc"
