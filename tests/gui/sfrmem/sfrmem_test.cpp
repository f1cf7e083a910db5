#include "guisupport/paint_counter.h"
#include "guisupport/recording_message_boxes.h"
#include "mini_board.h"

#include "dialogs/change_dlg.h"
#include "dialogs/memory_dlg.h"
#include "dialogs/value_dlg.h"
#include "files/sfr_file.h"
#include "frame/main_frame.h"
#include "logic/memory_rows.h"
#include "logic/sfr_view_logic.h"
#include "ui/command_ids.h"
#include "ui/window_messages.h"
#include "views/sfr_wnd.h"

#include <QApplication>
#include <QFile>
#include <QFontMetrics>
#include <QImage>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>

#include <functional>
#include <memory>

namespace zandrel {

namespace {
// Answers the modal dialogs in place of the user, each kind with its own script.
struct DialogScript {
    DialogScript() {
        CDialogTemplate::SetModalHook([this](CDialogTemplate& dialog) {
            if (auto* value = dynamic_cast<CValueDlg*>(&dialog)) {
                ++m_valueRuns;
                m_valueStart = value->ItemText(CValueDlg::IDC_HEX);
                if (m_onValue) {
                    m_onValue(*value);
                }
            } else if (auto* change = dynamic_cast<CChangeDlg*>(&dialog)) {
                ++m_changeRuns;
                m_changeStart = change->ItemText(126);
                if (m_onChange) {
                    m_onChange(*change);
                }
            } else if (auto* memory = dynamic_cast<CMemoryDlg*>(&dialog)) {
                ++m_memoryRuns;
                if (m_onMemory) {
                    m_onMemory(*memory);
                }
            }
        });
    }
    ~DialogScript() { CDialogTemplate::SetModalHook({}); }
    DialogScript(const DialogScript&) = delete;
    DialogScript& operator=(const DialogScript&) = delete;

    std::function<void(CValueDlg&)> m_onValue;
    std::function<void(CChangeDlg&)> m_onChange;
    std::function<void(CMemoryDlg&)> m_onMemory;
    int m_valueRuns = 0;
    int m_changeRuns = 0;
    int m_memoryRuns = 0;
    QString m_valueStart;
    QString m_changeStart;
};

// Types a hexadecimal byte into the value entry dialog and confirms it.
std::function<void(CValueDlg&)> EnterHex(const QString& hex) {
    return [hex](CValueDlg& dialog) {
        dialog.SetItemText(CValueDlg::IDC_HEX, hex);
        dialog.ClickButton(IDOK);
    };
}

std::function<void(CChangeDlg&)> EnterChange(const QString& text) {
    return [text](CChangeDlg& dialog) {
        dialog.SetItemText(126, text);
        dialog.ClickButton(IDOK);
    };
}

QString Hex(const std::vector<std::uint8_t>& bytes) {
    QStringList parts;
    for (const std::uint8_t b : bytes) {
        parts << QStringLiteral("%1").arg(b, 2, 16, QLatin1Char('0')).toUpper();
    }
    return parts.join(QLatin1Char(' '));
}

QStringList Lines(QListWidget* list) {
    QStringList lines;
    for (int i = 0; i < list->count(); ++i) {
        lines << list->item(i)->text();
    }
    return lines;
}

// The main window on the fake line with a small board behind it and a program directory of
// its own for the definition files.
struct Rig {
    Rig() {
        frame = std::make_unique<CMainFrame>(line, clock);
        frame->SetProgramDir(dir.path().toStdString() + "/");
        frame->resize(900, 600);
        frame->show();
        line.ClearTrace();
    }
    ~Rig() { frame.reset(); }
    Rig(const Rig&) = delete;
    Rig& operator=(const Rig&) = delete;

    void WriteFile(const QString& name, const QByteArray& content) {
        QFile file(dir.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    CSfrWnd* Sfr() const { return frame->SfrWndOpen() != 0 ? frame->SfrWnd() : nullptr; }

    int SubWindows() const {
        int n = 0;
        for (QMdiSubWindow* w : frame->MdiArea()->subWindowList()) {
            n += dynamic_cast<CSfrWnd*>(w) != nullptr && w->isVisible() ? 1 : 0;
        }
        return n;
    }

    // The client made exactly lines10 / 10 line heights high.
    void SetClientLines(CSfrWnd* window, int tenths) {
        const int frameHeight = window->height() - window->Client()->height();
        window->resize(window->width(), frameHeight + window->LineHeight() * tenths / 10);
        QApplication::processEvents();
    }

    FakeClock clock;
    FakeSerialChannel line{clock};
    MiniBoard board{line};
    RecordingMessageBoxes boxes;
    QTemporaryDir dir;
    std::unique_ptr<CMainFrame> frame;
};

QByteArray Definitions(int count) {
    QByteArray text;
    for (int i = 0; i < count; ++i) {
        text += QByteArray("R") + QByteArray::number(i) + " 0" +
                QByteArray::number(0x80 + (i % 128), 16).toUpper() + "H\r\n";
    }
    return text;
}

const QByteArray kSmallFile = "  P0  80H\r\nSP: 081H ; stack pointer\r\nACC:224\r\nX 1\r\n";

// The dark pixels of one band of rows in a rendered client area.
int DarkPixels(const QImage& image, int top, int bottom, int left = 0, int right = -1) {
    if (right < 0) {
        right = image.width();
    }
    int n = 0;
    for (int y = std::max(0, top); y < std::min(bottom, image.height()); ++y) {
        for (int x = std::max(0, left); x < std::min(right, image.width()); ++x) {
            n += qGray(image.pixel(x, y)) < 128 ? 1 : 0;
        }
    }
    return n;
}
} // namespace

class SfrMemTest : public QObject {
    Q_OBJECT

private slots:
    void valueTextAndScrollArithmetic();
    void sfrFileMessages_data();
    void sfrFileMessages();
    void sfrWindowRowsAndGeometry();
    void sfrWindowScrollTable();
    void sfrWindowClicks();
    void sfrWindowWriteFails();
    void sfrCommandAgainKeepsScroll();
    void sfrReadFailsAtOpen();
    void refreshViewsTakesSfrValues();
    void controllerTypeChange();
    void shippedFilesOpen();
    void memoryListLines_data();
    void memoryListLines();
    void memoryReadsOnTheLine();
    void memoryRefusals();
    void memoryEdits();
    void memoryEnterRefreshes();
    void memoryKeptAddress();
    void memoryFailures();
};

void SfrMemTest::valueTextAndScrollArithmetic() {
    QCOMPARE(SfrValueText(0x07), std::string("07H  007  00000111"));
    QCOMPARE(SfrValueText(0), std::string("00H  000  00000000"));
    QCOMPARE(SfrValueText(255), std::string("FFH  255  11111111"));

    SfrTable table{};
    table[0].m_name = "AB";
    table[1].m_name = "CDE";
    table[2].m_name = "FGH";
    table[4].m_name = "LONGERNAME";
    QCOMPARE(LongestSfrName(table, 3), std::int16_t(1));
    SfrTable copy{};
    copy[3].m_name = "stale";
    QCOMPARE(CopySfrEntries(table, copy), std::int16_t(3));
    QVERIFY(copy[3].m_name.empty());
    QCOMPARE(LongestSfrName(copy, 0), std::int16_t(0));
}

void SfrMemTest::sfrFileMessages_data() {
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("present");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("text");

    QTest::newRow("missing 8031") << 1 << false << QByteArray()
                                  << "Symboldatei k8031.sfr kann nicht geöffnet werden";
    QTest::newRow("missing 8032") << 2 << false << QByteArray()
                                  << "Symboldatei k8032.sfr kann nicht geöffnet werden";
    QTest::newRow("long line") << 1 << true << QByteArray("P0 80H\r\n" + QByteArray(251, 'A'))
                               << "Fehler in Symboldatei k8031.sfr, Zeile 2: Zeile zu lang";
    QTest::newRow("bad expression")
        << 3 << true << QByteArray("P0 80H\r\n\r\nPSW 0D0\r\n")
        << "Fehler in Symboldatei k80535.sfr, Zeile 3: Falscher Ausdruck";
    QTest::newRow("long name") << 1 << true << QByteArray("ABCDEFGHIJKL 80H\r\n")
                               << "Fehler in Symboldatei k8031.sfr, Zeile 1: SFR-Name zu lang";
    QTest::newRow("too many") << 1 << true << Definitions(129)
                              << "Fehler in Symboldatei k8031.sfr, Zeile 129: Zu viele "
                                 "SFR-Definitionen";
}

void SfrMemTest::sfrFileMessages() {
    QFETCH(int, type);
    QFETCH(bool, present);
    QFETCH(QByteArray, content);
    QFETCH(QString, text);
    Rig rig;
    const int typeCommand[] = {0, ID_TYPE_8031, ID_TYPE_8032, ID_TYPE_80535};
    QVERIFY(rig.frame->RunCommand(typeCommand[type]));
    if (present) {
        rig.WriteFile(QString::fromLatin1(Describe(*ChipOfCode(type)).m_sfrFile.data()), content);
    }
    // A file of another type beside it is not taken instead.
    rig.WriteFile(type == 1 ? "k8032.sfr" : "k8031.sfr", kSmallFile);

    QVERIFY(rig.frame->RunCommand(ID_WATCH_SFR));
    QCOMPARE(rig.boxes.Boxes().size(), std::size_t(1));
    const RecordedBox& box = rig.boxes.Boxes().front();
    QCOMPARE(box.m_text, text);
    QCOMPARE(box.m_caption, QStringLiteral("Fehler"));
    QCOMPARE(box.m_icon, BoxIcon::Stop);
    QCOMPARE(box.m_buttons, BoxButtons::Ok);
    QCOMPARE(box.m_owner, static_cast<QWidget*>(rig.frame.get()));
    QCOMPARE(rig.frame->SfrWndOpen(), std::int16_t(0));
    QCOMPARE(rig.SubWindows(), 0);
    QVERIFY2(rig.line.Sent().empty(), "the board is not asked");
}

void SfrMemTest::sfrWindowRowsAndGeometry() {
    Rig rig;
    rig.WriteFile("k8031.sfr", kSmallFile);
    rig.board.m_sfr[0x00] = 0x07; // P0
    rig.board.m_sfr[0x01] = 0xFF; // SP
    rig.board.m_sfr[0x60] = 0x00; // ACC
    QVERIFY(rig.frame->RunCommand(ID_WATCH_SFR));
    QVERIFY(rig.boxes.Boxes().empty());
    QCOMPARE(Hex(rig.line.Sent()), QStringLiteral("81 97"));

    CSfrWnd* window = rig.Sfr();
    QVERIFY(window != nullptr);
    QCOMPARE(rig.SubWindows(), 1);
    QCOMPARE(window->windowTitle(), QStringLiteral("SFR"));
    QCOMPARE(window->Count(), std::int16_t(4));
    QCOMPARE(window->Entry(0).m_name, std::string("P0"));
    QCOMPARE(window->Entry(0).m_value, std::uint8_t(0x07));
    QCOMPARE(window->Entry(1).m_value, std::uint8_t(0xFF));
    QCOMPARE(window->Entry(2).m_address, std::uint8_t(0xE0));
    // An address below 80h is never read from the board.
    QCOMPARE(window->Entry(3).m_address, std::uint8_t(1));
    QCOMPARE(window->Entry(3).m_value, std::uint8_t(0));
    QCOMPARE(rig.frame->SfrEntries()[1].m_value, std::uint8_t(0xFF));

    const QFontMetrics metrics(window->Client()->font());
    QCOMPARE(int(window->LineHeight()), metrics.height());
    QCOMPARE(int(window->MWidth()), metrics.horizontalAdvance(QStringLiteral("M")));
    // "ACC" is the first of the longest names.
    QCOMPARE(int(window->NameWidth()), metrics.horizontalAdvance(QStringLiteral("ACC")));
    QCOMPARE(int(window->ValueX()), window->NameWidth() + 30);
    QCOMPARE(window->geometry(), QRect(249, 0, 18 * window->MWidth() + window->NameWidth(), 200));
    QCOMPARE(window->ScrollBar()->minimum(), 0);
    QCOMPARE(window->ScrollBar()->maximum(), 4);

    // Names start at x 5, values at the value column; four rows and nothing below them.
    const QImage image = window->Client()->grab().toImage();
    const int lh = window->LineHeight();
    QCOMPARE(DarkPixels(image, 0, 4 * lh, 0, 5), 0);
    QVERIFY(DarkPixels(image, 0, lh, 5, window->ValueX()) > 0);
    QCOMPARE(DarkPixels(image, 0, 4 * lh, window->ValueX() - 8, window->ValueX()), 0);
    for (int row = 0; row < 4; ++row) {
        QVERIFY(DarkPixels(image, row * lh, (row + 1) * lh, window->ValueX()) > 0);
    }
    QCOMPARE(DarkPixels(image, 4 * lh, image.height()), 0);
}

void SfrMemTest::sfrWindowScrollTable() {
    Rig rig;
    rig.WriteFile("k8031.sfr", Definitions(40));
    QVERIFY(rig.frame->RunCommand(ID_WATCH_SFR));
    CSfrWnd* window = rig.Sfr();
    QVERIFY(window != nullptr);
    rig.SetClientLines(window, 105);
    QCOMPARE(window->VisibleLines(), std::int16_t(10));

    // Eleven rows painted, the last one cut by the bottom edge.
    const int lh = window->LineHeight();
    QImage image = window->Client()->grab().toImage();
    QCOMPARE(image.height(), lh * 105 / 10);
    QVERIFY(DarkPixels(image, 10 * lh, image.height()) > 0);

    struct Step {
        int code;
        int position;
        int top;
    };
    const Step steps[] = {
        {sfr_scroll::kLineUp, 0, 0},
        {sfr_scroll::kPageDown, 0, 10},
        {sfr_scroll::kLineDown, 0, 11},
        {sfr_scroll::kPageUp, 0, 1},
        {sfr_scroll::kPageUp, 0, 0},
        {sfr_scroll::kThumbPosition, 25, 25},
        {sfr_scroll::kThumbTrack, 3, 25},
        {sfr_scroll::kEndScroll, 3, 25},
        {sfr_scroll::kTop, 0, 0},
        {sfr_scroll::kBottom, 0, 40},
        {sfr_scroll::kLineDown, 0, 40},
        {sfr_scroll::kPageDown, 0, 40},
        {sfr_scroll::kThumbPosition, 99, 40},
        {sfr_scroll::kPageUp, 0, 30},
        {sfr_scroll::kThumbPosition, -5, 0},
        {42, 7, 0},
    };
    PaintCounter paints(window->Client());
    int top = 0;
    for (const Step& step : steps) {
        const int before = paints.m_paints;
        window->OnVScroll(step.code, step.position);
        const QString where =
            QStringLiteral("code %1 position %2").arg(step.code).arg(step.position);
        QVERIFY2(window->Top() == step.top, qPrintable(where));
        QVERIFY2(window->ScrollBar()->sliderPosition() == step.top, qPrintable(where));
        // A repaint exactly when top moved, and at once.
        QVERIFY2(paints.m_paints - before == (step.top != top ? 1 : 0), qPrintable(where));
        top = step.top;
    }

    window->OnVScroll(sfr_scroll::kBottom, 0);
    image = window->Client()->grab().toImage();
    QCOMPARE(DarkPixels(image, 0, image.height()), 0);

    // The scroll bar's own actions take the same road.
    window->OnVScroll(sfr_scroll::kTop, 0);
    window->ScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
    QCOMPARE(window->Top(), std::int16_t(10));
    window->ScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
    QCOMPARE(window->Top(), std::int16_t(9));
    window->ScrollBar()->triggerAction(QAbstractSlider::SliderToMaximum);
    QCOMPARE(window->Top(), std::int16_t(40));

    // Dragging the thumb leaves the list until the thumb is let go.
    QScrollBar* bar = window->ScrollBar();
    bar->setSliderDown(true);
    bar->setSliderPosition(20);
    QCOMPARE(window->Top(), std::int16_t(40));
    bar->setSliderDown(false);
    QCOMPARE(window->Top(), std::int16_t(20));
    QCOMPARE(bar->sliderPosition(), 20);
}

void SfrMemTest::sfrWindowClicks() {
    Rig rig;
    rig.WriteFile("k8031.sfr", Definitions(40));
    rig.board.m_sfr[7] = 0x33;
    QVERIFY(rig.frame->RunCommand(ID_WATCH_SFR));
    CSfrWnd* window = rig.Sfr();
    QVERIFY(window != nullptr);
    rig.SetClientLines(window, 105);
    DialogScript script;
    PaintCounter paints(window->Client());
    const int lh = window->LineHeight();

    // With top 5, a click two and a bit lines down is entry 7.
    window->OnVScroll(sfr_scroll::kThumbPosition, 5);
    rig.line.ClearTrace();
    script.m_onValue = EnterHex(QStringLiteral("33"));
    int before = paints.m_paints;
    window->OnLButtonDown(QPoint(10, 2 * lh + lh / 5));
    QCOMPARE(script.m_valueRuns, 1);
    QCOMPARE(script.m_valueStart, QStringLiteral("33"));
    QVERIFY2(rig.line.Sent().empty(), "the same value sends nothing");
    QCOMPARE(paints.m_paints - before, 1);

    // Cancel sends nothing either.
    script.m_onValue = [](CValueDlg& d) { d.ClickButton(IDCANCEL); };
    window->OnLButtonDown(QPoint(10, 2 * lh));
    QVERIFY(rig.line.Sent().empty());

    // A new value: written at the entry's address, the table updated, the views refreshed.
    window->OnVScroll(sfr_scroll::kTop, 0);
    script.m_onValue = EnterHex(QStringLiteral("FF"));
    window->OnLButtonDown(QPoint(10, 0));
    QCOMPARE(Hex(rig.line.Sent()), QStringLiteral("9B 80 FF 81 97"));
    std::uint8_t value = 0;
    QCOMPARE(window->GetEditedEntry(value), std::int16_t(0));
    QCOMPARE(value, std::uint8_t(0xFF));
    QCOMPARE(rig.frame->SfrEntries()[0].m_value, std::uint8_t(0xFF));
    QCOMPARE(rig.board.m_sfr[0], std::uint8_t(0xFF));
    QCOMPARE(window->Entry(0).m_value, std::uint8_t(0xFF));
    QVERIFY(rig.boxes.Boxes().empty());

    // A real click on the client area takes the same road.
    script.m_onValue = EnterHex(QStringLiteral("40"));
    rig.line.ClearTrace();
    QTest::mouseClick(window->Client(), Qt::LeftButton, {}, QPoint(10, lh + lh / 2));
    QCOMPARE(Hex(rig.line.Sent()), QStringLiteral("9B 81 40 81 97"));
    QCOMPARE(window->GetEditedEntry(value), std::int16_t(1));

    // An SP the monitor could not stack on (on bank 0) is refused before it is sent.
    script.m_onValue = EnterHex(QStringLiteral("01"));
    rig.line.ClearTrace();
    QTest::mouseClick(window->Client(), Qt::LeftButton, {}, QPoint(10, lh + lh / 2));
    QVERIFY(rig.line.Sent().empty());
    QCOMPARE(rig.boxes.Texts().size(), 1);
    QVERIFY(rig.boxes.Texts().front().startsWith(QStringLiteral("Dieser Stackpointer")));
    QCOMPARE(rig.boxes.Boxes().front().m_icon, BoxIcon::Stop);
    QCOMPARE(rig.board.m_sfr[1], std::uint8_t(0x40));
    rig.boxes.Clear();

    // The wheel scrolls line by line.
    QWheelEvent wheel(QPointF(10, 10), window->Client()->mapToGlobal(QPointF(10, 10)), QPoint(),
                      QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(window->Client(), &wheel);
    QCOMPARE(window->Top(), std::int16_t(3));

    // Below the last entry: no dialog, but a repaint.
    window->OnVScroll(sfr_scroll::kThumbPosition, 38);
    const int runs = script.m_valueRuns;
    before = paints.m_paints;
    rig.line.ClearTrace();
    window->OnLButtonDown(QPoint(10, 3 * lh));
    QCOMPARE(script.m_valueRuns, runs);
    QCOMPARE(paints.m_paints - before, 1);
    QVERIFY(rig.line.Sent().empty());
}

void SfrMemTest::sfrWindowWriteFails() {
    Rig rig;
    rig.WriteFile("k8031.sfr", kSmallFile);
    rig.board.m_sfr[1] = 0x07;
    QVERIFY(rig.frame->RunCommand(ID_WATCH_SFR));
    CSfrWnd* window = rig.Sfr();
    QVERIFY(window != nullptr);
    DialogScript script;
    script.m_onValue = EnterHex(QStringLiteral("5A"));
    rig.board.SetRepliesLeft(0);
    rig.line.ClearTrace();
    window->OnLButtonDown(QPoint(10, window->LineHeight() + 1));
    QCOMPARE(Hex(rig.line.Sent()), QStringLiteral("9B 81 5A"));
    QCOMPARE(rig.boxes.Texts(), QStringList{QStringLiteral("Controller antwortet nicht!")});
    QCOMPARE(rig.boxes.Boxes().front().m_icon, BoxIcon::Stop);
    // The table keeps the old value; the window shows the entry until the next refresh.
    QCOMPARE(rig.frame->SfrEntries()[1].m_value, std::uint8_t(0x07));
    QCOMPARE(window->Entry(1).m_value, std::uint8_t(0x5A));

    // A definition below 80h can be edited as well.
    rig.board.SetRepliesLeft(-1);
    rig.line.ClearTrace();
    rig.boxes.Clear();
    window->OnLButtonDown(QPoint(10, 3 * window->LineHeight() + 1));
    QCOMPARE(Hex(rig.line.Sent()), QStringLiteral("9B 01 5A 81 97"));
    QCOMPARE(rig.frame->SfrEntries()[3].m_value, std::uint8_t(0x5A));
    QCOMPARE(window->Entry(3).m_value, std::uint8_t(0x5A));
}

void SfrMemTest::sfrCommandAgainKeepsScroll() {
    Rig rig;
    rig.WriteFile("k8031.sfr", Definitions(40));
    QVERIFY(rig.frame->RunCommand(ID_WATCH_SFR));
    CSfrWnd* window = rig.Sfr();
    QVERIFY(window != nullptr);
    window->OnVScroll(sfr_scroll::kThumbPosition, 12);
    rig.board.m_sfr[3] = 0x42;
    QVERIFY(rig.frame->RunCommand(ID_WATCH_SFR));
    QCOMPARE(rig.Sfr(), window);
    QCOMPARE(rig.SubWindows(), 1);
    QCOMPARE(window->Top(), std::int16_t(12));
    QCOMPARE(window->Entry(3).m_value, std::uint8_t(0x42));
}

void SfrMemTest::sfrReadFailsAtOpen() {
    Rig rig;
    rig.WriteFile("k8031.sfr", kSmallFile);
    rig.board.SetRepliesLeft(0);
    QVERIFY(rig.frame->RunCommand(ID_WATCH_SFR));
    QCOMPARE(rig.boxes.Texts(), QStringList{QStringLiteral("Controller antwortet nicht!")});
    // The probe failed, so the block was not asked for; the window shows the table as read.
    QCOMPARE(Hex(rig.line.Sent()), QStringLiteral("81"));
    CSfrWnd* window = rig.Sfr();
    QVERIFY(window != nullptr);
    QCOMPARE(window->Count(), std::int16_t(4));
    QCOMPARE(window->Entry(0).m_value, std::uint8_t(0));
}

void SfrMemTest::refreshViewsTakesSfrValues() {
    Rig rig;
    rig.WriteFile("k8031.sfr", kSmallFile);
    rig.frame->RefreshViews();
    QVERIFY2(rig.line.Sent().empty(), "no window open: nothing read");

    QVERIFY(rig.frame->RunCommand(ID_WATCH_SFR));
    CSfrWnd* window = rig.Sfr();
    QVERIFY(window != nullptr);
    rig.board.m_sfr[0x00] = 0x11;
    rig.board.m_sfr[0x01] = 0x22;
    rig.board.m_sfr[0x60] = 0x33;
    rig.line.ClearTrace();
    rig.frame->RefreshViews();
    QCOMPARE(Hex(rig.line.Sent()), QStringLiteral("81 97"));
    QCOMPARE(window->Entry(0).m_value, std::uint8_t(0x11));
    QCOMPARE(window->Entry(1).m_value, std::uint8_t(0x22));
    QCOMPARE(window->Entry(2).m_value, std::uint8_t(0x33));
    QCOMPARE(window->Entry(3).m_value, std::uint8_t(0));
    QCOMPARE(rig.frame->SfrEntries()[2].m_value, std::uint8_t(0x33));

    // A failed read: one message, the window keeps its values.
    rig.board.SetRepliesLeft(0);
    rig.frame->RefreshViews();
    QCOMPARE(rig.boxes.Texts(), QStringList{QStringLiteral("Controller antwortet nicht!")});
    QCOMPARE(window->Entry(0).m_value, std::uint8_t(0x11));
}

void SfrMemTest::controllerTypeChange() {
    Rig rig;
    rig.WriteFile("k8031.sfr", kSmallFile);
    rig.WriteFile("k80535.sfr", Definitions(40));

    // Closed: only the check mark moves.
    QVERIFY(rig.frame->RunCommand(ID_TYPE_80535));
    QCOMPARE(static_cast<int>(rig.frame->ControllerType()), 3);
    QCOMPARE(rig.SubWindows(), 0);
    QVERIFY(rig.line.Sent().empty());
    QVERIFY(rig.frame->Action(ID_TYPE_80535)->isChecked());

    // Open: closed and made anew for the new file, at the first line again.
    QVERIFY(rig.frame->RunCommand(ID_TYPE_8031));
    QVERIFY(rig.frame->RunCommand(ID_WATCH_SFR));
    QCOMPARE(rig.Sfr()->Count(), std::int16_t(4));
    rig.Sfr()->OnVScroll(sfr_scroll::kBottom, 0);
    rig.line.ClearTrace();
    QVERIFY(rig.frame->RunCommand(ID_TYPE_80535));
    QCOMPARE(rig.SubWindows(), 1);
    QCOMPARE(rig.frame->MdiArea()->subWindowList().size(), qsizetype(1));
    CSfrWnd* window = rig.Sfr();
    QVERIFY(window != nullptr);
    QCOMPARE(window->Count(), std::int16_t(40));
    QCOMPARE(window->Top(), std::int16_t(0));
    QCOMPARE(window->geometry().topLeft(), QPoint(249, 0));
    QCOMPARE(Hex(rig.line.Sent()), QStringLiteral("81 97"));

    // The same type again still re-opens the window.
    window->OnVScroll(sfr_scroll::kThumbPosition, 7);
    QVERIFY(rig.frame->RunCommand(ID_TYPE_80535));
    QCOMPARE(rig.SubWindows(), 1);
    QCOMPARE(rig.Sfr()->Top(), std::int16_t(0));

    // A type without a file: the message, and the window stays closed.
    QVERIFY(rig.frame->RunCommand(ID_TYPE_8032));
    QCOMPARE(rig.boxes.Texts(),
             QStringList{QStringLiteral("Symboldatei k8032.sfr kann nicht geöffnet werden")});
    QCOMPARE(rig.frame->SfrWndOpen(), std::int16_t(0));
    QCOMPARE(rig.SubWindows(), 0);

    // The user closes the window: the flag clears, and the type change opens nothing.
    QVERIFY(rig.frame->RunCommand(ID_TYPE_8031));
    QVERIFY(rig.frame->RunCommand(ID_WATCH_SFR));
    QVERIFY(rig.Sfr() != nullptr);
    rig.Sfr()->close();
    QCOMPARE(rig.frame->SfrWndOpen(), std::int16_t(0));
    QApplication::processEvents();
    rig.line.ClearTrace();
    QVERIFY(rig.frame->RunCommand(ID_TYPE_80535));
    QCOMPARE(rig.SubWindows(), 0);
    QVERIFY(rig.line.Sent().empty());
}

void SfrMemTest::shippedFilesOpen() {
    const QByteArray bin = qgetenv("ZANDREL_BIN_DIR");
    // CTest names the build's bin directory, where the shipped SFR files are copied.
    QVERIFY2(!bin.isEmpty(), "ZANDREL_BIN_DIR must name the build's bin directory");
    Rig rig;
    // Copies in the rig's own program directory: the frame saves its settings there.
    for (const char* name : {"k8031.sfr", "k8032.sfr", "k80535.sfr"}) {
        const QString file = QString::fromLatin1(name);
        QVERIFY(QFile::copy(QString::fromLocal8Bit(bin) + QLatin1Char('/') + file,
                            rig.dir.filePath(file)));
    }
    for (const int id : {ID_TYPE_8031, ID_TYPE_8032, ID_TYPE_80535}) {
        QVERIFY(rig.frame->RunCommand(id));
        if (rig.Sfr() == nullptr) {
            QVERIFY(rig.frame->RunCommand(ID_WATCH_SFR));
        }
        QVERIFY2(rig.boxes.Boxes().empty(), qPrintable(rig.boxes.Texts().join("; ")));
        QVERIFY(rig.Sfr() != nullptr);
        QVERIFY(rig.Sfr()->Count() > 10);
    }
}

void SfrMemTest::memoryListLines_data() {
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("internal");
    QTest::addColumn<int>("others");
    QTest::newRow("0000") << 0x0000 << 8 << 8;
    QTest::newRow("00FC") << 0x00FC << 4 << 8;
    QTest::newRow("00FE") << 0x00FE << 2 << 8;
    QTest::newRow("0100") << 0x0100 << 0 << 8;
    QTest::newRow("FFFC") << 0xFFFC << 0 << 4;
    QTest::newRow("FFFF") << 0xFFFF << 0 << 1;
}

void SfrMemTest::memoryListLines() {
    QFETCH(int, start);
    QFETCH(int, internal);
    QFETCH(int, others);
    Rig rig;
    rig.frame->SetMemoryAddress(static_cast<std::uint16_t>(start));
    DialogScript script;
    QStringList in, ex, pr;
    QString field;
    script.m_onMemory = [&](CMemoryDlg& dialog) {
        in = Lines(dialog.List(CMemoryDlg::kInternalListId));
        ex = Lines(dialog.List(CMemoryDlg::kExternalListId));
        pr = Lines(dialog.List(CMemoryDlg::kProgramListId));
        field = dialog.ItemText(CMemoryDlg::kAddressId);
        dialog.ClickButton(IDOK);
    };
    QVERIFY(rig.frame->RunCommand(ID_WATCH_MEMORY));
    QCOMPARE(script.m_memoryRuns, 1);
    QCOMPARE(field, QStringLiteral("%1").arg(start, 4, 16, QLatin1Char('0')).toUpper());
    QCOMPARE(in.size(), internal);
    QCOMPARE(ex.size(), others);
    QCOMPARE(pr.size(), others);
    for (int i = 0; i < others; ++i) {
        const int address = start + i;
        const int code = address >= 0x8000 ? rig.board.m_xram[address] : rig.board.m_code[address];
        QCOMPARE(
            ex[i],
            QStringLiteral("%1").arg(rig.board.m_xram[address], 2, 16, QLatin1Char('0')).toUpper());
        QCOMPARE(pr[i], QStringLiteral("%1").arg(code, 2, 16, QLatin1Char('0')).toUpper());
    }
    for (int i = 0; i < internal; ++i) {
        QCOMPARE(in[i], QStringLiteral("%1")
                            .arg(rig.board.m_iram[start + i], 2, 16, QLatin1Char('0'))
                            .toUpper());
    }
    QVERIFY(rig.boxes.Boxes().empty());
}

void SfrMemTest::memoryReadsOnTheLine() {
    Rig rig;
    DialogScript script;
    script.m_onMemory = [](CMemoryDlg& dialog) { dialog.ClickButton(IDCANCEL); };

    // First run: addresses 0 to 7 of all three spaces, before the dialog shows.
    QVERIFY(rig.frame->RunCommand(ID_WATCH_MEMORY));
    QString expected;
    for (int a = 0; a < 8; ++a) {
        expected += QStringLiteral("A5 %1 A1 00 %1 A9 00 %1 ").arg(a, 2, 16, QLatin1Char('0'));
    }
    QCOMPARE(Hex(rig.line.Sent()), expected.trimmed().toUpper());

    // 00FEh: internal RAM only for FEh and FFh.
    rig.frame->SetMemoryAddress(0x00FE);
    rig.line.ClearTrace();
    QVERIFY(rig.frame->RunCommand(ID_WATCH_MEMORY));
    expected = QStringLiteral("A5 FE A1 00 FE A9 00 FE A5 FF A1 00 FF A9 00 FF");
    for (int a = 0; a < 6; ++a) {
        expected += QStringLiteral(" A1 01 %1 A9 01 %1").arg(a, 2, 16, QLatin1Char('0'));
    }
    QCOMPARE(Hex(rig.line.Sent()), expected);

    // FFFCh: the reads run on past the top to 0000h-0003h, internal RAM included there.
    rig.frame->SetMemoryAddress(0xFFFC);
    rig.line.ClearTrace();
    QVERIFY(rig.frame->RunCommand(ID_WATCH_MEMORY));
    const QString sent = Hex(rig.line.Sent());
    QVERIFY(sent.startsWith(QStringLiteral("A9 FF FC A9 FF FC A9 FF FD")));
    QVERIFY(sent.contains(QStringLiteral("A9 FF FF A9 FF FF A5 00 A1 00 00 A9 00 00")));
    QVERIFY(sent.endsWith(QStringLiteral("A5 03 A1 00 03 A9 00 03")));
    QCOMPARE(sent.count(QStringLiteral("A5")), 4);
}

void SfrMemTest::memoryRefusals() {
    Rig rig;
    DialogScript script;
    QStringList before, after;
    int texts = 0;
    script.m_onMemory = [&](CMemoryDlg& dialog) {
        before = Lines(dialog.List(CMemoryDlg::kExternalListId));
        for (const char* typed : {"", "12G", "12345", " 12", "0x1"}) {
            rig.line.ClearTrace();
            dialog.SetItemText(CMemoryDlg::kAddressId, QString::fromLatin1(typed));
            dialog.ClickButton(CMemoryDlg::kRefreshId);
            QVERIFY2(rig.line.Sent().empty(), typed);
            QCOMPARE(dialog.StartAddress(), std::uint16_t(0));
            ++texts;
        }
        after = Lines(dialog.List(CMemoryDlg::kExternalListId));

        // 12 shows bytes from 0012h and the field keeps what was typed.
        rig.line.ClearTrace();
        dialog.SetItemText(CMemoryDlg::kAddressId, QStringLiteral("12"));
        dialog.ClickButton(CMemoryDlg::kRefreshId);
        QCOMPARE(dialog.StartAddress(), std::uint16_t(0x12));
        QCOMPARE(dialog.ItemText(CMemoryDlg::kAddressId), QStringLiteral("12"));
        QVERIFY(Hex(rig.line.Sent()).startsWith(QStringLiteral("A5 12 A1 00 12 A9 00 12")));
        QCOMPARE(
            Lines(dialog.List(CMemoryDlg::kInternalListId)).front(),
            QStringLiteral("%1").arg(rig.board.m_iram[0x12], 2, 16, QLatin1Char('0')).toUpper());
        dialog.ClickButton(IDCANCEL);
    };
    QVERIFY(rig.frame->RunCommand(ID_WATCH_MEMORY));
    QCOMPARE(texts, 5);
    QCOMPARE(after, before);
    QCOMPARE(
        rig.boxes.Texts(),
        (QStringList{QStringLiteral("Adresse maximal 4 stellig eingeben"),
                     QStringLiteral("Ungültige Adresse"), QStringLiteral("Ungültige Adresse"),
                     QStringLiteral("Ungültige Adresse"), QStringLiteral("Ungültige Adresse")}));
    for (const RecordedBox& box : rig.boxes.Boxes()) {
        QCOMPARE(box.m_caption, QStringLiteral("Fehler"));
        QCOMPARE(box.m_icon, BoxIcon::Stop);
    }
}

void SfrMemTest::memoryEdits() {
    Rig rig;
    DialogScript script;
    rig.board.m_xram[0x2002] = 0x11;
    rig.board.m_iram[0x31] = 0x22;
    script.m_onMemory = [&](CMemoryDlg& dialog) {
        dialog.SetItemText(CMemoryDlg::kAddressId, QStringLiteral("2000"));
        dialog.ClickButton(CMemoryDlg::kRefreshId);

        // The third external line becomes 5A on the board and in the list.
        QListWidget* external = dialog.List(CMemoryDlg::kExternalListId);
        external->setCurrentRow(2);
        script.m_onChange = EnterChange(QStringLiteral("5A"));
        rig.line.ClearTrace();
        dialog.OnExternDblClk();
        QCOMPARE(script.m_changeStart, QStringLiteral("11"));
        QCOMPARE(Hex(rig.line.Sent()), QStringLiteral("A3 20 02 5A"));
        QCOMPARE(rig.board.m_xram[0x2002], std::uint8_t(0x5A));
        QCOMPARE(Lines(external).at(2), QStringLiteral("5A"));

        // The lists are rebuilt without a selection. An unusable entry writes the old byte.
        QCOMPARE(external->currentRow(), -1);
        external->setCurrentRow(2);
        script.m_onChange = EnterChange(QStringLiteral("1FF"));
        rig.line.ClearTrace();
        dialog.OnExternDblClk();
        QCOMPARE(Hex(rig.line.Sent()), QStringLiteral("A3 20 02 5A"));
        QCOMPARE(rig.boxes.Texts(), QStringList{QStringLiteral("Ungültiger Wert")});

        // Cancel in the change dialog writes nothing.
        script.m_onChange = [](CChangeDlg& d) { d.ClickButton(IDCANCEL); };
        external->setCurrentRow(2);
        rig.line.ClearTrace();
        dialog.OnExternDblClk();
        QVERIFY(rig.line.Sent().empty());

        // Internal RAM: A7 with the low address byte.
        dialog.SetItemText(CMemoryDlg::kAddressId, QStringLiteral("30"));
        dialog.ClickButton(CMemoryDlg::kRefreshId);
        dialog.List(CMemoryDlg::kInternalListId)->setCurrentRow(1);
        script.m_onChange = EnterChange(QStringLiteral("a7"));
        rig.line.ClearTrace();
        dialog.OnInternDblClk();
        QCOMPARE(script.m_changeStart, QStringLiteral("22"));
        QCOMPARE(Hex(rig.line.Sent()), QStringLiteral("A7 31 A7"));
        QCOMPARE(rig.board.m_iram[0x31], std::uint8_t(0xA7));

        // No selection, or no internal lines past FFh: nothing happens.
        const int runs = script.m_changeRuns;
        dialog.List(CMemoryDlg::kExternalListId)->setCurrentRow(-1);
        dialog.OnExternDblClk();
        dialog.SetItemText(CMemoryDlg::kAddressId, QStringLiteral("100"));
        dialog.ClickButton(CMemoryDlg::kRefreshId);
        QCOMPARE(dialog.List(CMemoryDlg::kInternalListId)->count(), 0);
        rig.line.ClearTrace();
        dialog.OnInternDblClk();
        QCOMPARE(script.m_changeRuns, runs);
        QVERIFY(rig.line.Sent().empty());

        // A space the dialog does not know: its internal error, nothing on the line.
        rig.boxes.Clear();
        dialog.Rows().m_editedSpace = 2;
        rig.frame->SendMessage(WM_MEMORY_WRITE);
        QVERIFY(rig.line.Sent().empty());
        QCOMPARE(rig.boxes.Texts(), QStringList{QStringLiteral("Interner Fehler: dialoge")});
        QCOMPARE(rig.boxes.Boxes().front().m_icon, BoxIcon::None);
        QCOMPARE(rig.boxes.Boxes().front().m_caption, QStringLiteral("Fehler"));
        dialog.ClickButton(IDCANCEL);
    };
    QVERIFY(rig.frame->RunCommand(ID_WATCH_MEMORY));
    QCOMPARE(script.m_memoryRuns, 1);
    // Changes stay on the board after Cancel.
    QCOMPARE(rig.board.m_xram[0x2002], std::uint8_t(0x5A));
}

void SfrMemTest::memoryEnterRefreshes() {
    Rig rig;
    DialogScript script;
    script.m_onMemory = [&](CMemoryDlg& dialog) {
        dialog.show();
        dialog.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        QWidget* field = dialog.Item(CMemoryDlg::kAddressId);
        field->setFocus();
        QCOMPARE(QApplication::focusWidget(), field);
        dialog.SetItemText(CMemoryDlg::kAddressId, QStringLiteral("2a"));
        rig.line.ClearTrace();
        QTest::keyClick(field, Qt::Key_Return);
        QCOMPARE(dialog.StartAddress(), std::uint16_t(0x2A));
        QVERIFY(Hex(rig.line.Sent()).startsWith(QStringLiteral("A5 2A A1 00 2A A9 00 2A")));
        QVERIFY(dialog.isVisible());
        dialog.ClickButton(IDOK);
    };
    QVERIFY(rig.frame->RunCommand(ID_WATCH_MEMORY));
    QCOMPARE(rig.frame->MemoryAddress(), std::uint16_t(0x2A));
}

void SfrMemTest::memoryKeptAddress() {
    Rig rig;
    DialogScript script;
    const auto refreshTo = [](const QString& text, int button) {
        return [text, button](CMemoryDlg& dialog) {
            dialog.SetItemText(CMemoryDlg::kAddressId, text);
            dialog.ClickButton(CMemoryDlg::kRefreshId);
            dialog.ClickButton(button);
        };
    };
    script.m_onMemory = refreshTo(QStringLiteral("2000"), IDCANCEL);
    QVERIFY(rig.frame->RunCommand(ID_WATCH_MEMORY));
    QCOMPARE(rig.frame->MemoryAddress(), std::uint16_t(0));

    script.m_onMemory = refreshTo(QStringLiteral("2000"), IDOK);
    QVERIFY(rig.frame->RunCommand(ID_WATCH_MEMORY));
    QCOMPARE(rig.frame->MemoryAddress(), std::uint16_t(0x2000));

    // Typed but not refreshed: the address last taken is kept.
    script.m_onMemory = [](CMemoryDlg& dialog) {
        QCOMPARE(dialog.ItemText(CMemoryDlg::kAddressId), QStringLiteral("2000"));
        dialog.SetItemText(CMemoryDlg::kAddressId, QStringLiteral("3000"));
        dialog.ClickButton(IDOK);
    };
    rig.line.ClearTrace();
    QVERIFY(rig.frame->RunCommand(ID_WATCH_MEMORY));
    QVERIFY(Hex(rig.line.Sent()).startsWith(QStringLiteral("A1 20 00 A9 20 00")));
    QCOMPARE(rig.frame->MemoryAddress(), std::uint16_t(0x2000));
    QVERIFY(rig.boxes.Boxes().empty());
}

void SfrMemTest::memoryFailures() {
    Rig rig;
    DialogScript script;
    script.m_onMemory = [](CMemoryDlg& dialog) { dialog.ClickButton(IDCANCEL); };

    // The board silent: three messages for the first address, then the dialog opens.
    rig.board.SetRepliesLeft(0);
    QVERIFY(rig.frame->RunCommand(ID_WATCH_MEMORY));
    QCOMPARE(script.m_memoryRuns, 1);
    QCOMPARE(rig.boxes.Texts(), QStringList(3, QStringLiteral("Controller antwortet nicht!")));
    QCOMPARE(Hex(rig.line.Sent()), QStringLiteral("A5 00 A1 00 00 A9 00 00"));

    // With the SFR window open, the refresh after the dialog reports once more.
    rig.WriteFile("k8031.sfr", kSmallFile);
    rig.board.SetRepliesLeft(-1);
    QVERIFY(rig.frame->RunCommand(ID_WATCH_SFR));
    rig.board.SetRepliesLeft(0);
    rig.boxes.Clear();
    QVERIFY(rig.frame->RunCommand(ID_WATCH_MEMORY));
    QCOMPARE(rig.boxes.Boxes().size(), std::size_t(4));

    // A failure in the third row ends the reading after that row's reads.
    rig.frame->SetMemoryAddress(0x0100);
    rig.board.SetRepliesLeft(5);
    rig.boxes.Clear();
    rig.frame->SfrWnd()->close();
    rig.line.ClearTrace();
    QVERIFY(rig.frame->RunCommand(ID_WATCH_MEMORY));
    QCOMPARE(Hex(rig.line.Sent()),
             QStringLiteral("A1 01 00 A9 01 00 A1 01 01 A9 01 01 A1 01 02 A9 01 02"));
    QCOMPARE(rig.boxes.Boxes().size(), std::size_t(1));

    // A failed write: its message, and the list shows the value entered.
    rig.board.SetRepliesLeft(-1);
    rig.boxes.Clear();
    script.m_onMemory = [&](CMemoryDlg& dialog) {
        rig.board.SetRepliesLeft(0);
        dialog.List(CMemoryDlg::kExternalListId)->setCurrentRow(0);
        script.m_onChange = EnterChange(QStringLiteral("77"));
        dialog.OnExternDblClk();
        QCOMPARE(Lines(dialog.List(CMemoryDlg::kExternalListId)).front(), QStringLiteral("77"));
        dialog.ClickButton(IDOK);
    };
    QVERIFY(rig.frame->RunCommand(ID_WATCH_MEMORY));
    QCOMPARE(rig.boxes.Texts(), QStringList{QStringLiteral("Controller antwortet nicht!")});
    QCOMPARE(rig.frame->MemoryAddress(), std::uint16_t(0x0100));
}

} // namespace zandrel

using namespace zandrel;

QTEST_MAIN(SfrMemTest)
#include "sfrmem_test.moc"
