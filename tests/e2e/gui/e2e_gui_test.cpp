// The main window as its users meet it: CMainFrame with its real link and serial channel,
// talking over a pseudo-terminal to zandrel-board running our monitor. The commands run as
// the menu runs them; message boxes are recorded and answered, dialogs filled in by script.
#include "board_process.h"
#include "picked_file.h"

#include "dialogs/breakpoint_dlg.h"
#include "dialogs/change_dlg.h"
#include "dialogs/memory_dlg.h"
#include "dialogs/port_dlg.h"
#include "dialogs/value_dlg.h"
#include "frame/main_frame.h"
#include "guisupport/modal_script.h"
#include "guisupport/recording_message_boxes.h"
#include "link/posix_serial_channel.h"
#include "link/steady_tick_clock.h"
#include "link/target_link.h"
#include "logic/sfr_view_logic.h"
#include "ui/command_ids.h"
#include "views/sfr_wnd.h"
#include "views/status_wnd.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <string>
#include <vector>

namespace zandrel {

namespace {
const QString kNoAnswer = QStringLiteral("Controller antwortet nicht!");
const QString kConnectionOk = QStringLiteral("Kommunikation mit Mikrocontroller in Ordnung");
const QString kAtBreakpoint = QStringLiteral("Programm an Breakpoint angehalten");
const QString kRunning = QString::fromUtf8("Programm läuft");
// The board runs unthrottled; this only bounds a wait for a board that never reports.
constexpr int kReportTimeoutMs = 30000;

// examples/counter.asm, as assembled: the subroutine that adds one table entry, the table.
constexpr std::uint16_t kAddEntry = 0x8054;
constexpr std::uint16_t kTable = 0x8058;
constexpr std::uint8_t kCopy = 0x40;
constexpr std::uint8_t kStackTop = 0x50;

// Returns the line of the SFR window that shows the register name; -1 if none does.
int SfrLine(const CSfrWnd& sfr, const char* name) {
    for (int i = 0; i < sfr.Count(); ++i) {
        if (sfr.Entry(i).m_name == name) {
            return i;
        }
    }
    return -1;
}

// The directory of zandrel-board, the monitor images and the examples.
QString BinDir() {
    return QString::fromLocal8Bit(qgetenv("ZANDREL_BIN_DIR"));
}
} // namespace

class E2eGuiTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void connectionTest();
    void boardRestartedUnderTheWindow();
    void wrongBaudRate();
    void ramSizeOfFitted8K();
    void controller80535WithItsImage();

    void openAndDownloadExample();
    void breakpointContinueAndReport();
    void singleSteps();
    void registerChangeTakesEffect();
    void pswSwitchesTheRegisterBank();
    void sfrChangeInTheSfrWindow();
    void memoryEditReadBack();
    void stopWhileRunning();
    void boardDiesWhileTheProgramRuns();
    void runWithoutDebuggingAndBackWithRefresh();
    void theCycleByItsKeys();

private:
    /// Starts the board unthrottled with options and its link COM1 in the program directory.
    bool StartBoard(const QStringList& boardOptions = {});
    /// Starts the board with options, then the main window on COM1 of the program directory.
    bool Boot(const QStringList& boardOptions = {});
    /// Runs command id as the menu does. Returns false if it is greyed.
    bool Run(int id);
    /// Sets the baud rate in the port dialog ("Schnittstelle") to the button idc.
    void SetBaud(int idc);
    /// Opens examples/counter.asm, assembled, as counter.obj from the program directory.
    void OpenExample();
    /// Opens the example and downloads it.
    void OpenAndDownload();
    /// Boots, downloads the example and continues to the breakpoint on add_entry. Returns
    /// false if any of it failed.
    bool BootToAddEntry();
    /// Plants breakpoints at the addresses (hex text) in the breakpoint dialog, OK.
    void PlantBreakpoints(const QStringList& addresses);
    /// Continues and waits for the breakpoint report.
    void ContinueToBreakpoint(std::uint16_t address);
    /// Clicks the register window's cell of field and enters value in the change dialog.
    void ChangeRegister(int field, const QString& value);
    /// Returns the register set as the board has it now, read past the windows.
    TargetRegisters BoardRegisters();
    /// Returns a byte of the board's memory, read past the windows.
    std::uint8_t BoardByte(MemorySpace space, std::uint16_t address);
    CStatusWnd* Status() { return m_frame->StatusWndOpen() != 0 ? m_frame->StatusWnd() : nullptr; }

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_oldCwd;
    CBoardProcess m_board;
    std::unique_ptr<RecordingMessageBoxes> m_boxes;
    std::unique_ptr<ModalScript> m_dialogs;
    std::unique_ptr<PickedFile> m_file;
    std::unique_ptr<PosixSerialChannel> m_channel;
    SteadyTickClock m_clock;
    std::unique_ptr<CMainFrame> m_frame;
};

void E2eGuiTest::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // zandrel reads its configuration from the working directory: a fresh one per case.
    m_oldCwd = QDir::currentPath();
    QVERIFY(QDir::setCurrent(m_dir->path()));
    m_boxes = std::make_unique<RecordingMessageBoxes>();
    m_dialogs = std::make_unique<ModalScript>();
    m_file = std::make_unique<PickedFile>();
}

void E2eGuiTest::cleanup() {
    m_frame.reset();
    m_channel.reset();
    m_board.Stop();
    m_file.reset();
    m_dialogs.reset();
    m_boxes.reset();
    QDir::setCurrent(m_oldCwd);
    m_dir.reset();
}

bool E2eGuiTest::StartBoard(const QStringList& boardOptions) {
    std::vector<std::string> options{"--unthrottled"};
    for (const QString& option : boardOptions) {
        options.push_back(option.toStdString());
    }
    return m_board.Start(options, m_dir->path().toStdString());
}

bool E2eGuiTest::Boot(const QStringList& boardOptions) {
    if (!StartBoard(boardOptions)) {
        qWarning("zandrel-board did not start: %s", m_board.Output().c_str());
        return false;
    }
    // The program directory holds what an installation puts next to zandrel.
    for (const char* name : {"k8031.sfr", "k8032.sfr", "k80535.sfr"}) {
        const QString file = QString::fromLatin1(name);
        if (!QFile::copy(BinDir() + QLatin1Char('/') + file, m_dir->filePath(file))) {
            qWarning("%s is missing", name);
            return false;
        }
    }
    const std::string programDir = m_dir->path().toStdString() + "/";
    m_channel = std::make_unique<PosixSerialChannel>(programDir);
    m_frame = std::make_unique<CMainFrame>(*m_channel, m_clock);
    m_frame->SetProgramDir(programDir);
    m_frame->show();
    return m_frame->Link().IsOpen();
}

bool E2eGuiTest::Run(int id) {
    return m_frame->RunCommand(id);
}

void E2eGuiTest::SetBaud(int idc) {
    m_dialogs->Then([idc](CDialogTemplate& dialog) {
        auto* button = qobject_cast<QAbstractButton*>(dialog.Item(idc));
        QVERIFY(button != nullptr);
        button->click();
        QVERIFY(dialog.ClickButton(IDOK));
    });
    QVERIFY(Run(ID_SETTINGS_PORT));
    QCOMPARE(m_dialogs->Pending(), std::size_t{0});
}

void E2eGuiTest::OpenExample() {
    const QString example = BinDir() + QStringLiteral("/examples/counter.hex");
    const QString path = m_dir->filePath(QStringLiteral("counter.obj"));
    QFile::remove(path);
    QVERIFY2(QFile::copy(example, path), qPrintable(example));
    m_file->Choose(path);
    QVERIFY(Run(ID_FILE_OPEN));
    QCOMPARE(m_file->Last().m_initialName, QStringLiteral("*.obj"));
    QCOMPARE(m_file->Last().m_filter, QStringLiteral("Objektdatei (*.obj)|*.obj|Alle (*.*)|*.*||"));
    QVERIFY(m_boxes->Texts().isEmpty());
    CStatusWnd* status = Status();
    QVERIFY(status != nullptr);
    QCOMPARE(status->FileNameText(), QStringLiteral("counter.obj"));
    QCOMPARE(status->StateText(), QString::fromUtf8("Objektdatei geöffnet"));
    QCOMPARE(status->PcText(), QStringLiteral("8000"));
    QVERIFY(m_frame->Action(ID_FILE_DOWNLOAD)->isEnabled());
    QVERIFY(!m_frame->Action(ID_PROGRAM_CONTINUE)->isEnabled());
}

void E2eGuiTest::OpenAndDownload() {
    OpenExample();
    QVERIFY(!QTest::currentTestFailed());
    QVERIFY(Run(ID_FILE_DOWNLOAD));
    QCOMPARE(m_boxes->Texts().join(QLatin1Char('|')), QString());
    QCOMPARE(Status()->StateText(), QStringLiteral("Datei downgeladen"));
    QCOMPARE(Status()->PcText(), QStringLiteral("8000"));
    for (const int id : {ID_PROGRAM_RUN, ID_PROGRAM_RESTART, ID_PROGRAM_CONTINUE, ID_PROGRAM_STEP,
                         ID_PROGRAM_BREAKPOINTS}) {
        QVERIFY(m_frame->Action(id)->isEnabled());
    }
    QVERIFY(!m_frame->Action(ID_PROGRAM_STOP)->isEnabled());
}

bool E2eGuiTest::BootToAddEntry() {
    if (!Boot()) {
        return false;
    }
    OpenAndDownload();
    if (QTest::currentTestFailed()) {
        return false;
    }
    PlantBreakpoints({QStringLiteral("8054")});
    if (QTest::currentTestFailed()) {
        return false;
    }
    ContinueToBreakpoint(kAddEntry);
    return !QTest::currentTestFailed();
}

void E2eGuiTest::PlantBreakpoints(const QStringList& addresses) {
    m_dialogs->Then([addresses](CDialogTemplate& dialog) {
        for (const QString& address : addresses) {
            dialog.SetItemText(CBreakpointDlg::kAddressEdit, address);
            QVERIFY(dialog.ClickButton(CBreakpointDlg::kAddButton));
        }
        QVERIFY(dialog.ClickButton(IDOK));
    });
    QVERIFY(Run(ID_PROGRAM_BREAKPOINTS));
    QCOMPARE(m_dialogs->Pending(), std::size_t{0});
    QCOMPARE(m_boxes->Texts(), QStringList{});
}

void E2eGuiTest::ContinueToBreakpoint(std::uint16_t address) {
    QVERIFY(Run(ID_PROGRAM_CONTINUE));
    // The report may already be waiting; until it is read the program counts as running.
    QTRY_COMPARE_WITH_TIMEOUT(Status()->StateText(), kAtBreakpoint, kReportTimeoutMs);
    QCOMPARE(m_frame->Pc(), address);
    QCOMPARE(Status()->PcText(), QStringLiteral("%1").arg(address, 4, 16).toUpper());
    QCOMPARE(m_frame->Running(), 0);
    QVERIFY(!m_frame->Action(ID_PROGRAM_STOP)->isEnabled());
    QVERIFY(m_frame->Action(ID_PROGRAM_STEP)->isEnabled());
    QCOMPARE(m_boxes->Texts(), QStringList{});
}

void E2eGuiTest::ChangeRegister(int field, const QString& value) {
    CStatusWnd* status = Status();
    QVERIFY(status != nullptr);
    m_dialogs->Then([value](CDialogTemplate& dialog) {
        dialog.SetItemText(CChangeDlg::kValueEdit, value);
        QVERIFY(dialog.ClickButton(IDOK));
    });
    const RegisterField& cell = status->Fields()[static_cast<std::size_t>(field)];
    const QPoint centre((cell.m_left + cell.m_right) / 2, (cell.m_top + cell.m_bottom) / 2);
    QTest::mouseClick(status->Client(), Qt::LeftButton, Qt::NoModifier, centre);
    QCOMPARE(m_dialogs->Pending(), std::size_t{0});
}

TargetRegisters E2eGuiTest::BoardRegisters() {
    TargetRegisters registers{};
    if (m_frame->Link().ReadRegisters(registers) != 1) {
        qWarning("the board did not answer the register read");
    }
    return registers;
}

std::uint8_t E2eGuiTest::BoardByte(MemorySpace space, std::uint16_t address) {
    std::uint8_t value = 0;
    if (m_frame->Link().ReadMemory(space, address, value) != 1) {
        qWarning("the board did not answer the memory read");
    }
    return value;
}

void E2eGuiTest::connectionTest() {
    QVERIFY(Boot());
    QCOMPARE(m_frame->Port(), 1);
    QCOMPARE(m_frame->BaudIndex(), 2);
    QVERIFY(Run(ID_TEST_CONNECTION));
    const auto boxes = m_boxes->Take();
    QCOMPARE(boxes.size(), std::size_t{1});
    QCOMPARE(boxes[0].m_text, kConnectionOk);
    QCOMPARE(boxes[0].m_caption, QString());
    QCOMPARE(boxes[0].m_icon, BoxIcon::Information);
    QCOMPARE(boxes[0].m_owner, m_frame.get());

    // The same through the key, as the user presses it.
    m_frame->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_frame.get()));
    QTest::keyClick(m_frame.get(), Qt::Key_F9);
    QCOMPARE(m_boxes->Texts(), QStringList{kConnectionOk});
}

void E2eGuiTest::boardRestartedUnderTheWindow() {
    QVERIFY(Boot());
    const auto f9 = [this] {
        QTest::keyClick(m_frame.get(), Qt::Key_F9);
        QStringList texts;
        for (const auto& box : m_boxes->Take()) {
            texts << box.m_text;
        }
        return texts;
    };
    m_frame->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_frame.get()));
    QCOMPARE(f9(), QStringList{kConnectionOk});

    // The board goes away and comes back on a new terminal under the same COM1: the next
    // command reaches it without a word about the lost line.
    m_board.Stop();
    QVERIFY(StartBoard());
    QCOMPARE(f9(), QStringList{kConnectionOk});
    QVERIFY(m_frame->Link().IsOpen());

    // Gone for good: the command says so; once the board is back, the next one works again.
    m_board.Stop();
    QCOMPARE(f9(), QStringList{kNoAnswer});
    QVERIFY(StartBoard());
    QCOMPARE(f9(), QStringList{kConnectionOk});
}

void E2eGuiTest::wrongBaudRate() {
    QVERIFY(Boot());
    OpenExample();
    QVERIFY(!QTest::currentTestFailed());
    // The board's monitor runs at 2400 Bd; at 9600 every byte arrives garbled.
    SetBaud(CPortDlg::IDC_9600);
    QCOMPARE(m_frame->BaudIndex(), 4);
    QVERIFY(Run(ID_TEST_CONNECTION));
    auto boxes = m_boxes->Take();
    QCOMPARE(boxes.size(), std::size_t{1});
    QCOMPARE(boxes[0].m_text, kNoAnswer);
    QCOMPARE(boxes[0].m_caption, QStringLiteral("Fehler"));
    QCOMPARE(boxes[0].m_icon, BoxIcon::Stop);

    // A download gets no acknowledgement for its first record and stops there.
    QVERIFY(Run(ID_FILE_DOWNLOAD));
    boxes = m_boxes->Take();
    QCOMPARE(boxes.size(), std::size_t{1});
    QCOMPARE(boxes[0].m_text, QString::fromUtf8("Prüfsummenfehler"));
    QCOMPARE(boxes[0].m_icon, BoxIcon::Stop);
    QCOMPARE(Status()->StateText(), QString::fromUtf8("Objektdatei geöffnet"));
    QVERIFY(!m_frame->Action(ID_PROGRAM_CONTINUE)->isEnabled());
    QCOMPARE(QGuiApplication::overrideCursor(), nullptr);

    // Back at the right rate the same board answers again.
    SetBaud(CPortDlg::IDC_2400);
    QVERIFY(Run(ID_TEST_CONNECTION));
    QCOMPARE(m_boxes->Take().at(0).m_text, kConnectionOk);
    QVERIFY(Run(ID_FILE_DOWNLOAD));
    QCOMPARE(m_boxes->Texts().join(QLatin1Char('|')), QString());
    QCOMPARE(Status()->StateText(), QStringLiteral("Datei downgeladen"));
}

void E2eGuiTest::ramSizeOfFitted8K() {
    QVERIFY(Boot({QStringLiteral("--ram=8K")}));
    m_boxes->Answer(IDYES);
    QVERIFY(Run(ID_TEST_RAM_SIZE));
    const auto boxes = m_boxes->Take();
    QCOMPARE(boxes.size(), std::size_t{2});
    QCOMPARE(boxes[0].m_text, QStringLiteral("Die Daten im RAM werden gelöscht. Test ausführen?"));
    QCOMPARE(boxes[0].m_caption, QStringLiteral("Achtung"));
    QCOMPARE(boxes[0].m_buttons, BoxButtons::YesNo);
    QCOMPARE(boxes[1].m_text,
             QStringLiteral("8192 Bytes des RAMs sind für das Anwenderprogramm nutzbar"));
    QCOMPARE(boxes[1].m_icon, BoxIcon::Information);

    // The RAM test covers 8000h-FFFFh, so it finds the end of the fitted RAM as a fault.
    m_boxes->Answer(IDYES);
    QVERIFY(Run(ID_TEST_RAM));
    const auto test = m_boxes->Take();
    QCOMPARE(test.size(), std::size_t{2});
    QCOMPARE(test[1].m_text, QStringLiteral("Fehlerhaftes RAM, Adresse: A000"));
    QCOMPARE(test[1].m_caption, QStringLiteral("Fehler"));
    QCOMPARE(test[1].m_icon, BoxIcon::Stop);
}

void E2eGuiTest::controller80535WithItsImage() {
    QVERIFY(Boot({QStringLiteral("--type=80535")}));
    QVERIFY(m_board.Output().find("mon535.hex") != std::string::npos);
    // zandrel's default 2400 Bd does not reach the 80535 monitor at 9600 Bd.
    QVERIFY(Run(ID_TEST_CONNECTION));
    QCOMPARE(m_boxes->Take().at(0).m_text, kNoAnswer);

    QVERIFY(Run(ID_TYPE_80535));
    QCOMPARE(m_frame->ControllerType(), ChipType::k80535);
    QVERIFY(m_frame->Action(ID_TYPE_80535)->isChecked());
    SetBaud(CPortDlg::IDC_9600);
    QVERIFY(Run(ID_TEST_CONNECTION));
    QCOMPARE(m_boxes->Take().at(0).m_text, kConnectionOk);

    // The SFR window shows the 80535's own registers, read from its monitor.
    QVERIFY(Run(ID_WATCH_SFR));
    QCOMPARE(m_boxes->Texts(), QStringList{});
    CSfrWnd* sfr = m_frame->SfrWnd();
    QVERIFY(sfr != nullptr);
    const int adcon = SfrLine(*sfr, "ADCON");
    QVERIFY(adcon >= 0);
    QCOMPARE(sfr->Entry(adcon).m_address, std::uint8_t{0xD8});
}

void E2eGuiTest::openAndDownloadExample() {
    QVERIFY(Boot());
    OpenAndDownload();
    QVERIFY(!QTest::currentTestFailed());
    // The program is in the board's code RAM: the jump at 8000h and the first of main.
    QCOMPARE(BoardByte(MemorySpace::Program, 0x8000), std::uint8_t{0x02});
    QCOMPARE(BoardByte(MemorySpace::Program, 0x8001), std::uint8_t{0x80});
    QCOMPARE(BoardByte(MemorySpace::Program, 0x8002), std::uint8_t{0x30});
    QCOMPARE(BoardByte(MemorySpace::Program, 0x8030), std::uint8_t{0x75}); // MOV SP,#50h
    QCOMPARE(BoardByte(MemorySpace::Program, kTable + 7), std::uint8_t{34});
    QCOMPARE(Status()->SizeText(), QStringLiteral("51")); // 3 + 40 + 8 data bytes
}

void E2eGuiTest::breakpointContinueAndReport() {
    QVERIFY(Boot());
    OpenAndDownload();
    QVERIFY(!QTest::currentTestFailed());
    PlantBreakpoints({QStringLiteral("8054")});
    QCOMPARE(m_frame->Link().GetBreakpointCount(), 1);
    QCOMPARE(m_frame->Link().GetBreakpointAddress(0), kAddEntry);

    // The first call of add_entry: the first table entry in A, its copy's address in R0.
    ContinueToBreakpoint(kAddEntry);
    QVERIFY(!QTest::currentTestFailed());
    TargetRegisters shown{};
    Status()->GetRegisters(shown);
    QCOMPARE(shown.m_a, std::uint8_t{1});
    QCOMPARE(shown.m_r[0], kCopy);
    QCOMPARE(shown.m_r[4], std::uint8_t{0});
    QCOMPARE(shown.m_r[5], std::uint8_t{8});
    QCOMPARE(shown.m_dptr, kTable);
    QCOMPARE(shown.m_sp, std::uint8_t{kStackTop + 2}); // the return address of the call

    // Continue steps out of the breakpoint it stands on and meets it on the next call.
    ContinueToBreakpoint(kAddEntry);
    QVERIFY(!QTest::currentTestFailed());
    Status()->GetRegisters(shown);
    QCOMPARE(shown.m_a, std::uint8_t{2});
    QCOMPARE(shown.m_r[0], std::uint8_t{kCopy + 1});
    QCOMPARE(shown.m_r[4], std::uint8_t{1});
    QCOMPARE(shown.m_dptr, std::uint16_t{kTable + 1});
    // The patch is the program's own bytes again for everyone who reads code memory.
    QCOMPARE(m_frame->Link().GetBreakpointCount(), 1);
}

void E2eGuiTest::singleSteps() {
    QVERIFY(BootToAddEntry());

    // MOV @R0,A on the breakpoint itself, then ADD A,R4, MOV R4,A, RET.
    const std::uint16_t expected[] = {0x8055, 0x8056, 0x8057, 0x8045};
    for (const std::uint16_t pc : expected) {
        QVERIFY(Run(ID_PROGRAM_STEP));
        QCOMPARE(m_boxes->Texts(), QStringList{});
        QCOMPARE(m_frame->Pc(), pc);
        QCOMPARE(Status()->PcText(), QStringLiteral("%1").arg(pc, 4, 16).toUpper());
        QCOMPARE(Status()->StateText(), QStringLiteral("Single-Step"));
    }
    TargetRegisters shown{};
    Status()->GetRegisters(shown);
    QCOMPARE(shown.m_r[4], std::uint8_t{1});
    QCOMPARE(shown.m_sp, kStackTop);
    QCOMPARE(BoardByte(MemorySpace::InternalData, kCopy), std::uint8_t{1});
    QCOMPARE(m_frame->Link().GetBreakpointCount(), 1);
}

void E2eGuiTest::registerChangeTakesEffect() {
    QVERIFY(BootToAddEntry());

    ChangeRegister(kFieldA, QStringLiteral("5A"));
    ChangeRegister(kFieldR0 + 0, QStringLiteral("60"));
    QCOMPARE(m_boxes->Texts(), QStringList{});
    QCOMPARE(m_frame->Registers().m_a, std::uint8_t{0x5A});
    TargetRegisters board = BoardRegisters();
    QCOMPARE(board.m_a, std::uint8_t{0x5A});
    QCOMPARE(board.m_r[0], std::uint8_t{0x60});

    // MOV @R0,A now stores the changed A at the changed R0.
    QVERIFY(Run(ID_PROGRAM_STEP));
    QCOMPARE(BoardByte(MemorySpace::InternalData, 0x60), std::uint8_t{0x5A});

    // The PC typed into the register window is where continue goes on.
    ChangeRegister(kFieldPc, QStringLiteral("8030"));
    QCOMPARE(Status()->PcText(), QStringLiteral("8030"));
    ContinueToBreakpoint(kAddEntry);
    QVERIFY(!QTest::currentTestFailed());
    Status()->GetRegisters(board);
    QCOMPARE(board.m_r[0], kCopy); // main started afresh
}

void E2eGuiTest::pswSwitchesTheRegisterBank() {
    QVERIFY(BootToAddEntry());
    for (std::uint8_t i = 0; i < 8; ++i) {
        QCOMPARE(m_frame->Link().WriteMemory(MemorySpace::InternalData, 0x08 + i, 0xB0 + i),
                 LinkResult{1});
    }

    ChangeRegister(kFieldPsw, QStringLiteral("08")); // RS0: bank 1, 08h-0Fh
    QCOMPARE(m_boxes->Texts(), QStringList{});
    TargetRegisters shown{};
    Status()->GetRegisters(shown);
    QCOMPARE(shown.m_psw & 0x18, 0x08);
    for (std::size_t i = 0; i < 8; ++i) {
        QCOMPARE(shown.m_r[i], std::uint8_t(0xB0 + i));
    }

    ChangeRegister(kFieldPsw, QStringLiteral("00"));
    Status()->GetRegisters(shown);
    QCOMPARE(shown.m_r[0], kCopy);
    QCOMPARE(shown.m_r[5], std::uint8_t{8});
}

void E2eGuiTest::sfrChangeInTheSfrWindow() {
    QVERIFY(Boot());
    OpenAndDownload();
    QVERIFY(!QTest::currentTestFailed());
    QVERIFY(Run(ID_WATCH_SFR));
    QCOMPARE(m_boxes->Texts(), QStringList{});
    QCOMPARE(m_frame->SfrWndOpen(), 1);
    CSfrWnd* sfr = m_frame->SfrWnd();
    QVERIFY(sfr != nullptr);
    const int p1 = SfrLine(*sfr, "P1");
    QVERIFY(p1 >= 0);
    if (p1 - sfr->Top() >= sfr->VisibleLines()) {
        sfr->OnVScroll(sfr_scroll::kThumbPosition, p1);
    }
    m_dialogs->Then([](CDialogTemplate& dialog) {
        dialog.SetItemText(CValueDlg::IDC_HEX, QStringLiteral("A5"));
        QVERIFY(dialog.ClickButton(IDOK));
    });
    const int y = (p1 - sfr->Top()) * sfr->LineHeight() + sfr->LineHeight() / 2;
    QTest::mouseClick(sfr->Client(), Qt::LeftButton, Qt::NoModifier, QPoint(10, y));
    QCOMPARE(m_dialogs->Pending(), std::size_t{0});
    QCOMPARE(m_boxes->Texts(), QStringList{});
    QCOMPARE(sfr->Entry(p1).m_value, std::uint8_t{0xA5});

    SfrBlock block{};
    QCOMPARE(m_frame->Link().ReadSfrBlock(block), LinkResult{1});
    QCOMPARE(block[0x90 - 0x80], std::uint8_t{0xA5});
}

void E2eGuiTest::memoryEditReadBack() {
    QVERIFY(Boot());
    OpenAndDownload();
    QVERIFY(!QTest::currentTestFailed());
    std::uint8_t internalAfter = 0;
    std::uint8_t externalAfter = 0;
    m_dialogs->Then([&](CDialogTemplate& dialog) {
        auto& memory = static_cast<CMemoryDlg&>(dialog);
        memory.SetItemText(CMemoryDlg::kAddressId, QStringLiteral("8030"));
        QVERIFY(memory.ClickButton(CMemoryDlg::kRefreshId));
        QCOMPARE(memory.Rows().m_program[0], std::uint8_t{0x75});

        memory.SetItemText(CMemoryDlg::kAddressId, QStringLiteral("0041"));
        QVERIFY(memory.ClickButton(CMemoryDlg::kRefreshId));
        m_dialogs->Then([](CDialogTemplate& change) {
            change.SetItemText(CChangeDlg::kValueEdit, QStringLiteral("77"));
            QVERIFY(change.ClickButton(IDOK));
        });
        memory.List(CMemoryDlg::kInternalListId)->setCurrentRow(0);
        memory.OnInternDblClk();
        m_dialogs->Then([](CDialogTemplate& change) {
            change.SetItemText(CChangeDlg::kValueEdit, QStringLiteral("C3"));
            QVERIFY(change.ClickButton(IDOK));
        });
        memory.List(CMemoryDlg::kExternalListId)->setCurrentRow(1);
        memory.OnExternDblClk();

        // Read again from the board: the rows show what it holds now.
        memory.Rows() = MemoryRows{};
        memory.SetStartAddress(0);
        memory.SetItemText(CMemoryDlg::kAddressId, QStringLiteral("0041"));
        QVERIFY(memory.ClickButton(CMemoryDlg::kRefreshId));
        internalAfter = memory.Rows().m_internal[0];
        externalAfter = memory.Rows().m_external[1];
        QVERIFY(memory.ClickButton(IDOK));
    });
    QVERIFY(Run(ID_WATCH_MEMORY));
    QCOMPARE(m_dialogs->Pending(), std::size_t{0});
    QCOMPARE(m_boxes->Texts(), QStringList{});
    QCOMPARE(internalAfter, std::uint8_t{0x77});
    QCOMPARE(externalAfter, std::uint8_t{0xC3});
    QCOMPARE(BoardByte(MemorySpace::InternalData, 0x41), std::uint8_t{0x77});
    QCOMPARE(BoardByte(MemorySpace::ExternalData, 0x42), std::uint8_t{0xC3});
    QCOMPARE(m_frame->MemoryAddress(), std::uint16_t{0x0041});
}

// The board goes away under a running program: the window leaves the running state at once,
// and the next board takes a download and runs it without F6 or a refresh first.
void E2eGuiTest::boardDiesWhileTheProgramRuns() {
    QVERIFY(Boot());
    OpenAndDownload();
    QVERIFY(!QTest::currentTestFailed());
    QVERIFY(Run(ID_PROGRAM_CONTINUE));
    QCOMPARE(m_frame->Running(), 1);
    m_board.Stop();
    QTRY_COMPARE_WITH_TIMEOUT(m_frame->Running(), 0, kReportTimeoutMs);
    QCOMPARE(m_boxes->Texts(), QStringList{kNoAnswer});
    m_boxes->Clear();
    QVERIFY(!m_frame->Action(ID_PROGRAM_STOP)->isEnabled());
    QVERIFY(m_frame->Action(ID_FILE_DOWNLOAD)->isEnabled());

    QVERIFY(StartBoard());
    QVERIFY(Run(ID_FILE_DOWNLOAD));
    QCOMPARE(m_boxes->Texts().join(QLatin1Char('|')), QString());
    QCOMPARE(Status()->StateText(), QStringLiteral("Datei downgeladen"));
    QVERIFY(Run(ID_PROGRAM_RESTART));
    QCOMPARE(m_boxes->Texts(), QStringList{});
    QCOMPARE(m_frame->Running(), 1);
    QVERIFY(Run(ID_PROGRAM_STOP));
    QCOMPARE(m_boxes->Texts(), QStringList{});
    QCOMPARE(Status()->StateText(), QStringLiteral("Programm angehalten"));
}

void E2eGuiTest::stopWhileRunning() {
    QVERIFY(Boot());
    OpenAndDownload();
    QVERIFY(!QTest::currentTestFailed());
    QVERIFY(Run(ID_PROGRAM_CONTINUE));
    QCOMPARE(Status()->StateText(), kRunning);
    QVERIFY(m_frame->Action(ID_PROGRAM_STOP)->isEnabled());
    QVERIFY(!m_frame->Action(ID_PROGRAM_STEP)->isEnabled());
    QVERIFY(Run(ID_PROGRAM_STOP));
    QCOMPARE(m_boxes->Texts(), QStringList{});
    QCOMPARE(Status()->StateText(), QStringLiteral("Programm angehalten"));
    // Stopped somewhere in the counting loop or its subroutine.
    QVERIFY2(m_frame->Pc() >= 0x8037 && m_frame->Pc() < kTable, qPrintable(Status()->PcText()));
    QVERIFY(!m_frame->Action(ID_PROGRAM_STOP)->isEnabled());

    // Run and stop again until the loop has counted a pass (R3:R2): each stop lands where
    // the program was, and continue goes on from there.
    TargetRegisters shown{};
    for (int tries = 0; tries < 100; ++tries) {
        Status()->GetRegisters(shown);
        if (shown.m_r[2] != 0 || shown.m_r[3] != 0) {
            break;
        }
        QVERIFY(Run(ID_PROGRAM_CONTINUE));
        QCOMPARE(Status()->StateText(), kRunning);
        QTest::qWait(20);
        QVERIFY(Run(ID_PROGRAM_STOP));
        QCOMPARE(m_boxes->Texts(), QStringList{});
        QVERIFY2(m_frame->Pc() >= 0x8037 && m_frame->Pc() < kTable, qPrintable(Status()->PcText()));
    }
    QVERIFY(shown.m_r[2] != 0 || shown.m_r[3] != 0);
    QCOMPARE(BoardByte(MemorySpace::InternalData, kCopy + 7), std::uint8_t{34});
}

void E2eGuiTest::runWithoutDebuggingAndBackWithRefresh() {
    QVERIFY(Boot());
    OpenAndDownload();
    QVERIFY(!QTest::currentTestFailed());
    QVERIFY(Run(ID_PROGRAM_RUN));
    QCOMPARE(m_boxes->Texts(), QStringList{});
    QCOMPARE(Status()->StateText(), QStringLiteral("Programm gestartet"));
    QVERIFY(!m_frame->Action(ID_PROGRAM_STOP)->isEnabled());
    QVERIFY(!Run(ID_PROGRAM_STOP)); // F6 does nothing
    QVERIFY(!m_frame->Action(ID_PROGRAM_CONTINUE)->isEnabled());

    // The program has the UART now: the monitor is deaf.
    QVERIFY(Run(ID_TEST_CONNECTION));
    QCOMPARE(m_boxes->Take().at(0).m_text, kNoAnswer);

    // The user resets the board (here: switches it off and on), then refreshes.
    m_board.Stop();
    QVERIFY(StartBoard());
    SetBaud(CPortDlg::IDC_2400); // the port opened again on the new line
    QVERIFY(Run(ID_VIEW_REFRESH));
    QCOMPARE(m_boxes->Texts(), QStringList{});
    QCOMPARE(Status()->StateText(), QString());
    QCOMPARE(m_frame->Running(), 0);
    QCOMPARE(m_frame->FreeRunning(), 0);
    for (const int id : {ID_FILE_DOWNLOAD, ID_PROGRAM_RUN, ID_PROGRAM_RESTART, ID_PROGRAM_CONTINUE,
                         ID_PROGRAM_STEP, ID_PROGRAM_BREAKPOINTS}) {
        QVERIFY(m_frame->Action(id)->isEnabled());
    }
    QVERIFY(Run(ID_TEST_CONNECTION));
    QCOMPARE(m_boxes->Texts(), QStringList{kConnectionOk});
}

void E2eGuiTest::theCycleByItsKeys() {
    QVERIFY(Boot());
    m_frame->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_frame.get()));
    const auto press = [this](Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(m_frame.get(), key, modifiers);
    };

    // Keys of greyed commands do nothing: no file, nothing downloaded.
    press(Qt::Key_F3);
    press(Qt::Key_F7);
    press(Qt::Key_F6);
    QCOMPARE(Status(), nullptr);
    QCOMPARE(m_boxes->Texts(), QStringList{});

    const QString path = m_dir->filePath(QStringLiteral("counter.obj"));
    QVERIFY(QFile::copy(BinDir() + QStringLiteral("/examples/counter.hex"), path));
    m_file->Choose(path);
    press(Qt::Key_F2);
    QVERIFY(Status() != nullptr);
    QCOMPARE(Status()->StateText(), QString::fromUtf8("Objektdatei geöffnet"));
    press(Qt::Key_F3);
    QCOMPARE(Status()->StateText(), QStringLiteral("Datei downgeladen"));

    m_dialogs->Then([](CDialogTemplate& dialog) {
        dialog.SetItemText(CBreakpointDlg::kAddressEdit, QStringLiteral("8054"));
        QVERIFY(dialog.ClickButton(CBreakpointDlg::kAddButton));
        QVERIFY(dialog.ClickButton(IDOK));
    });
    press(Qt::Key_B, Qt::ControlModifier);
    QCOMPARE(m_frame->Link().GetBreakpointCount(), 1);

    press(Qt::Key_F7);
    QTRY_COMPARE_WITH_TIMEOUT(Status()->StateText(), kAtBreakpoint, kReportTimeoutMs);
    QCOMPARE(Status()->PcText(), QStringLiteral("8054"));
    press(Qt::Key_F8);
    QCOMPARE(Status()->PcText(), QStringLiteral("8055"));

    // Restart runs from 8000h and meets the breakpoint again; F6 stops a running program.
    press(Qt::Key_F5);
    QTRY_COMPARE_WITH_TIMEOUT(Status()->StateText(), kAtBreakpoint, kReportTimeoutMs);
    QCOMPARE(Status()->PcText(), QStringLiteral("8054"));
    m_dialogs->Then([](CDialogTemplate& dialog) {
        QVERIFY(dialog.ClickButton(CBreakpointDlg::kDeleteAllButton));
        QVERIFY(dialog.ClickButton(IDOK));
    });
    press(Qt::Key_B, Qt::ControlModifier);
    QCOMPARE(m_frame->Link().GetBreakpointCount(), 0);
    press(Qt::Key_F7);
    QCOMPARE(Status()->StateText(), kRunning);
    press(Qt::Key_F6);
    QCOMPARE(Status()->StateText(), QStringLiteral("Programm angehalten"));
    QCOMPARE(m_boxes->Texts(), QStringList{});
}

} // namespace zandrel

using namespace zandrel;

QTEST_MAIN(E2eGuiTest)
#include "e2e_gui_test.moc"
