// Open, download and the program commands: the enabling, the bytes on the line and the texts.

#include "debug_fixture.h"

namespace zandrel {

// Open, download, run, restart, continue, stop, step, report, refresh: the enabling after
// each, as the menu, the toolbar and the keys see it (one action each).
void DebugTest::EnablingThroughTheCycle() {
    //                     open dl run rst stop cont step bp refresh
    QCOMPARE(Enabled(), QStringLiteral("100000001"));
    // A disabled command makes RunCommand return false and puts no byte on the line.
    QVERIFY(!m_frame->RunCommand(ID_PROGRAM_STOP));
    QVERIFY(!m_frame->RunCommand(ID_FILE_DOWNLOAD));
    QVERIFY(m_line->Sent().empty());

    OpenFile(m_goodHex);
    QCOMPARE(Enabled(), QStringLiteral("110000001"));
    Download();
    QCOMPARE(Enabled(), QStringLiteral("111101111"));

    // The first argument of Answer is the number of sent bytes that the reply waits for, so it has
    // to match the command: 1 for the single byte of a run, 3 further down for a continue or a
    // step, which send an address as well. It must be queued before the command runs.
    m_line->Answer(1, {'U'});
    QVERIFY(m_frame->RunCommand(ID_PROGRAM_RUN));
    QCOMPARE(Enabled(), QStringLiteral("100000001"));
    // After a plain run even Stop is refused, unlike after the restart below, where it is the one
    // program command left.
    QVERIFY(!m_frame->RunCommand(ID_PROGRAM_STOP));

    m_line->Answer(1, RegisterReply(0x03));
    // An answered register read ends the running state, so the program commands come back without
    // a stop.
    QVERIFY(m_frame->RunCommand(ID_VIEW_REFRESH));
    QCOMPARE(Enabled(), QStringLiteral("111101111"));

    m_line->Answer(1, {'U'});
    QVERIFY(m_frame->RunCommand(ID_PROGRAM_RESTART));
    QCOMPARE(Enabled(), QStringLiteral("100010001"));

    // Stop is answered with the PC, high byte first, here 8020. The registers are then read with a
    // command of their own, hence the second reply.
    m_line->Answer(1, {0x80, 0x20});
    m_line->Answer(1, RegisterReply(0x04));
    QVERIFY(m_frame->RunCommand(ID_PROGRAM_STOP));
    QCOMPARE(Enabled(), QStringLiteral("111101111"));

    m_line->Answer(3, {'U'});
    QVERIFY(m_frame->RunCommand(ID_PROGRAM_CONTINUE));
    QCOMPARE(Enabled(), QStringLiteral("100010001"));

    // A breakpoint report is BB and an address three bytes past the breakpoint: 80 13 stands for a
    // stop at 8010. It arrives unasked, so the event loop must be pumped until the frame has
    // handled it.
    m_line->Incoming({0xBB, 0x80, 0x13});
    m_line->Answer(1, RegisterReply(0x05));
    QVERIFY(PumpUntil([&] { return m_frame->Running() == 0; }));
    QCOMPARE(Enabled(), QStringLiteral("111101111"));

    m_line->Answer(3, {0x80, 0x12});
    m_line->Answer(1, RegisterReply(0x06));
    QVERIFY(m_frame->RunCommand(ID_PROGRAM_STEP));
    QCOMPARE(Enabled(), QStringLiteral("111101111"));
    QVERIFY(m_boxes->Boxes().empty());
}

// The enabling of every command in each state the session can be in, the debugging
// commands beyond the menu's first nine included (menu, toolbar and keys share one action).
void DebugTest::EnablingByState() {
    // The first nine entries keep the order of kCommands, so the first nine flags read like those
    // of Enabled(). The position in this list decides which flag belongs to which command.
    const std::vector<int> commands = {
        ID_FILE_OPEN,         ID_FILE_DOWNLOAD,       ID_PROGRAM_RUN,
        ID_PROGRAM_RESTART,   ID_PROGRAM_STOP,        ID_PROGRAM_CONTINUE,
        ID_PROGRAM_STEP,      ID_PROGRAM_BREAKPOINTS, ID_VIEW_REFRESH,
        ID_PROGRAM_STEP_OVER, ID_PROGRAM_STEP_OUT,    ID_PROGRAM_RUN_TO_CURSOR,
        ID_PROGRAM_LINE_STEP, ID_PROGRAM_STEP_BACK,   ID_PROGRAM_REVERSE_CONTINUE,
        ID_WATCH_CONSOLE,     ID_WATCH_CYCLES,        ID_PROGRAM_DATA_BREAKPOINTS};
    // One row of the table: reach drives a fresh frame into the state, and enabled holds the 18
    // flags expected there.
    struct State {
        const char* name;
        std::function<void()> reach;
        const char* enabled; // one flag per command above
    };
    const State states[] = {
        {"no program", [] {}, "100000001000000000"},
        {"loaded", [&] { OpenFile(m_goodHex); }, "110000001000000000"},
        {"stopped",
         [&] {
             OpenFile(m_goodHex);
             Download();
         },
         "111101111110000000"},
        {"running",
         [&] {
             OpenFile(m_goodHex);
             Download();
             m_line->Answer(3, {'U'});
             QVERIFY(m_frame->RunCommand(ID_PROGRAM_CONTINUE));
         },
         "100010001000000000"},
        {"running without debugging",
         [&] {
             OpenFile(m_goodHex);
             Download();
             m_line->Answer(1, {'U'});
             QVERIFY(m_frame->RunCommand(ID_PROGRAM_RUN));
         },
         "100000001000000000"},
        {"board lost",
         [&] {
             OpenFile(m_goodHex);
             Download();
             m_line->Answer(3, {'U'});
             QVERIFY(m_frame->RunCommand(ID_PROGRAM_CONTINUE));
             // An error on the line ends the running state. The flags are then those of a stopped
             // program, with Stop off and the step commands on.
             m_line->Incoming({FakeSerialChannel::kError});
             QVERIFY(PumpUntil([&] { return m_frame->Running() == 0; }));
         },
         "111101111110000000"},
    };
    for (const State& state : states) {
        // Qt calls init() and cleanup() only around the whole test function, so each state
        // rebuilds the fixture itself. Without this a row would start from the state that the row
        // before it left behind.
        cleanup();
        init();
        state.reach();
        // The actions are brought up to date before they are read, as Enabled() does.
        m_frame->UpdateCommands();
        QString flags;
        for (const int id : commands) {
            flags += m_frame->Action(id)->isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
        }
        // The message carries the state's name and the flags found, since the line number is the
        // same for every row.
        QVERIFY2(flags == QLatin1String(state.enabled),
                 qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(state.name), flags)));
    }
}

// Checks what the file dialog is asked for, then what a successful open shows, reads from the
// board and records in the frame.
void DebugTest::OpenAsksForTheObjectPattern() {
    m_line->Answer(1, RegisterReply(0x01));
    m_files->m_pick = m_goodHex;
    QVERIFY(m_frame->RunCommand(ID_FILE_OPEN));
    QCOMPARE(m_files->m_runs, 1);
    QCOMPARE(m_files->m_last.m_owner, static_cast<QWidget*>(m_frame.get()));
    QCOMPARE(m_files->m_last.m_initialName, QStringLiteral("*.obj"));
    // The request holds pairs of label and pattern split by bars and closed by two. NameFilters
    // keeps the label, pattern text included, and lets every file through with (*), which is why a
    // .hex file can be picked.
    QCOMPARE(m_files->m_last.m_filter,
             QStringLiteral("Objektdatei (*.obj)|*.obj|Alle (*.*)|*.*||"));
    QCOMPARE(
        FileOpenDialog::NameFilters(m_files->m_last.m_filter),
        QStringList({QStringLiteral("Objektdatei (*.obj) (*)"), QStringLiteral("Alle (*.*) (*)")}));

    QCOMPARE(m_frame->StatusWndOpen(), std::int16_t{1});
    CStatusWnd* window = m_frame->StatusWnd();
    // The window shows the name without its directory and in lower case (the file on disk is
    // Blink.HEX). The size 3 counts the data bytes of its only data record, and 8000 is that
    // record's address.
    QCOMPARE(window->FileNameText(), QStringLiteral("blink.hex"));
    QCOMPARE(window->SizeText(), QStringLiteral("3"));
    QCOMPARE(window->StateText(), Str("Objektdatei geöffnet"));
    QCOMPARE(window->PcText(), QStringLiteral("8000"));
    QCOMPARE(window->pos(), QPoint(0, 0));
    QCOMPARE(m_frame->ObjectPath(), QFile::encodeName(m_goodHex).toStdString());
    // Only the register set is read: no SFR window is open.
    QCOMPARE(Sent(), (Bytes{0x9D}));
    // The values come from RegisterReply(0x01): A is its argument, and DPTR is put together from
    // the bytes 12 and 34.
    TargetRegisters shown;
    window->GetRegisters(shown);
    QCOMPARE(shown.m_a, std::uint8_t{0x01});
    QCOMPARE(shown.m_dptr, std::uint16_t{0x1234});
    QCOMPARE(m_frame->FileOpened(), std::int16_t{1});
    QCOMPARE(m_frame->Downloaded(), std::int16_t{0});

    // A second open reuses the window.
    m_line->Answer(1, RegisterReply(0x01));
    QVERIFY(m_frame->RunCommand(ID_FILE_OPEN));
    QCOMPARE(m_frame->StatusWnd(), window);
    QCOMPARE(m_frame->MdiArea()->subWindowList().size(), 1);
}

// No file is named, so the dialog cancels, yet RunCommand still returns true because the command
// did run. An empty extension leaves the dot in the pattern.
void DebugTest::OpenWithEmptyExtension() {
    m_frame->SetExtension({});
    QVERIFY(m_frame->RunCommand(ID_FILE_OPEN));
    QCOMPARE(m_files->m_last.m_initialName, QStringLiteral("*."));
    QCOMPARE(m_files->m_last.m_filter, QStringLiteral("Objektdatei (*.)|*.|Alle (*.*)|*.*||"));
}

void DebugTest::OpenCancelledChangesNothing() {
    OpenFile(m_goodHex);
    m_files->m_pick.reset();
    // A PC other than the 8000 of a successful open makes an unwanted reset visible.
    m_frame->SetPc(0x8123);
    QVERIFY(m_frame->RunCommand(ID_FILE_OPEN));
    QCOMPARE(m_frame->Pc(), std::uint16_t{0x8123});
    QCOMPARE(m_frame->StatusWndOpen(), std::int16_t{1});
    QCOMPARE(m_frame->FileOpened(), std::int16_t{1});
    QVERIFY(m_boxes->Boxes().empty());
}

void DebugTest::FailedOpenAfterDownloadDestroysTheWindow() {
    OpenFile(m_goodHex);
    Download();
    // A planted breakpoint is forgotten by the open, without a word to the board.
    m_line->Answer(3, {0x12, 0x34, 0x56});
    QVERIFY(m_frame->Link().SetBreakpoint(0x8100) >= 0);
    // Drops the bytes sent so far, so that the check further down sees only what the failed open
    // sends.
    Sent();

    // With passes false no register reply is queued, as this open ends before anything is read.
    OpenFile(m_badHex, false);
    QCOMPARE(m_boxes->Boxes().size(), std::size_t{1});
    const RecordedBox& box = m_boxes->Boxes().front();
    QCOMPARE(box.m_text, Str("Datei kann nicht geöffnet werden"));
    QCOMPARE(box.m_caption, QStringLiteral("Fehler"));
    QCOMPARE(box.m_icon, BoxIcon::None);
    QCOMPARE(m_frame->StatusWndOpen(), std::int16_t{0});
    QVERIFY(m_frame->MdiArea()->subWindowList().isEmpty());
    QVERIFY(m_frame->ObjectPath().empty());
    QCOMPARE(m_frame->Link().GetBreakpointCount(), 0);
    QVERIFY(Sent().empty());
    //                     open dl run rst stop cont step bp refresh
    QCOMPARE(Enabled(), QStringLiteral("101101111"));

    // Without the window the commands still work; their texts go nowhere.
    m_line->Answer(1, {'U'});
    QVERIFY(m_frame->RunCommand(ID_PROGRAM_RESTART));
    QCOMPARE(m_frame->Running(), std::int16_t{1});
}

// An open during a debugged run changes the text but, unlike a refresh, does not end the running
// state: Stop stays on and Download stays off.
void DebugTest::OpenWhileRunningUnderDebugging() {
    OpenFile(m_goodHex);
    Download();
    m_line->Answer(1, {'U'});
    QVERIFY(m_frame->RunCommand(ID_PROGRAM_RESTART));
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
    m_line->SetSendHook([&](std::uint8_t) {
        for (QMdiSubWindow* child : m_frame->MdiArea()->subWindowList()) {
            // The register window is in the same list, so the cast picks out the download window.
            if (auto* window = dynamic_cast<CDownloadWnd*>(child)) {
                places.push_back(window->geometry());
                totals.push_back(window->m_total);
            }
        }
    });
    // Eight bytes make up the record on the line: the command 87, the count 03, the address 80 00,
    // the data 02 00 30 and the CB from the file. The file's type byte 00 is not sent.
    m_line->Answer(8, {'1'});
    m_line->Answer(1, RegisterReply(0x02));
    QVERIFY(m_frame->RunCommand(ID_FILE_DOWNLOAD));
    // The hook refers to local vectors, while the line lives on until cleanup(), so it is removed
    // once the download is done.
    m_line->SetSendHook({});
    QVERIFY(!places.empty());
    QCOMPARE(places.front(), QRect(10, 10, 200, 140));
    QCOMPARE(totals.front(), std::int32_t{3});
    QCOMPARE(Sent(), (Bytes{0x87, 0x03, 0x80, 0x00, 0x02, 0x00, 0x30, 0xCB, 0x9D}));
    QCOMPARE(m_frame->MdiArea()->subWindowList().size(), 1); // only the register window
    QCOMPARE(StatusText(), Str("Datei downgeladen"));
    QCOMPARE(m_frame->StatusWnd()->PcText(), QStringLiteral("8000"));
    QCOMPARE(m_frame->Downloaded(), std::int16_t{1});

    // A record the board does not acknowledge: the link's message, nothing else changes.
    m_frame->SetDownloaded(false);
    m_frame->SetPc(0x8055);
    QVERIFY(m_frame->RunCommand(ID_FILE_DOWNLOAD));
    QCOMPARE(m_boxes->Texts(), QStringList({Str("Prüfsummenfehler")}));
    QCOMPARE(m_boxes->Boxes().front().m_icon, BoxIcon::Stop);
    QCOMPARE(m_frame->Downloaded(), std::int16_t{0});
    QCOMPARE(m_frame->Pc(), std::uint16_t{0x8055});
    QCOMPARE(StatusText(), Str("Datei downgeladen"));
    QCOMPARE(m_frame->MdiArea()->subWindowList().size(), 1);
}

// Each command's bytes on the line, its state and its status text.
void DebugTest::CommandBytesAndTexts() {
    // The parts below build on each other: the PC that one command's reply sets is the one the
    // next command sends.
    OpenFile(m_goodHex);
    Download();
    Sent();

    m_line->Answer(1, {'U'});
    QVERIFY(m_frame->RunCommand(ID_PROGRAM_RUN));
    QCOMPARE(Sent(), (Bytes{0x89}));
    QCOMPARE(StatusText(), Str("Programm gestartet"));
    QCOMPARE(m_frame->FreeRunning(), std::int16_t{1});

    // Refresh clears the status text and both running marks once the registers have been read.
    m_line->Answer(1, RegisterReply(0x33));
    QVERIFY(m_frame->RunCommand(ID_VIEW_REFRESH));
    QCOMPARE(Sent(), (Bytes{0x9D}));
    QCOMPARE(StatusText(), QString());
    QCOMPARE(m_frame->Running(), std::int16_t{0});
    QCOMPARE(m_frame->FreeRunning(), std::int16_t{0});

    m_line->Answer(1, {'U'});
    QVERIFY(m_frame->RunCommand(ID_PROGRAM_RESTART));
    QCOMPARE(Sent(), (Bytes{0x8B}));
    QCOMPARE(StatusText(), Str("Programm läuft"));
    // Restart sets Running but not FreeRunning, which is what tells it apart from the plain run
    // above.
    QCOMPARE(m_frame->FreeRunning(), std::int16_t{0});

    m_line->Answer(1, {0x81, 0x23});
    m_line->Answer(1, RegisterReply(0x44));
    QVERIFY(m_frame->RunCommand(ID_PROGRAM_STOP));
    QCOMPARE(Sent(), (Bytes{0x8D, 0x9D}));
    QCOMPARE(StatusText(), Str("Programm angehalten"));
    QCOMPARE(m_frame->Pc(), std::uint16_t{0x8123});
    QCOMPARE(m_frame->StatusWnd()->PcText(), QStringLiteral("8123"));

    // The step sends the PC low byte first (23 81 for 8123), whereas the board answers high byte
    // first (81 25 for 8125).
    m_line->Answer(3, {0x81, 0x25});
    m_line->Answer(1, RegisterReply(0x55));
    QVERIFY(m_frame->RunCommand(ID_PROGRAM_STEP));
    QCOMPARE(Sent(), (Bytes{0x91, 0x23, 0x81, 0x9D}));
    QCOMPARE(StatusText(), Str("Single-Step"));
    QCOMPARE(m_frame->StatusWnd()->PcText(), QStringLiteral("8125"));
    TargetRegisters shown;
    m_frame->StatusWnd()->GetRegisters(shown);
    QCOMPARE(shown.m_a, std::uint8_t{0x55});

    m_line->Answer(3, {'U'});
    QVERIFY(m_frame->RunCommand(ID_PROGRAM_CONTINUE));
    // The continue starts from the 8125 that the step reported. No 9D follows, because the program
    // is now running.
    QCOMPARE(Sent(), (Bytes{0x8F, 0x25, 0x81}));
    QCOMPARE(StatusText(), Str("Programm läuft"));
    QCOMPARE(m_frame->Running(), std::int16_t{1});
    QVERIFY(m_boxes->Boxes().empty());
}

} // namespace zandrel
