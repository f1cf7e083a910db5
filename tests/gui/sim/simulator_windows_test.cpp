// The simulator's windows on their own: the console's text and keys, the cycle counts.
#include "views/console_wnd.h"
#include "views/cycles_wnd.h"

#include <QKeyEvent>
#include <QMdiArea>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>

#include <string>

namespace zandrel {

// Feeds the console and cycles windows by hand, without a frame or a simulator, and compares their
// texts and signals with fixed expectations. Output goes in through AppendOutput and comes back
// through Text, while typed keys leave as bytes in the InputTyped signal and do not appear in the
// text. Counts go in through SetCounts and come back as German number and time texts. The tests
// share no state: each builds the windows it needs.
class SimulatorWindowsTest : public QObject {
    Q_OBJECT

private slots:
    void TheConsoleShowsWhatTheProgramSent() {
        QMdiArea area;
        // There is no delete because the area owns the window once it is added and destroys it
        // with itself.
        auto* console = new CConsoleWnd;
        area.addSubWindow(console);
        QCOMPARE(console->windowTitle(), QStringLiteral("Konsole"));
        console->AppendOutput("0 * 0 = 0\r\n1 * 1");
        // The carriage return ends this piece and its line feed begins the next. Together they
        // must give one line end, not two.
        console->AppendOutput(" = 1\r");
        // The backspace removes the b, so "ab\bc" reads "ac", and the escape byte shows as <1B>.
        // FC and DF are ü and ß in Latin-1. The literal is split because an e right after \xDF
        // would be read as a further hex digit.
        console->AppendOutput("\nab\bc\x1B[1m Gr\xFC\xDF"
                              "e\n");
        // A backspace at a line's start takes nothing from the line before.
        console->AppendOutput("\b\bx");
        QCOMPARE(console->Text(), QString::fromUtf8("0 * 0 = 0\n1 * 1 = 1\nac<1B>[1m Grüße\nx"));
        console->Clear();
        QCOMPARE(console->Text(), QString());
        // The x before Clear stood on an unfinished line. The new text must start an empty first
        // line and not continue the old one.
        console->AppendOutput("y");
        QCOMPARE(console->Text(), QStringLiteral("y"));
    }

    void TheConsoleKeepsTheNewestLines() {
        QMdiArea area;
        auto* console = new CConsoleWnd;
        area.addSubWindow(console);
        std::string text;
        for (int i = 0; i < CConsoleWnd::kMaxLines + 500; ++i) {
            text += "Zeile " + std::to_string(i) + "\n";
        }
        console->AppendOutput(text);
        const QTextDocument* document = console->TextEdit()->document();
        // The empty block after the last line end counts towards the limit as well.
        QVERIFY(document->blockCount() <= CConsoleWnd::kMaxLines);
        // The last line is the one begun after the newest line end.
        const QTextBlock last = document->lastBlock();
        QCOMPARE(last.text(), QString());
        // The loop counts from 0 to below kMaxLines + 500, so the newest line has the number
        // kMaxLines + 499.
        QCOMPARE(last.previous().text(),
                 QStringLiteral("Zeile %1").arg(CConsoleWnd::kMaxLines + 499));
        // The numbers have no leading zeros, so only the very first line begins like this. It must
        // have been dropped from the top.
        QVERIFY(!document->firstBlock().text().startsWith(QStringLiteral("Zeile 0")));
    }

    void KeysBecomeTheBytesATerminalSends() {
        struct Case {
            Qt::Key key;
            Qt::KeyboardModifiers modifiers;
            QString text;
            std::string bytes;
        };
        // The character is sent as one Latin-1 byte, so ä becomes E4 and not its two UTF-8 bytes.
        // Ctrl+Z comes without text, so its byte must follow from the key: Z is the 26th letter,
        // which gives 1A. Alt+X has a text and still sends nothing.
        const Case cases[] = {
            {Qt::Key_A, Qt::NoModifier, "a", "a"},
            {Qt::Key_A, Qt::ShiftModifier, "A", "A"},
            {Qt::Key_Adiaeresis, Qt::NoModifier, QString::fromUtf8("ä"), "\xE4"},
            {Qt::Key_Space, Qt::NoModifier, " ", " "},
            {Qt::Key_Return, Qt::NoModifier, "\r", "\r"},
            {Qt::Key_Enter, Qt::KeypadModifier, "\r", "\r"},
            {Qt::Key_Backspace, Qt::NoModifier, "\b", "\b"},
            {Qt::Key_Tab, Qt::NoModifier, "\t", "\t"},
            {Qt::Key_Escape, Qt::NoModifier, "\x1B", "\x1B"},
            {Qt::Key_C, Qt::ControlModifier, "\x03", "\x03"},
            {Qt::Key_Z, Qt::ControlModifier, "", "\x1A"},
            // The main window's keys and what has no character send nothing.
            {Qt::Key_F5, Qt::NoModifier, "", ""},
            {Qt::Key_F8, Qt::ControlModifier | Qt::ShiftModifier, "", ""},
            {Qt::Key_Left, Qt::NoModifier, "", ""},
            {Qt::Key_X, Qt::AltModifier, "x", ""},
            {Qt::Key_Shift, Qt::ShiftModifier, "", ""},
        };
        for (const Case& c : cases) {
            const QKeyEvent event(QEvent::KeyPress, c.key, c.modifiers, c.text);
            QCOMPARE(CConsoleWnd::KeyBytes(event), c.bytes);
        }
    }

    void TypingInTheConsoleAsksToSendIt() {
        QMdiArea area;
        area.resize(600, 400);
        auto* console = new CConsoleWnd;
        area.addSubWindow(console);
        area.show();
        QVERIFY(QTest::qWaitForWindowExposed(&area));
        QSignalSpy typed(console, &CConsoleWnd::InputTyped);
        QTest::keyClicks(console->TextEdit(), QStringLiteral("ok"));
        QTest::keyClick(console->TextEdit(), Qt::Key_Return);
        QTest::keyClick(console->TextEdit(), Qt::Key_F5);
        // One signal for each of o, k and Return, and none for F5.
        QCOMPARE(typed.count(), 3);
        QCOMPARE(typed[0][0].value<std::string>(), std::string("o"));
        QCOMPARE(typed[2][0].value<std::string>(), std::string("\r"));
        // Nothing typed shows by itself: what the program echoes does.
        QCOMPARE(console->Text(), QString());
        // With a selection, the copy key copies instead.
        console->AppendOutput("kopiert");
        console->TextEdit()->selectAll();
        QTest::keyClick(console->TextEdit(), Qt::Key_C, Qt::ControlModifier);
        // Without the selection Ctrl+C would be typed as the byte 03 and make a fourth signal.
        QCOMPARE(typed.count(), 3);
    }

    void TheCyclesWindowShowsCountsAndTimes() {
        QMdiArea area;
        auto* cycles = new CCyclesWnd;
        area.addSubWindow(cycles);
        QCOMPARE(cycles->windowTitle(), QStringLiteral("Zyklen"));
        CycleCounts counts;
        counts.m_sinceReset = 1234567;
        counts.m_sinceStop = 42;
        counts.m_stopwatch = 921600;
        // One cycle takes 12 crystal periods, so this crystal gives 11059200 / 12 = 921600 cycles
        // a second. The stopwatch therefore reads 1,000 s, and the 42 cycles are 42 * 12 /
        // 11059200 s = 45,57 µs.
        counts.m_crystalHz = 11059200;
        cycles->SetCounts(counts);
        QCOMPARE(cycles->CountText(0), QStringLiteral("1.234.567"));
        QCOMPARE(cycles->CountText(1), QStringLiteral("42"));
        QCOMPARE(cycles->CountText(2), QStringLiteral("921.600"));
        QCOMPARE(cycles->TimeText(1), QString::fromUtf8("45,57 µs"));
        QCOMPARE(cycles->TimeText(2), QStringLiteral("1,000 s"));
        QSignalSpy reset(cycles, &CCyclesWnd::StopwatchResetRequested);
        QCOMPARE(cycles->ResetButton()->text(), QString::fromUtf8("Stoppuhr zurücksetzen"));
        cycles->ResetButton()->click();
        QCOMPARE(reset.count(), 1);
        // Larger counts do not make the window wider than it opened: the largest count, and
        // the time of a day's run.
        const int width = cycles->widget()->sizeHint().width();
        CycleCounts large;
        large.m_sinceReset = 18446744073709551615ull;
        // A day has 86400 seconds, at 12 MHz with 1000000 cycles each. The ull suffix makes the
        // product 64 bits wide, as 86,400,000,000 does not fit into 32.
        large.m_stopwatch = 86400ull * 1000000;
        cycles->SetCounts(large);
        QCOMPARE(cycles->widget()->sizeHint().width(), width);
        // Now a long time stands beside the count as well, and the width is checked again. A time
        // this long is shown with one decimal place instead of three.
        large.m_sinceReset = large.m_stopwatch;
        large.m_crystalHz = 12000000;
        cycles->SetCounts(large);
        QCOMPARE(cycles->TimeText(2), QStringLiteral("86400,0 s"));
        QCOMPARE(cycles->widget()->sizeHint().width(), width);
    }
};

} // namespace zandrel

using namespace zandrel;

QTEST_MAIN(SimulatorWindowsTest)
#include "simulator_windows_test.moc"
