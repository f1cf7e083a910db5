// The disassembly window and the debugger's own commands on the fake monitor, with the
// assembler example and its symbol listing: names in labels and operands, code from the
// downloaded image, breakpoints by double click, run to cursor, step out, scrolling.

#include "guisupport/modal_script.h"
#include "guisupport/recording_message_boxes.h"
#include "support/fake_clock.h"
#include "support/fake_monitor.h"
#include "support/fake_serial_channel.h"

#include "debug/debug_engine.h"
#include "dialogs/breakpoint_dlg.h"
#include "dialogs/condition_dlg.h"
#include "dialogs/goto_dlg.h"
#include "dialogs/memory_dlg.h"
#include "frame/file_open_dialog.h"
#include "frame/main_frame.h"
#include "ui/command_ids.h"
#include "views/disasm_wnd.h"
#include "views/sfr_wnd.h"
#include "views/status_wnd.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QMenu>
#include <QScrollBar>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <array>
#include <memory>

namespace zandrel {

namespace {

class PickingFileDialog : public FileOpenDialog {
public:
    explicit PickingFileDialog(QString path) : m_path(std::move(path)) {
        FileOpenDialog::Install(this);
    }
    ~PickingFileDialog() override { FileOpenDialog::Install(nullptr); }
    PickingFileDialog(const PickingFileDialog&) = delete;
    PickingFileDialog& operator=(const PickingFileDialog&) = delete;
    bool Run(const FileOpenRequest&, QString& path) override {
        path = m_path;
        return true;
    }
    QString m_path;
};

const DisasmLine* LineAt(const CDisasmWnd& w, std::uint16_t address) {
    for (const DisasmLine& l : w.Lines()) {
        if (l.m_address == address) {
            return &l;
        }
    }
    return nullptr;
}

// The middle of the line at address among the window's whole lines. How many lines fit
// depends on the font's metrics: a line below the last whole one is scrolled to the top first.
QPoint PointOf(CDisasmWnd& w, std::uint16_t address) {
    for (int pass = 0; pass < 2; ++pass) {
        const int visible = std::max(1, w.VisibleLines());
        const std::size_t shown = std::min(w.Lines().size(), static_cast<std::size_t>(visible));
        for (std::size_t i = 0; i < shown; ++i) {
            if (w.Lines()[i].m_address == address) {
                const int h = w.Client()->height() / visible;
                return QPoint(40, static_cast<int>(i) * h + h / 2);
            }
        }
        emit w.TopRequested(address);
    }
    return QPoint(-1, -1);
}

bool PumpUntil(const std::function<bool()>& done) {
    for (int i = 0; i < 500 && !done(); ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return done();
}

} // namespace

class DisasmTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void NamesAndCodeFromTheImage();
    void DoubleClickTogglesABreakpoint();
    void RunToCursorAndStepOut();
    void ScrollingReachesTheEndOfCodeMemory();
    void CommandsAreEnabledWhereTheyMakeSense();
    void BreakpointDialogTakesAndShowsNames();
    void BreakpointsByNameAndTheirConditionsOutliveADownload();
    void ChangedValuesAreMarkedAfterAStop();
    void AFileWithoutSymbolsIsSaidOnceAndShowsHexOperands();
    void ContextMenuAndKeys();

private:
    void OpenAndDownload();
    QString StatusText() const;

    QTemporaryDir m_dir;
    std::unique_ptr<FakeClock> m_clock;
    std::unique_ptr<FakeSerialChannel> m_line;
    std::unique_ptr<FakeMonitor> m_board;
    std::unique_ptr<RecordingMessageBoxes> m_boxes;
    std::unique_ptr<PickingFileDialog> m_files;
    std::unique_ptr<CMainFrame> m_frame;
};

void DisasmTest::initTestCase() {
    QVERIFY(m_dir.isValid());
    QDir::setCurrent(m_dir.path());
    for (const char* ext : {".hex", ".sym", ".map", ".cdb"}) {
        const QString name = QStringLiteral("counter") + QLatin1String(ext);
        QVERIFY(QFile::copy(QStringLiteral(ZANDREL_EXAMPLES_DIR "/") + name, m_dir.filePath(name)));
    }
    QVERIFY(QFile::copy(qEnvironmentVariable("ZANDREL_BIN_DIR") + QStringLiteral("/k8031.sfr"),
                        m_dir.filePath(QStringLiteral("k8031.sfr"))));
}

void DisasmTest::init() {
    QFile::remove(QStringLiteral("zandrel.cfg"));
    QFile::remove(QStringLiteral("zandrel.sessions")); // each case opens its program afresh
    m_clock = std::make_unique<FakeClock>();
    m_line = std::make_unique<FakeSerialChannel>(*m_clock);
    m_board = std::make_unique<FakeMonitor>(*m_line);
    m_board->SetPath({{0x8000, 0x07}});
    m_boxes = std::make_unique<RecordingMessageBoxes>();
    m_files = std::make_unique<PickingFileDialog>(m_dir.filePath(QStringLiteral("counter.hex")));
    m_frame = std::make_unique<CMainFrame>(*m_line, *m_clock);
    m_frame->resize(800, 600);
    m_frame->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_frame.get()));
}

void DisasmTest::cleanup() {
    m_frame.reset();
    QVERIFY2(m_board->Complaints().empty(),
             m_board->Complaints().empty() ? "" : m_board->Complaints().front().c_str());
    m_files.reset();
    m_boxes.reset();
    m_board.reset();
    m_line.reset();
    m_clock.reset();
}

void DisasmTest::OpenAndDownload() {
    QVERIFY(m_frame->RunCommand(ID_FILE_OPEN));
    QVERIFY(m_frame->RunCommand(ID_FILE_DOWNLOAD));
    QCOMPARE(m_frame->Downloaded(), std::int16_t(1));
    QVERIFY(m_boxes->Texts().isEmpty());
}

QString DisasmTest::StatusText() const {
    return m_frame->StatusWnd() != nullptr ? m_frame->StatusWnd()->StateText() : QString();
}

void DisasmTest::NamesAndCodeFromTheImage() {
    OpenAndDownload();
    QVERIFY(m_frame->RunCommand(ID_WATCH_DISASSEMBLY));
    CDisasmWnd* w = m_frame->DisasmWnd();
    QVERIFY(w != nullptr);
    QCOMPARE(w->Lines().front().m_address, std::uint16_t(0x8000));
    QCOMPARE(QString::fromStdString(w->Lines().front().m_text), QStringLiteral("LJMP main"));
    QCOMPARE(w->Pc(), std::optional<std::uint16_t>(0x8000));

    // main and what follows are all in the image: not one code byte over the line.
    m_line->ClearTrace();
    emit w->TopRequested(0x8030);
    QVERIFY2(m_line->Trace().find("A9") == std::string::npos, m_line->Trace().c_str());
    QCOMPARE(w->Top(), std::uint16_t(0x8030));
    QCOMPARE(QString::fromStdString(w->Lines().front().m_label), QStringLiteral("main"));
    const DisasmLine* call = LineAt(*w, 0x8042);
    QVERIFY(call != nullptr);
    QCOMPARE(QString::fromStdString(call->m_text), QStringLiteral("LCALL add_entry"));
    QCOMPARE(QString::fromStdString(call->m_bytes), QStringLiteral("12 80 54"));
    const DisasmLine* show = LineAt(*w, 0x8050);
    QVERIFY(show != nullptr);
    QCOMPARE(QString::fromStdString(show->m_label), QStringLiteral("show"));
    QCOMPARE(QString::fromStdString(show->m_text), QStringLiteral("MOV P1,R2"));
}

void DisasmTest::DoubleClickTogglesABreakpoint() {
    OpenAndDownload();
    QVERIFY(m_frame->RunCommand(ID_WATCH_DISASSEMBLY));
    CDisasmWnd* w = m_frame->DisasmWnd();
    emit w->TopRequested(0x8030);
    w->OnLButtonDblClk(PointOf(*w, 0x8042));
    QCOMPARE(m_board->Patches(), 1);
    QCOMPARE(m_frame->Link().GetBreakpointAddress(0), std::uint16_t(0x8042));
    // The patch is planted, the window still shows the program's own instruction.
    QCOMPARE(w->Top(), std::uint16_t(0x8030));
    QVERIFY(LineAt(*w, 0x8042) != nullptr);
    QCOMPARE(QString::fromStdString(LineAt(*w, 0x8042)->m_text), QStringLiteral("LCALL add_entry"));
    // The neighbour's patch would share bytes with it: refused with the dialog's words.
    w->OnLButtonDblClk(PointOf(*w, 0x8041));
    QCOMPARE(m_boxes->Texts(),
             QStringList{QString::fromUtf8("Breakpoints müssen sich um 3 Bytes unterscheiden")});
    w->OnLButtonDblClk(PointOf(*w, 0x8042));
    QCOMPARE(m_board->Patches(), 0);
    QCOMPARE(m_frame->Link().GetBreakpointCount(), 0);
}

void DisasmTest::RunToCursorAndStepOut() {
    OpenAndDownload();
    QVERIFY(m_frame->RunCommand(ID_WATCH_DISASSEMBLY));
    CDisasmWnd* w = m_frame->DisasmWnd();
    emit w->TopRequested(0x8030);
    QVERIFY(!m_frame->Action(ID_PROGRAM_RUN_TO_CURSOR)->isEnabled());
    w->OnLButtonDown(PointOf(*w, 0x8054));
    // The click alone enables the item and its key Strg+F7.
    QVERIFY(m_frame->Action(ID_PROGRAM_RUN_TO_CURSOR)->isEnabled());

    // Into add_entry from the call at 8042h; its return address 8045h lies at 51h-52h.
    m_board->SetPath({{0x8000, 0x07},
                      {0x8030, 0x50},
                      {0x8042, 0x50},
                      {0x8054, 0x52},
                      {0x8055, 0x52},
                      {0x8056, 0x52},
                      {0x8057, 0x52},
                      {0x8045, 0x50}});
    m_board->Iram()[0x51] = 0x45;
    m_board->Iram()[0x52] = 0x80;
    QVERIFY(m_frame->RunCommand(ID_PROGRAM_RUN_TO_CURSOR));
    QVERIFY(PumpUntil([this] { return m_frame->Running() == 0; }));
    QCOMPARE(StatusText(), QString::fromUtf8("Programm am Cursor angehalten"));
    QCOMPARE(m_frame->Pc(), std::uint16_t(0x8054));
    QCOMPARE(w->Pc(), std::optional<std::uint16_t>(0x8054));
    QCOMPARE(m_board->Patches(), 0);

    QVERIFY(m_frame->RunCommand(ID_PROGRAM_STEP_OUT));
    QVERIFY(PumpUntil([this] { return m_frame->Running() == 0; }));
    QCOMPARE(StatusText(), QString::fromUtf8("Rücksprung beendet"));
    QCOMPARE(m_frame->Pc(), std::uint16_t(0x8045));
    QCOMPARE(m_frame->StatusWnd()->GetPC(), std::uint16_t(0x8045));
    QCOMPARE(m_board->Patches(), 0);
    QVERIFY(m_boxes->Texts().isEmpty());
}

void DisasmTest::ScrollingReachesTheEndOfCodeMemory() {
    OpenAndDownload();
    QVERIFY(m_frame->RunCommand(ID_WATCH_DISASSEMBLY));
    CDisasmWnd* w = m_frame->DisasmWnd();
    emit w->TopRequested(0x8030);
    const std::uint16_t second = w->Lines()[1].m_address;
    w->ScrollLines(1);
    QCOMPARE(w->Top(), second);
    w->ScrollLines(-1);
    QCOMPARE(w->Top(), std::uint16_t(0x8030));
    emit w->TopRequested(0xFFF8);
    QVERIFY(!w->Lines().empty());
    const DisasmLine& last = w->Lines().back();
    QVERIFY(last.m_address + last.m_length - 1 <= 0xFFFF);
    QVERIFY(w->Lines().size() <= 8u); // nothing wraps round to 0000h
    QCOMPARE(w->ScrollBar()->value(), 0xFFF8);
}

void DisasmTest::CommandsAreEnabledWhereTheyMakeSense() {
    const int ids[] = {ID_PROGRAM_STEP_OVER, ID_PROGRAM_STEP_OUT, ID_PROGRAM_RUN_TO_CURSOR};
    m_frame->UpdateCommands();
    for (const int id : ids) {
        QVERIFY(!m_frame->Action(id)->isEnabled());
    }
    QVERIFY(m_frame->Action(ID_WATCH_DISASSEMBLY)->isEnabled());
    OpenAndDownload();
    m_frame->UpdateCommands();
    QVERIFY(m_frame->Action(ID_PROGRAM_STEP_OVER)->isEnabled());
    QVERIFY(m_frame->Action(ID_PROGRAM_STEP_OUT)->isEnabled());
    // Running: none of them, but the window still opens.
    m_board->SetPath({{0x8000, 0x07}, {0x8030, 0x50}});
    QVERIFY(m_frame->RunCommand(ID_PROGRAM_CONTINUE));
    m_frame->UpdateCommands();
    for (const int id : ids) {
        QVERIFY(!m_frame->Action(id)->isEnabled());
    }
    QVERIFY(m_frame->RunCommand(ID_WATCH_DISASSEMBLY));
    QCOMPARE(m_frame->DisasmWnd()->Pc(), std::nullopt);
}

void DisasmTest::BreakpointDialogTakesAndShowsNames() {
    OpenAndDownload();
    ModalScript dialogs;
    QStringList shown;
    dialogs.Then([&](CDialogTemplate& dialog) {
        // A name, SDCC's underscore form of one, and four hex digits that also spell a word.
        for (const char* text : {"add_entry", "_main", "beef", " main", "nothing"}) {
            dialog.SetItemText(CBreakpointDlg::kAddressEdit, QString::fromUtf8(text));
            dialog.ClickButton(CBreakpointDlg::kAddButton);
        }
        QListWidget* list = static_cast<CBreakpointDlg&>(dialog).AddressList();
        for (int i = 0; i < list->count(); ++i) {
            shown << list->item(i)->text();
        }
        dialog.ClickButton(IDOK);
    });
    QVERIFY(m_frame->RunCommand(ID_PROGRAM_BREAKPOINTS));
    QCOMPARE(shown, (QStringList{"BEEF", "8030 main", "8054 add_entry"}));
    // A leading blank and an unknown name are refused as any other invalid text.
    QCOMPARE(m_boxes->Texts(), (QStringList{QString::fromUtf8("Ungültiger Wert"),
                                            QString::fromUtf8("Ungültiger Wert")}));
    QCOMPARE(m_frame->Link().GetBreakpointCount(), 3);
    QCOMPARE(m_frame->Link().GetBreakpointAddress(2), std::uint16_t(0x8054));
}

void DisasmTest::ChangedValuesAreMarkedAfterAStop() {
    m_frame->SetProgramDir(QDir::currentPath().toStdString() + "/");
    OpenAndDownload();
    QVERIFY(m_frame->RunCommand(ID_WATCH_SFR));
    QVERIFY(m_frame->SfrWndOpen() != 0);
    ModalScript dialogs;
    std::array<bool, 8> internalChanged{};
    const auto readMemory = [&] {
        dialogs.Then([&](CDialogTemplate& dialog) {
            internalChanged = static_cast<CMemoryDlg&>(dialog).Rows().m_internalChanged;
            dialog.ClickButton(IDCANCEL);
        });
        QVERIFY(m_frame->RunCommand(ID_WATCH_MEMORY));
    };
    readMemory();
    // Nothing to compare with after a download.
    QVERIFY(m_frame->StatusWnd()->ChangedFields().none());
    QVERIFY(m_frame->SfrWnd()->ChangedAddresses().none());
    QVERIFY(std::none_of(internalChanged.begin(), internalChanged.end(), [](bool b) { return b; }));

    // The step moves SP and changes R3 (03h) and nothing else.
    m_board->SetPath({{0x8000, 0x07}, {0x8030, 0x50}});
    m_board->Iram()[3] = 0x33;
    QVERIFY(m_frame->RunCommand(ID_PROGRAM_STEP));
    readMemory();
    const auto fields = m_frame->StatusWnd()->ChangedFields();
    QVERIFY(fields[kFieldSp]);
    QVERIFY(fields[kFieldR0 + 3]);
    QCOMPARE(fields.count(), std::size_t(2));
    QVERIFY(m_frame->SfrWnd()->ChangedAddresses()[0x81]);
    QCOMPARE(m_frame->SfrWnd()->ChangedAddresses().count(), std::size_t(1));
    QCOMPARE(internalChanged, (std::array<bool, 8>{false, false, false, true}));

    // The marks are drawn in their own colour, not in the red of the flags.
    QImage image(m_frame->StatusWnd()->Client()->size(), QImage::Format_RGB32);
    m_frame->StatusWnd()->Client()->render(&image);
    const RegisterField& sp = m_frame->StatusWnd()->Fields()[kFieldSp];
    QCOMPARE(QColor(image.pixel(sp.m_left + 2, sp.m_top + 2)), QColor(190, 220, 255));
    const RegisterField& a = m_frame->StatusWnd()->Fields()[kFieldA];
    QCOMPARE(QColor(image.pixel(a.m_left + 2, a.m_top + 2)), QColor(Qt::white));

    // The next stop without changes takes every mark away.
    m_board->SetPath({{0x8030, 0x50}, {0x8033, 0x50}});
    QVERIFY(m_frame->RunCommand(ID_PROGRAM_STEP));
    QVERIFY(m_frame->StatusWnd()->ChangedFields().none());
    QVERIFY(m_frame->SfrWnd()->ChangedAddresses().none());
}

void DisasmTest::AFileWithoutSymbolsIsSaidOnceAndShowsHexOperands() {
    QFile plain(m_dir.filePath(QStringLiteral("plain.hex")));
    QVERIFY(plain.open(QIODevice::WriteOnly));
    plain.write(":038000001200303B\r\n:00000001FF\r\n"); // LCALL 0030h
    plain.close();
    m_files->m_path = plain.fileName();
    OpenAndDownload();
    QVERIFY(m_frame->statusBar()->currentMessage().startsWith(QStringLiteral("Keine Symbole")));
    QVERIFY(m_boxes->Texts().isEmpty()); // no error: the session goes on without names
    QVERIFY(m_frame->RunCommand(ID_WATCH_DISASSEMBLY));
    QCOMPARE(QString::fromStdString(m_frame->DisasmWnd()->Lines().front().m_text),
             QStringLiteral("LCALL 0030h"));
}

namespace {
QAction* Item(QMenu* menu, const QString& text) {
    for (QAction* a : menu->actions()) {
        if (a->text() == text) {
            return a;
        }
    }
    return nullptr;
}
} // namespace

void DisasmTest::BreakpointsByNameAndTheirConditionsOutliveADownload() {
    OpenAndDownload();
    const auto planted = [this] {
        std::vector<std::uint16_t> at;
        for (int i = 0; i < m_frame->Link().GetBreakpointCount(); ++i) {
            at.push_back(m_frame->Link().GetBreakpointAddress(i));
        }
        std::sort(at.begin(), at.end());
        return at;
    };
    ModalScript dialogs;
    dialogs.Then([](CDialogTemplate& dialog) {
        // add_entry by its name, main's address by its digits.
        for (const char* text : {"add_entry", "8030"}) {
            dialog.SetItemText(CBreakpointDlg::kAddressEdit, QString::fromUtf8(text));
            dialog.ClickButton(CBreakpointDlg::kAddButton);
        }
        dialog.ClickButton(IDOK);
    });
    QVERIFY(m_frame->RunCommand(ID_PROGRAM_BREAKPOINTS));
    QCOMPARE(planted(), (std::vector<std::uint16_t>{0x8030, 0x8054}));

    // The list's menu gives a planted breakpoint the condition dialog; a new entry has none yet.
    bool newEntryHadOne = true;
    dialogs.Then([&](CDialogTemplate& dialog) {
        auto& breakpoints = static_cast<CBreakpointDlg&>(dialog);
        dialog.SetItemText(CBreakpointDlg::kAddressEdit, QStringLiteral("8100"));
        dialog.ClickButton(CBreakpointDlg::kAddButton);
        QListWidget* list = breakpoints.AddressList();
        QCOMPARE(list->item(0)->text(), QStringLiteral("8100"));
        std::unique_ptr<QMenu> menu(
            breakpoints.MakeListMenu(list->visualItemRect(list->item(0)).center()));
        newEntryHadOne = Item(menu.get(), "Bedingung...")->isEnabled();
        for (int i = 0; i < list->count(); ++i) {
            if (list->item(i)->text() == QStringLiteral("8054 add_entry")) {
                menu.reset(breakpoints.MakeListMenu(list->visualItemRect(list->item(i)).center()));
            }
        }
        QVERIFY(Item(menu.get(), "Bedingung...")->isEnabled());
        Item(menu.get(), "Bedingung...")->trigger();
        dialog.ClickButton(IDCANCEL);
    });
    dialogs.Then([](CDialogTemplate& d) {
        QCOMPARE(d.windowTitle(), QStringLiteral("Bedingung - 8054h"));
        d.SetItemText(CConditionDlg::kLogEdit, QStringLiteral("drin"));
        d.ClickButton(IDOK);
    });
    QVERIFY(m_frame->RunCommand(ID_PROGRAM_BREAKPOINTS));
    QVERIFY(!newEntryHadOne);
    QCOMPARE(dialogs.Unscripted(), 0);
    const CBreakpointCondition* c = m_frame->Engine().BreakpointConditionAt(0x8054);
    QVERIFY(c != nullptr);
    QCOMPARE(c->LogMessage(), std::string("drin"));

    // A download empties the monitor's table as ever; the one by name comes back, with its
    // condition.
    QVERIFY(m_frame->RunCommand(ID_FILE_DOWNLOAD));
    QCOMPARE(planted(), (std::vector<std::uint16_t>{0x8054}));
    c = m_frame->Engine().BreakpointConditionAt(0x8054);
    QVERIFY(c != nullptr);
    QCOMPARE(c->LogMessage(), std::string("drin"));
    QVERIFY(m_boxes->Texts().isEmpty());
}

void DisasmTest::ContextMenuAndKeys() {
    OpenAndDownload();
    QVERIFY(m_frame->RunCommand(ID_WATCH_DISASSEMBLY));
    CDisasmWnd* w = m_frame->DisasmWnd();
    emit w->TopRequested(0x8030);
    // The menu of a line chooses it; its items act on it.
    std::unique_ptr<QMenu> menu(w->MakeContextMenu(PointOf(*w, 0x8042)));
    QCOMPARE(w->SelectedAddress(), std::optional<std::uint16_t>(0x8042));
    QStringList texts;
    for (QAction* a : menu->actions()) {
        texts << a->text();
    }
    QCOMPARE(texts, (QStringList{"Breakpoint ein/aus", "Bedingung...",
                                 QString::fromUtf8("Bis hierher ausführen"), "Zum PC",
                                 "Gehe zu Adresse...", "", "Im Quelltext zeigen", "Kopieren"}));
    QVERIFY(!Item(menu.get(), "Bedingung...")->isEnabled()); // no breakpoint there yet
    Item(menu.get(), "Breakpoint ein/aus")->trigger();
    QCOMPARE(m_frame->Link().GetBreakpointCount(), 1);
    QCOMPARE(m_frame->Link().GetBreakpointAddress(0), std::uint16_t(0x8042));
    {
        // The condition dialog shows what the breakpoint has and takes the new texts; a text
        // that does not parse is refused with the engine's reason and changes nothing.
        ModalScript conditions;
        QStringList shown;
        for (const char* hit : {"== 2", "zwei"}) {
            conditions.Then([hit, &shown](CDialogTemplate& d) {
                QCOMPARE(d.windowTitle(), QStringLiteral("Bedingung - 8042h"));
                shown << d.ItemText(CConditionDlg::kHitEdit);
                d.SetItemText(CConditionDlg::kHitEdit, QString::fromUtf8(hit));
                d.SetItemText(CConditionDlg::kLogEdit, QStringLiteral("bei 8042"));
                d.ClickButton(IDOK);
            });
        }
        std::unique_ptr<QMenu> onBreakpoint(w->MakeContextMenu(PointOf(*w, 0x8042)));
        QVERIFY(Item(onBreakpoint.get(), "Bedingung...")->isEnabled());
        Item(onBreakpoint.get(), "Bedingung...")->trigger();
        Item(onBreakpoint.get(), "Bedingung...")->trigger();
        QCOMPARE(shown, (QStringList{"", "== 2"}));
        const CBreakpointCondition* c = m_frame->Engine().BreakpointConditionAt(0x8042);
        QVERIFY(c != nullptr);
        QCOMPARE(c->HitCondition(), std::string("== 2"));
        QCOMPARE(c->LogMessage(), std::string("bei 8042"));
        QCOMPARE(m_boxes->Texts().size(), 1);
        QVERIFY(m_boxes->Texts()[0].startsWith(QString::fromUtf8("Trefferbedingung")));
        m_boxes->Clear();
    }
    Item(menu.get(), "Kopieren")->trigger();
    QVERIFY(QApplication::clipboard()->text().startsWith(QStringLiteral("8042  12 80 54")));
    QVERIFY(QApplication::clipboard()->text().endsWith(QStringLiteral("LCALL add_entry")));
    // Below the last line the menu has only what needs no line.
    menu.reset(w->MakeContextMenu(QPoint(40, w->Client()->height() + 50)));
    QVERIFY(!Item(menu.get(), "Breakpoint ein/aus")->isEnabled());
    QVERIFY(Item(menu.get(), "Zum PC")->isEnabled());

    // Go to: a name or an address; anything else is refused.
    ModalScript dialogs;
    for (const char* typed : {"add_entry", "80a0h", "no_name"}) {
        dialogs.Then([typed](CDialogTemplate& d) {
            d.SetItemText(CGoToDlg::kTargetEdit, QString::fromLatin1(typed));
            d.ClickButton(IDOK);
        });
    }
    emit w->GoToRequested();
    QCOMPARE(w->Top(), std::uint16_t(0x8054));
    emit w->GoToRequested();
    QCOMPARE(w->Top(), std::uint16_t(0x80A0));
    emit w->GoToRequested();
    QCOMPARE(w->Top(), std::uint16_t(0x80A0));
    QCOMPARE(m_boxes->Texts(), QStringList{QString::fromUtf8("Ungültige Adresse")});
    emit w->PcRequested();
    QCOMPARE(w->Top(), std::uint16_t(0x8000));

    // Keys: the arrows move the chosen line, at the edge the window with it; pages scroll;
    // Pos1 and Ende reach both ends of code memory.
    w->Client()->setFocus();
    w->OnLButtonDown(PointOf(*w, 0x8000));
    QTest::keyClick(w->Client(), Qt::Key_Down);
    QCOMPARE(w->SelectedAddress(), std::optional<std::uint16_t>(w->Lines()[1].m_address));
    QTest::keyClick(w->Client(), Qt::Key_Up);
    QTest::keyClick(w->Client(), Qt::Key_Up); // at the top: one instruction up
    QVERIFY(w->Top() < 0x8000);
    QCOMPARE(w->SelectedAddress(), std::optional<std::uint16_t>(w->Top()));
    const std::uint16_t before = w->Top();
    QTest::keyClick(w->Client(), Qt::Key_PageDown);
    QVERIFY(w->Top() > before);
    QTest::keyClick(w->Client(), Qt::Key_Home);
    QCOMPARE(w->Top(), std::uint16_t(0x0000));
    QTest::keyClick(w->Client(), Qt::Key_End);
    QVERIFY(w->Top() >= 0xFF00);
}

} // namespace zandrel

using namespace zandrel;

QTEST_MAIN(DisasmTest)
#include "disasm_test.moc"
