// The wait cursor on a real X server: while the link waits, the GUI thread runs no event loop,
// so the cursor must reach the window system when the wait begins, not when it ends. The test
// looks at the cursor the server itself shows over the main window, through a connection of
// its own, from inside the blocked wait.
#include "xvfb_server.h"

#include "frame/main_frame.h"
#include "guisupport/recording_message_boxes.h"
#include "link/target_link.h"
#include "support/fake_clock.h"
#include "support/fake_serial_channel.h"
#include "ui/wait_cursor.h"

#include <QApplication>
#include <QCursor>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

#include <memory>
#include <unistd.h>

namespace zandrel {

namespace {

XvfbServer* g_server = nullptr;

/// The cursor image the server shows now, as bytes to compare.
QByteArray ShownCursor(Display* display) {
    XFixesCursorImage* image = XFixesGetCursorImage(display);
    if (image == nullptr) {
        return {};
    }
    QByteArray bytes;
    bytes.append(reinterpret_cast<const char*>(&image->width), sizeof image->width);
    bytes.append(reinterpret_cast<const char*>(&image->height), sizeof image->height);
    for (int i = 0; i < image->width * image->height; ++i) {
        const auto pixel = static_cast<quint32>(image->pixels[i]);
        bytes.append(reinterpret_cast<const char*>(&pixel), sizeof pixel);
    }
    XFree(image);
    return bytes;
}

/// Returns the cursor the server shows once it differs from reference (same: once it equals
/// it), or after two seconds. The program's requests travel on a connection of their own, so
/// the server may take a moment to reach them; a request that was never sent never shows.
QByteArray CursorWhen(Display* display, const QByteArray& reference, bool same) {
    QByteArray shown = ShownCursor(display);
    for (int i = 0; i < 200 && (shown == reference) != same; ++i) {
        usleep(10000);
        shown = ShownCursor(display);
    }
    return shown;
}

} // namespace

class WaitCursorXTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cursorShowsWhileTheLinkWaits();
    void nestedWaitsShowOneCursor();

private:
    Display* m_display = nullptr;
};

void WaitCursorXTest::initTestCase() {
    // scripts/deps.sh installs Xvfb: without a server the test cannot look at the cursor.
    QVERIFY2(g_server != nullptr, "Xvfb could not be started");
    m_display = XOpenDisplay(g_server->Display().toLocal8Bit().constData());
    QVERIFY(m_display != nullptr);
    int eventBase = 0;
    int errorBase = 0;
    QVERIFY(XFixesQueryExtension(m_display, &eventBase, &errorBase));
}

void WaitCursorXTest::cleanupTestCase() {
    if (m_display != nullptr) {
        XCloseDisplay(m_display);
    }
}

void WaitCursorXTest::cursorShowsWhileTheLinkWaits() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(QDir::setCurrent(dir.path()));
    const QString hexPath = dir.filePath(QStringLiteral("prog.hex"));
    QFile hex(hexPath);
    QVERIFY(hex.open(QIODevice::WriteOnly));
    hex.write(":038000000200304B\r\n:00000001FF\r\n");
    hex.close();

    RecordingMessageBoxes boxes;
    FakeClock clock;
    FakeSerialChannel line(clock);
    CMainFrame frame(line, clock);
    frame.SetProgramDir(dir.path().toStdString() + "/");
    frame.setGeometry(0, 0, 640, 480);
    frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frame));
    XWarpPointer(m_display, None, DefaultRootWindow(m_display), 0, 0, 0, 0, 320, 240);
    XSync(m_display, False);
    // The arrow, once the pointer's entry into the window has settled.
    QByteArray idle = ShownCursor(m_display);
    for (int i = 0; i < 20; ++i) {
        QTest::qWait(100);
        const QByteArray again = ShownCursor(m_display);
        if (again == idle) {
            break;
        }
        idle = again;
    }
    QVERIFY(!idle.isEmpty());

    // The board stays silent: the first record waits a second for its acknowledgement
    // (fake time, so the test does not wait).
    QByteArray during;
    bool overrideDuring = false;
    line.SetSendHook([&](std::uint8_t) {
        if (during.isEmpty()) {
            during = CursorWhen(m_display, idle, false);
            const QCursor* cursor = QGuiApplication::overrideCursor();
            overrideDuring = cursor != nullptr && cursor->shape() == Qt::WaitCursor;
        }
    });
    const LinkResult r = frame.Link().DownloadFile(hexPath.toStdString(), nullptr);
    QCOMPARE(r, LinkResult{-9});
    QVERIFY(overrideDuring);
    QVERIFY(!during.isEmpty());
    QVERIFY2(during != idle, "the server still showed the arrow while the link waited");

    // Afterwards the arrow is back at once, and nothing of the wait is left over.
    QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
    QCOMPARE(WaitCursor::Depth(), 0);
    QCOMPARE(CursorWhen(m_display, idle, true), idle);

    // The SFR block: 128 bytes, half a second at 2400 Bd. The probe before it is quick.
    QByteArray atProbe;
    during.clear();
    line.SetSendHook([&](std::uint8_t byte) {
        if (byte == 0x81 && atProbe.isEmpty()) {
            atProbe = ShownCursor(m_display);
            line.Incoming({'K'});
        } else if (byte == 0x97) {
            during = CursorWhen(m_display, idle, false);
        }
    });
    SfrBlock block{};
    QCOMPARE(frame.Link().ReadSfrBlock(block), LinkResult{-1});
    QCOMPARE(atProbe, idle);
    QVERIFY(!during.isEmpty());
    QVERIFY2(during != idle, "no wait cursor while the SFR block comes in");
    QCOMPARE(CursorWhen(m_display, idle, true), idle);
}

void WaitCursorXTest::nestedWaitsShowOneCursor() {
    WaitCursor::Begin();
    WaitCursor::Begin();
    QCOMPARE(WaitCursor::Depth(), 2);
    WaitCursor::End();
    QVERIFY(QGuiApplication::overrideCursor() != nullptr);
    WaitCursor::End();
    QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
    // An End too many leaves a cursor that someone else set alone.
    QGuiApplication::setOverrideCursor(Qt::CrossCursor);
    WaitCursor::End();
    QCOMPARE(WaitCursor::Depth(), 0);
    QVERIFY(QGuiApplication::overrideCursor() != nullptr);
    QGuiApplication::restoreOverrideCursor();
}

} // namespace zandrel

using namespace zandrel;

int main(int argc, char** argv) {
    // The X server must be there before the application connects to it.
    XvfbServer server;
    if (server.Start()) {
        g_server = &server;
        qputenv("DISPLAY", server.Display().toLocal8Bit());
        qputenv("QT_QPA_PLATFORM", "xcb");
    }
    int result = 0;
    {
        QApplication app(argc, argv);
        WaitCursorXTest test;
        result = QTest::qExec(&test, argc, argv);
    }
    server.Stop();
    return result;
}

#include "wait_cursor_x_test.moc"
