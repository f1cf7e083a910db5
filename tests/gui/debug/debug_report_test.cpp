// Stopping, the breakpoint report in every state of the window, the breakpoint command and refresh.

#include "debug_fixture.h"

namespace zandrel {

void DebugTest::FailedStopKeepsStateAndText() {
    OpenFile(m_goodHex);
    Download();
    m_line->Answer(1, {'U'});
    QVERIFY(m_frame->RunCommand(ID_PROGRAM_RESTART));
    Sent();
    QVERIFY(m_frame->RunCommand(ID_PROGRAM_STOP));
    QCOMPARE(Sent(), (Bytes{0x8D}));
    QCOMPARE(m_boxes->Texts(), QStringList({QStringLiteral("Controller antwortet nicht!")}));
    QCOMPARE(m_boxes->Boxes().front().m_caption, QStringLiteral("Fehler"));
    QCOMPARE(m_boxes->Boxes().front().m_icon, BoxIcon::Stop);
    QCOMPARE(StatusText(), Str("Programm läuft"));
    QCOMPARE(m_frame->Pc(), std::uint16_t{0x8000});
    //                     open dl run rst stop cont step bp refresh
    QCOMPARE(Enabled(), QStringLiteral("100010001"));
}

void DebugTest::StopWithWindowClosedThenContinue() {
    OpenFile(m_goodHex);
    Download();
    delete m_frame->StatusWnd();
    QCOMPARE(m_frame->StatusWndOpen(), std::int16_t{0});
    m_line->Answer(1, {'U'});
    QVERIFY(m_frame->RunCommand(ID_PROGRAM_RESTART));
    Sent();
    m_line->Answer(1, {0x84, 0x56});
    QVERIFY(m_frame->RunCommand(ID_PROGRAM_STOP));
    // No window: nothing is read back.
    QCOMPARE(Sent(), (Bytes{0x8D}));
    QCOMPARE(m_frame->Pc(), std::uint16_t{0x8456});
    m_line->Answer(3, {'U'});
    QVERIFY(m_frame->RunCommand(ID_PROGRAM_CONTINUE));
    QCOMPARE(Sent(), (Bytes{0x8F, 0x56, 0x84}));
    QVERIFY(m_boxes->Boxes().empty());
}

void DebugTest::ContinueTakesThePcFromTheWindow() {
    OpenFile(m_goodHex);
    Download();
    Sent();
    m_frame->StatusWnd()->SetPC(0x9ABC);
    // A failed continue keeps the PC taken from the window.
    QVERIFY(m_frame->RunCommand(ID_PROGRAM_CONTINUE));
    QCOMPARE(Sent(), (Bytes{0x8F, 0xBC, 0x9A}));
    QCOMPARE(m_frame->Pc(), std::uint16_t{0x9ABC});
    QCOMPARE(StatusText(), Str("Datei downgeladen"));
    QCOMPARE(m_boxes->Texts(), QStringList({QStringLiteral("Controller antwortet nicht!")}));
    // The continue went out, only its answer is missing: the program may run, so Stop stays
    // available and finds out.
    QCOMPARE(m_frame->Running(), std::int16_t{1});
    m_line->Answer(1, {0x9A, 0xBC});
    QVERIFY(m_frame->RunCommand(ID_PROGRAM_STOP));
    QCOMPARE(m_frame->Running(), std::int16_t{0});
    QCOMPARE(m_frame->Pc(), std::uint16_t{0x9ABC});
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
    QCOMPARE(m_frame->Pc(), std::uint16_t{0x8010});
    QCOMPARE(StatusText(), Str("Programm an Breakpoint angehalten"));
    QCOMPARE(m_frame->StatusWnd()->PcText(), QStringLiteral("8010"));
    QCOMPARE(Sent(), (Bytes{0x9D}));
    TargetRegisters shown;
    m_frame->StatusWnd()->GetRegisters(shown);
    QCOMPARE(shown.m_a, std::uint8_t{0x77});
    // The notification stays on, but the program is stopped now: a second report is dropped.
    m_line->Incoming({0xBB, 0x81, 0x03});
    QVERIFY(PumpUntil([&] { return m_line->Readable() == 0; }));
    QCOMPARE(m_frame->Pc(), std::uint16_t{0x8010});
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
    m_line->Answer(1, {'K'});
    QVERIFY(m_frame->RunCommand(ID_TEST_CONNECTION));
    QCOMPARE(Sent(), (Bytes{0x81}));
    QCOMPARE(m_boxes->Texts(), QStringList({Str("Kommunikation mit Mikrocontroller in Ordnung")}));
    QCOMPARE(StatusText(), Str("Zielsystem neu gestartet"));
    QCOMPARE(m_frame->Running(), std::int16_t{0});
    QCOMPARE(m_frame->FreeRunning(), std::int16_t{0});
    QCOMPARE(m_frame->Downloaded(), std::int16_t{0});
    QCOMPARE(Enabled(), QStringLiteral("110000001"));
    // A second answer is only an answer.
    m_line->Answer(1, {'K'});
    QVERIFY(m_frame->RunCommand(ID_TEST_CONNECTION));
    QCOMPARE(StatusText(), Str("Zielsystem neu gestartet"));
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
    m_line->Incoming({FakeSerialChannel::kError});
    QVERIFY(PumpUntil([&] { return m_frame->Running() == 0; }));
    QCOMPARE(m_boxes->Texts(), QStringList({Str("Controller antwortet nicht!")}));
    QCOMPARE(Enabled(), QStringLiteral("111101111"));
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
    QCOMPARE(m_frame->Pc(), std::uint16_t{0x8010});
    QCOMPARE(m_frame->StatusWnd()->PcText(), QStringLiteral("8010"));
    QCOMPARE(StatusText(), Str("Programm an Breakpoint angehalten"));
    QCOMPARE(Sent(), (Bytes{0x8D, 0x9D}));
    QVERIFY(m_boxes->Boxes().empty());
}

void DebugTest::StrayByteIsIgnored() {
    OpenFile(m_goodHex);
    Download();
    m_line->Answer(1, {'U'});
    QVERIFY(m_frame->RunCommand(ID_PROGRAM_RESTART));
    Sent();
    m_line->Incoming({0x55});
    QVERIFY(PumpUntil([&] { return m_line->Readable() == 0; }));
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
    m_boxes->OnShow([&](const RecordedBox&) {
        pcsSeen.push_back(m_frame->Pc());
        if (pcsSeen.size() == 1) {
            // The program stopped with the first report: a second one changes nothing.
            m_line->Incoming({0xBB, 0x81, 0x03});
            PumpUntil([&] { return m_line->Readable() == 0; });
            pcsSeen.push_back(m_frame->Pc());
        }
    });
    // The first report's register read gets no answer.
    m_line->Incoming({0xBB, 0x80, 0x13});
    QVERIFY(PumpUntil([&] { return pcsSeen.size() == 2; }));
    m_boxes->OnShow({});
    // The second report's bytes go one per notification once the first handler is done.
    QVERIFY(PumpUntil([&] { return m_line->Readable() == 0; }));
    QCOMPARE(pcsSeen, (std::vector<std::uint16_t>{0x8010, 0x8010}));
    QCOMPARE(m_frame->Pc(), std::uint16_t{0x8010});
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
    QVERIFY(m_frame->RunCommand(ID_VIEW_REFRESH));
    Sent();
    bool heard = false;
    m_dialogs->Then([&](CDialogTemplate& dialog) {
        QVERIFY(dynamic_cast<CBreakpointDlg*>(&dialog) != nullptr);
        m_line->Incoming({0xBB, 0x90, 0x03});
        m_line->Answer(1, RegisterReply(0x66));
        heard = PumpUntil([&] { return m_frame->Pc() == 0x9000; });
        dialog.ClickButton(IDCANCEL);
    });
    QVERIFY(m_frame->RunCommand(ID_PROGRAM_BREAKPOINTS));
    QVERIFY(heard);
    QCOMPARE(m_frame->Pc(), std::uint16_t{0x9000});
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
        if (box.m_text != QStringLiteral("Controller antwortet nicht!") || heard) {
            return;
        }
        m_line->Incoming({0xBB, 0x80, 0x23});
        m_line->Answer(1, RegisterReply(0x42));
        heard = PumpUntil([&] { return m_frame->Pc() == 0x8020; });
    });
    QVERIFY(m_frame->RunCommand(ID_PROGRAM_CONTINUE));
    m_boxes->OnShow({});
    QVERIFY(heard);
    QCOMPARE(m_boxes->Boxes().size(), std::size_t{1});
    QCOMPARE(Sent(), (Bytes{0x8F, 0x00, 0x80, 0x9D}));
    QCOMPARE(StatusText(), Str("Programm an Breakpoint angehalten"));
    QCOMPARE(m_frame->StatusWnd()->PcText(), QStringLiteral("8020"));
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
    m_line->Answer(6, {'U'});
    m_line->Answer(6, {'U'});
    m_line->Answer(3, {0xC1, 0xC2, 0xC3});
    QVERIFY(m_frame->RunCommand(ID_PROGRAM_BREAKPOINTS));
    QCOMPARE(shown, QStringList({QStringLiteral("8200"), QStringLiteral("8100")}));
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
    QCOMPARE(Sent(), (Bytes{0x93, 0x82, 0x00}));
    QCOMPARE(m_boxes->Texts(), QStringList({QStringLiteral("Controller antwortet nicht!")}));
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
    delete m_frame->StatusWnd();
    m_boxes->Clear();
    QVERIFY(m_frame->RunCommand(ID_VIEW_REFRESH));
    QVERIFY(Sent().empty());
    QVERIFY(m_boxes->Boxes().empty());
}

void DebugTest::RefreshReadsBothWindows() {
    QFile definitions(m_dir.filePath(QStringLiteral("k8031.sfr")));
    QVERIFY(definitions.open(QIODevice::WriteOnly));
    definitions.write("P0 80H\r\nSP 81H\r\nPSW 0D0H\r\n");
    definitions.close();
    m_frame->SetProgramDir(m_dir.path().toStdString() + "/");
    OpenFile(m_goodHex);
    std::vector<int> block(128, 0x00);
    block[0x50] = 0x81; // PSW
    block.push_back('U');
    m_line->Answer(1, {'K'});
    m_line->Answer(1, block);
    QVERIFY(m_frame->RunCommand(ID_WATCH_SFR));
    QCOMPARE(m_frame->SfrWndOpen(), std::int16_t{1});
    Sent();

    // A board that does not answer: one message for each window.
    QVERIFY(m_frame->RunCommand(ID_VIEW_REFRESH));
    QCOMPARE(Sent(), (Bytes{0x9D, 0x81}));
    QCOMPARE(m_boxes->Texts(), QStringList({QStringLiteral("Controller antwortet nicht!"),
                                            QStringLiteral("Controller antwortet nicht!")}));

    block[0x50] = 0x18;
    m_line->Answer(1, RegisterReply(0x09));
    m_line->Answer(1, {'K'});
    m_line->Answer(1, block);
    QVERIFY(m_frame->RunCommand(ID_VIEW_REFRESH));
    QCOMPARE(Sent(), (Bytes{0x9D, 0x81, 0x97}));
    QCOMPARE(m_frame->SfrEntries()[2].m_value, std::uint8_t{0x18});
    QCOMPARE(m_boxes->Boxes().size(), std::size_t{2});
}

} // namespace zandrel
