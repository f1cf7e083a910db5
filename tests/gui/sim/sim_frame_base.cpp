/*
 * Provides the steps shared by tests that drive the main window on the simulator. Handlers for
 * dialogs are queued in the fixture's script before the command that opens the dialog.
 * StartOnSimulator() comes first, then OpenAndDownload(), as breakpoints and continuing work on
 * the downloaded program. A failed check leaves only the step it stands in, so callers ask
 * QTest::currentTestFailed() afterwards.
 */
#include "sim_frame_base.h"

#include "dialogs/breakpoint_dlg.h"
#include "dialogs/port_dlg.h"
#include "ui/command_ids.h"
#include "views/status_wnd.h"

#include <QRadioButton>
#include <QTest>

namespace zandrel {

QString Example(const char* name) {
    return QStringLiteral(ZANDREL_EXAMPLES_DIR "/") + QLatin1String(name);
}

void ChoosePort(ModalScript& script, int idc, QStringList* checked) {
    script.Then([idc, checked](CDialogTemplate& dialog) {
        for (int id = CPortDlg::IDC_COM1; id <= CPortDlg::IDC_SIMULATOR; ++id) {
            auto* radio = qobject_cast<QRadioButton*>(dialog.Item(id));
            // Noted before the click below, so the list holds the choice the dialog opened with.
            if (checked != nullptr && radio->isChecked()) {
                *checked << radio->text();
            }
        }
        qobject_cast<QRadioButton*>(dialog.Item(idc))->click();
        dialog.ClickButton(IDOK);
    });
}

void SimFrameBase::Setup() {
    m_f = std::make_unique<FrameFixture>();
    m_file = std::make_unique<PickedFile>();
}

void SimFrameBase::Teardown() {
    m_file.reset();
    m_f.reset();
}

CStatusWnd* SimFrameBase::Status() {
    return m_f->Frame().StatusWnd();
}

CMainFrame& SimFrameBase::StartOnSimulator() {
    CMainFrame& frame = m_f->Start();
    ChoosePort(m_f->m_script, CPortDlg::IDC_SIMULATOR);
    frame.RunCommand(ID_SETTINGS_PORT);
    m_f->Sent();
    return frame;
}

void SimFrameBase::OpenAndDownload(const char* name) {
    CMainFrame& frame = m_f->Frame();
    m_file->Choose(Example(name));
    QVERIFY(frame.RunCommand(ID_FILE_OPEN));
    QVERIFY(frame.RunCommand(ID_FILE_DOWNLOAD));
    QCOMPARE(m_f->m_boxes.Texts(), QStringList{});
    QCOMPARE(Status()->StateText(), QStringLiteral("Datei downgeladen"));
}

void SimFrameBase::PlantBreakpoint(const QString& text) {
    m_f->m_script.Then([text](CDialogTemplate& dialog) {
        dialog.SetItemText(CBreakpointDlg::kAddressEdit, text);
        QVERIFY(dialog.ClickButton(CBreakpointDlg::kAddButton));
        QVERIFY(dialog.ClickButton(IDOK));
    });
    QVERIFY(m_f->Frame().RunCommand(ID_PROGRAM_BREAKPOINTS));
    QCOMPARE(m_f->m_boxes.Texts(), QStringList{});
}

void SimFrameBase::ContinueToBreakpoint() {
    QVERIFY(m_f->Frame().RunCommand(ID_PROGRAM_CONTINUE));
    // The stop arrives through the event loop, hence the retries. The command must already have
    // replaced the text of an earlier stop, or the wait would end at once.
    QTRY_COMPARE_WITH_TIMEOUT(Status()->StateText(), kAtBreakpoint, kStopTimeoutMs);
    QCOMPARE(m_f->m_boxes.Texts(), QStringList{});
}

} // namespace zandrel
