// The register window (layout, hit test, painting, its requests) and the download window.

#include "debug_fixture.h"

namespace zandrel {

// Checks the layout twice: as numbers from BuildRegisterFields(16), where each edge can be worked
// out by hand, and as pixels painted with the window's real line height h, which depends on the
// font. The rows are multiples of half a line: the PC field runs from 4h to 5.5h, A to PSW from
// 5.5h to 8.5h, R0 to R7 from 8.5h to 11.5h. For h = 16 that gives 64, 88, 136 and 184.
void DebugTest::StatusWindowLayout() {
    OpenFile(m_goodHex);
    CStatusWnd* window = m_frame->StatusWnd();
    const int h = window->LineHeight();
    QVERIFY(h > 0);
    QCOMPARE(window->geometry(), QRect(0, 0, 248, 16 * h + 3));
    QCOMPARE(window->windowTitle(), QStringLiteral("Status"));

    // The fields for h = 16, as the grid's numbers give them.
    const RegisterFields f16 = BuildRegisterFields(16);
    struct Cell {
        int m_index;
        int m_l, m_t, m_r, m_b;
        const char* m_name;
    };
    const Cell cells[] = {
        {kFieldA, 0, 88, 30, 136, "A"},          {kFieldB, 30, 88, 60, 136, "B"},
        {kFieldSp, 60, 88, 90, 136, "SP"},       {kFieldDptr, 90, 88, 150, 136, "DPTR"},
        {kFieldPsw, 150, 88, 240, 136, "PSW"},   {kFieldR0, 0, 136, 30, 184, "R0"},
        {kFieldR0 + 3, 90, 136, 120, 184, "R3"}, {kFieldR7, 210, 136, 240, 184, "R7"},
        {kFieldPc, 0, 64, 240, 88, "PC"}};
    for (const Cell& c : cells) {
        const RegisterField& field = f16[static_cast<std::size_t>(c.m_index)];
        QCOMPARE(QString::fromStdString(field.m_name), QString::fromLatin1(c.m_name));
        // QRect counts its second corner point as inside, so these rectangles are a pixel wider
        // and higher than the field. Both sides are built the same way, so the comparison still
        // comes down to the four edges.
        QCOMPARE(QRect(QPoint(field.m_left, field.m_top), QPoint(field.m_right, field.m_bottom)),
                 QRect(QPoint(c.m_l, c.m_t), QPoint(c.m_r, c.m_b)));
    }
    // An odd h truncates: 5.5 x 15 = 82.
    QCOMPARE(int(BuildRegisterFields(15)[kFieldA].m_top), 82);
    QCOMPARE(StatusWndOuterHeight(16), 259);

    // The client area lies inside the outer edges.
    const QRect client(window->Client()->mapTo(window, QPoint(0, 0)), window->Client()->size());
    QVERIFY(window->rect().contains(client));
    // The client may lose some pixels to the frame, but it must keep the rows down to 13h and
    // nearly the full 240-pixel grid.
    QVERIFY(client.width() >= 230 && client.height() >= 13 * h);

    // The grid lines as painted, for the window's own h (the frame may clip the last ones).
    QImage image(260, 16 * h, QImage::Format_RGB32);
    // A new QImage holds undefined pixels. The white ground makes the checks for "not dark" mean
    // something.
    image.fill(Qt::white);
    {
        // The inner block ends the painter before the image is read.
        QPainter painter(&image);
        painter.setFont(window->Client()->font());
        window->OnPaint(painter);
    }
    // The numbers are half lines: 5 stands for 2.5h and 29 for 14.5h. With h = 16 the lines lie at
    // y = 40, 88, 136, 184 and 232. Multiplying before halving truncates an odd h the same way as
    // the fields do.
    for (const int halves : {5, 11, 17, 23, 29}) {
        const int y = halves * h / 2;
        QVERIFY2(IsDark(image.pixel(2, y)) && IsDark(image.pixel(237, y)),
                 qPrintable(QStringLiteral("horizontal line at %1").arg(y)));
        // Two pixels below a line the ground must be clear again, so a thick bar or a filled area
        // does not pass as a line. The height test comes first because pixel() must not be asked
        // for a row outside the image.
        QVERIFY(y + 2 >= image.height() || !IsDark(image.pixel(2, y + 2)));
    }
    // The vertical lines are probed per band, since the cells differ from row to row. The right
    // edge at x = 240 runs from the top down to the last horizontal line at 14.5h, and x = 241
    // must be clear, so it is one pixel wide.
    QVERIFY(IsDark(image.pixel(240, 5)));
    QVERIFY(IsDark(image.pixel(240, 29 * h / 2 - 2)));
    QVERIFY(IsDark(image.pixel(180, 2)));
    QVERIFY(!IsDark(image.pixel(180, 5 * h / 2 + 3))); // no line at 180 in the state rows
    QVERIFY(IsDark(image.pixel(120, 9 * h)));          // R3 | R4
    QVERIFY(!IsDark(image.pixel(146, 7 * h + h / 2))); // DPTR spans 90..150
    QVERIFY(IsDark(image.pixel(210, 12 * h + 1)));
    QVERIFY(!IsDark(image.pixel(241, 5)));
}

// A point hits a field when it lies strictly between the edges; a point on an edge belongs to no
// field. That way a shared line never has to choose between two neighbours.
void DebugTest::StatusWindowHitTest() {
    const RegisterFields fields = BuildRegisterFields(16);
    struct Probe {
        int m_x, m_y, m_index;
    };
    // At y = 112, x = 29 is A, x = 30 is the shared line and gives -1, and x = 31 is B. Downwards,
    // A takes 89 to 135, 136 is the line, and 137 is already R0. The state rows above the PC field
    // and the bit rows below y = 184 give -1 as well.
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
    CStatusWnd* window = m_frame->StatusWnd();
    const int h = window->LineHeight();
    TargetRegisters registers;
    registers.m_a = 0x0A;
    registers.m_dptr = 0x00FF;
    // 0x81 is 1000 0001 in binary: bit 7 (CY) and bit 0 (P) are set, so the first and the last
    // flag must turn red and the six between them stay black.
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
    // Each area keeps clear of the grid lines at multiples of 30, which would count as dark pixels
    // and spoil the test for a red name. The first one covers x = 5 to 26, short of the line at
    // 30.
    for (const FlagCell& flag : flags) {
        const QRect area(flag.m_x, 13 * h, flag.m_width, h);
        const int red = CountPixels(image, area, IsRed);
        const int dark = CountPixels(image, area, IsDark);
        if (flag.m_red) {
            QVERIFY2(red > 3 && dark == 0, qPrintable(QStringLiteral("red at %1").arg(flag.m_x)));
        } else {
            QVERIFY2(red == 0 && dark > 3, qPrintable(QStringLiteral("black at %1").arg(flag.m_x)));
        }
    }
    // Everything else is black: the bit numbers, the values.
    QCOMPARE(CountPixels(image, QRect(0, 0, 240, 13 * h), IsRed), 0);

    // With no bit set the whole window must be free of red, which also shows that a flag goes back
    // to black when its bit is cleared.
    registers.m_psw = 0x00;
    window->SetRegisters(registers);
    QCOMPARE(CountPixels(Render(window->Client()), QRect(0, 0, 248, 16 * h), IsRed), 0);

    // The texts in their rows: something is drawn where a text stands, nothing in an empty
    // state row.
    window->SetStatusText(QString());
    const QImage blank = Render(window->Client());
    // The strip starts one pixel below the row's top and is two pixels lower than the row, so that
    // parts of neighbouring texts do not count.
    QCOMPARE(CountPixels(blank, QRect(3, 3 * h + 1, 170, h - 2), IsDark), 0);
    QVERIFY(CountPixels(blank, QRect(5, 4 * h + 1, 100, h - 2), IsDark) > 10); // PC:  8000H
    QVERIFY(CountPixels(blank, QRect(185, h, 50, h), IsDark) > 5);             // 1234
}

// Each step queues the dialog's handler and the line's answers before the click, because the
// dialog and the transfer both run inside mouseClick. The steps build on each other: the A of 5A
// and the PSW of 18 written early on come back in the later replies.
void DebugTest::StatusWindowRequests() {
    OpenFile(m_goodHex);
    CStatusWnd* window = m_frame->StatusWnd();
    const int h = window->LineHeight();
    // Takes away the bytes sent while the file was opened, so that the next Sent() holds the
    // request alone.
    Sent();

    // A: the dialog starts on the value; OK writes the whole register set.
    QString start;
    m_dialogs->Then([&](CDialogTemplate& dialog) {
        start = dialog.ItemText(CChangeDlg::kValueEdit);
        dialog.SetItemText(CChangeDlg::kValueEdit, QStringLiteral("5a"));
        dialog.ClickButton(IDOK);
    });
    // The write request is 15 bytes long, the code 9F and 14 values, and is acknowledged with 'U'.
    // The single byte 9D then asks for the registers, and the reply to it brings the new A into
    // the frame. The word 1234 travels high byte first.
    m_line->Answer(15, {'U'});
    m_line->Answer(1, RegisterReply(0x5A));
    QTest::mouseClick(window->Client(), Qt::LeftButton, {}, QPoint(15, 7 * h));
    QCOMPARE(start, QStringLiteral("01"));
    QCOMPARE(Sent(), (Bytes{0x9F, 0x5A, 0x02, 0x07, 0x12, 0x34, 0x00, 0x10, 0x11, 0x12, 0x13, 0x14,
                            0x15, 0x16, 0x17, 0x9D}));
    QCOMPARE(m_frame->Registers().m_a, std::uint8_t{0x5A});

    // PSW alone, as SFR D0h, then the registers twice (read back, refresh).
    m_dialogs->Then([&](CDialogTemplate& dialog) {
        start = dialog.ItemText(CChangeDlg::kValueEdit);
        dialog.SetItemText(CChangeDlg::kValueEdit, QStringLiteral("18"));
        dialog.ClickButton(IDOK);
    });
    m_line->Answer(3, {'U'});
    // Two replies are queued because 9D goes out twice after a PSW write; the expected bytes below
    // end in both of them.
    m_line->Answer(1, RegisterReply(0x5A, 0x18));
    m_line->Answer(1, RegisterReply(0x5A, 0x18));
    QTest::mouseClick(window->Client(), Qt::LeftButton, {}, QPoint(200, 7 * h));
    QCOMPARE(start, QStringLiteral("00"));
    QCOMPARE(Sent(), (Bytes{0x9B, 0xD0, 0x18, 0x9D, 0x9D}));
    QCOMPARE(m_frame->Registers().m_psw, std::uint8_t{0x18});

    // DPTR is a word; unchanged, OK still sends the request.
    m_dialogs->Then([&](CDialogTemplate& dialog) {
        start = dialog.ItemText(CChangeDlg::kValueEdit);
        dialog.ClickButton(IDOK);
    });
    m_line->Answer(15, {'U'});
    m_line->Answer(1, RegisterReply(0x5A, 0x18));
    QTest::mouseClick(window->Client(), Qt::LeftButton, {}, QPoint(120, 7 * h));
    QCOMPARE(start, QStringLiteral("1234"));
    // 15 bytes of the write request and the 9D of the refresh.
    QCOMPARE(Sent().size(), std::size_t{16});

    // The PC stays in the window, but the request goes out all the same.
    m_dialogs->Then([&](CDialogTemplate& dialog) {
        start = dialog.ItemText(CChangeDlg::kValueEdit);
        dialog.SetItemText(CChangeDlg::kValueEdit, QStringLiteral("0123"));
        dialog.ClickButton(IDOK);
    });
    m_line->Answer(15, {'U'});
    m_line->Answer(1, RegisterReply(0x5A, 0x18));
    QTest::mouseClick(window->Client(), Qt::LeftButton, {}, QPoint(100, 4 * h + h / 2));
    QCOMPARE(start, QStringLiteral("8000"));
    // The refresh after the write has already run here, so this also shows that a register reply
    // does not put the old 8000 back.
    QCOMPARE(window->PcText(), QStringLiteral("0123"));
    QCOMPARE(window->GetPC(), std::uint16_t{0x0123});
    QCOMPARE(Sent().front(), std::uint8_t{0x9F});

    // A failed write: the link's message, no refresh, the window keeps the entry.
    m_dialogs->Then([&](CDialogTemplate& dialog) {
        dialog.SetItemText(CChangeDlg::kValueEdit, QStringLiteral("77"));
        dialog.ClickButton(IDOK);
    });
    // No answer is queued, so the write gets no 'U'. The 15 bytes without a following 9D show that
    // the refresh was left out.
    QTest::mouseClick(window->Client(), Qt::LeftButton, {}, QPoint(225, 10 * h));
    QCOMPARE(Sent().size(), std::size_t{15});
    QCOMPARE(m_boxes->Texts(), QStringList({QStringLiteral("Controller antwortet nicht!")}));
    // Read from the window and not from the frame, since the entry is kept in the window although
    // the target never confirmed it.
    TargetRegisters shown;
    window->GetRegisters(shown);
    QCOMPARE(shown.m_r[7], std::uint8_t{0x77});

    // A failed PSW write skips the read-back.
    m_boxes->Clear();
    // OK on the untouched value: the PSW is still 18 from the step above, so 18 is what goes out.
    m_dialogs->Then([&](CDialogTemplate& dialog) { dialog.ClickButton(IDOK); });
    QTest::mouseClick(window->Client(), Qt::LeftButton, {}, QPoint(200, 7 * h));
    QCOMPARE(Sent(), (Bytes{0x9B, 0xD0, 0x18}));
    QCOMPARE(m_boxes->Texts(), QStringList({QStringLiteral("Controller antwortet nicht!")}));
}

void DebugTest::StatusWindowCancelSendsNothing() {
    OpenFile(m_goodHex);
    CStatusWnd* window = m_frame->StatusWnd();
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
    // The window is painted again even after Cancel, while A keeps its old value 01.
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
    QPointer<CStatusWnd> window = m_frame->StatusWnd();
    QVERIFY(window->close());
    QCOMPARE(m_frame->StatusWndOpen(), std::int16_t{0});
    // close() leaves the window to a deferred delete, which the event loop would carry out later.
    // Sending these events by hand destroys it now, and the QPointer turns null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(window.isNull());
    // A new open makes a new window.
    OpenFile(m_goodHex);
    QCOMPARE(m_frame->StatusWndOpen(), std::int16_t{1});
    QVERIFY(m_frame->StatusWnd() != nullptr);
}

// The width is the sent share of a 160-pixel bar, rounded down: 160 * 250 / 1000 = 40, and 160 * 1
// / 3 = 53.3 gives 53. A total of 0 must give 0 instead of a division by zero.
void DebugTest::DownloadWindowFill_data() {
    QTest::addColumn<int>("total");
    QTest::addColumn<int>("sent");
    QTest::addColumn<int>("width");
    QTest::newRow("quarter") << 1000 << 250 << 40;
    QTest::newRow("third truncated") << 3 << 1 << 53;
    QTest::newRow("full") << 500 << 500 << 160;
    QTest::newRow("fresh window") << 1 << 0 << 0;
    QTest::newRow("no data bytes") << 0 << 0 << 0;
    QTest::newRow("big file") << 32768 << 16384 << 80;
}

void DebugTest::DownloadWindowFill() {
    QFETCH(int, total);
    QFETCH(int, sent);
    QFETCH(int, width);
    QCOMPARE(CDownloadWnd::FillWidth(total, sent), width);

    auto* window = new CDownloadWnd();
    QVERIFY(window->Create(m_frame->MdiArea(), 10, 10, 210, 150));
    // Create takes the edges left, top, right and bottom, so 10 to 210 by 10 to 150 becomes 200 x
    // 140.
    QCOMPARE(window->geometry(), QRect(10, 10, 200, 140));
    QCOMPARE(window->m_total, 1);
    QCOMPARE(window->m_sent, 0);
    // The values go in through the base class, the way a transfer that knows nothing of windows
    // reports its progress.
    DownloadProgress& progress = *window;
    progress.SetTotal(static_cast<std::uint32_t>(total));
    progress.SetSent(static_cast<std::uint32_t>(sent));
    progress.RepaintNow();
    const QImage image = Render(window->Client());
    const auto blue = [](QRgb c) { return qBlue(c) > 200 && qRed(c) < 60 && qGreen(c) < 60; };
    int blueEnd = 0;
    // Scans the row y = 80, midway between the bar's borders at y = 70 and 89, a little past its
    // right end at x = 179. blueEnd becomes one past the last blue pixel. For a width of 40 the
    // filled part covers 20 to 59, its border stands at 59, and blueEnd is 59.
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
    // A partly filled bar has a border of its own at the end of the fill, with plain ground after
    // it. At 0 there is no such border, and at 160 it falls on the bar's right edge.
    if (width > 0 && width < 160) {
        QVERIFY(IsDark(image.pixel(20 + width - 1, 80)));
        QVERIFY(!IsDark(image.pixel(20 + width, 80)) && !blue(image.pixel(20 + width, 80)));
    }
    QVERIFY(CountPixels(image, QRect(20, 10, 150, 15), IsDark) > 20);
    QVERIFY(CountPixels(image, QRect(20, 30, 150, 15), IsDark) > 20);
    delete window;
}

} // namespace zandrel
