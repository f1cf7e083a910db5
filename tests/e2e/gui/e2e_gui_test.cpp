// The main window as its users meet it: CMainFrame with its real link and serial channel,
// talking over a pseudo-terminal to zandrel-board running our monitor. The commands run as
// the menu runs them; message boxes are recorded and answered, dialogs filled in by script.
#include "board_process.h"

#include "dialoge/port_dlg.h"
#include "frame/command_ids.h"
#include "frame/main_frame.h"
#include "guisupport/modal_script.h"
#include "guisupport/recording_message_boxes.h"
#include "link/posix_serial_channel.h"
#include "link/steady_tick_clock.h"
#include "link/target_link.h"

#include <QAbstractButton>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {
const QString kNoAnswer = QStringLiteral("Controller antwortet nicht!");
const QString kConnectionOk = QStringLiteral("Kommunikation mit Mikrocontroller in Ordnung");
} // namespace

class E2eGuiTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void connectionTest();
    void wrongBaudRate();
    void ramSizeOfFitted8K();
    void controller80535WithItsImage();

private:
    /// Starts the board with options, then the main window on COM1 of the program directory.
    bool Boot(const QStringList& boardOptions = {});
    /// Runs command id as the menu does; fails the test if it is greyed.
    bool Run(int id);
    /// Sets the baud rate in the port dialog ("Schnittstelle") to the button idc.
    void SetBaud(int idc);

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_oldCwd;
    BoardProcess m_board;
    std::unique_ptr<RecordingMessageBoxes> m_boxes;
    std::unique_ptr<ModalScript> m_dialogs;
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
}

void E2eGuiTest::cleanup() {
    m_frame.reset();
    m_channel.reset();
    m_board.Stop();
    m_dialogs.reset();
    m_boxes.reset();
    QDir::setCurrent(m_oldCwd);
    m_dir.reset();
}

bool E2eGuiTest::Boot(const QStringList& boardOptions) {
    if (!m_board.Start(m_dir->path(), boardOptions)) {
        qWarning("zandrel-board did not start: %s", qPrintable(m_board.Output()));
        return false;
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
}

void E2eGuiTest::wrongBaudRate() {
    QVERIFY(Boot());
    // The board's monitor runs at 2400 Bd; at 9600 every byte arrives garbled.
    SetBaud(CPortDlg::IDC_9600);
    QCOMPARE(m_frame->BaudIndex(), 4);
    QVERIFY(Run(ID_TEST_CONNECTION));
    auto boxes = m_boxes->Take();
    QCOMPARE(boxes.size(), std::size_t{1});
    QCOMPARE(boxes[0].m_text, kNoAnswer);
    QCOMPARE(boxes[0].m_caption, QStringLiteral("Fehler"));
    QCOMPARE(boxes[0].m_icon, BoxIcon::Stop);

    // Back at the right rate the same board answers again.
    SetBaud(CPortDlg::IDC_2400);
    QVERIFY(Run(ID_TEST_CONNECTION));
    QCOMPARE(m_boxes->Texts(), QStringList{kConnectionOk});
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
    QVERIFY(m_board.Output().contains(QStringLiteral("mon535.hex")));
    // zandrel's default 2400 Bd does not reach the 80535 monitor at 9600 Bd.
    QVERIFY(Run(ID_TEST_CONNECTION));
    QCOMPARE(m_boxes->Take().at(0).m_text, kNoAnswer);

    QVERIFY(Run(ID_TYPE_80535));
    QCOMPARE(m_frame->ControllerType(), 3);
    QVERIFY(m_frame->Action(ID_TYPE_80535)->isChecked());
    SetBaud(CPortDlg::IDC_9600);
    QVERIFY(Run(ID_TEST_CONNECTION));
    QCOMPARE(m_boxes->Texts(), QStringList{kConnectionOk});
}

QTEST_MAIN(E2eGuiTest)
#include "e2e_gui_test.moc"
