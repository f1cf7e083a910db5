// The debugging cycle: the register window with a loaded program and after a breakpoint, the
// download window in the middle of a download, the breakpoint and change-value dialogs.
#include "dialogs/breakpoint_dlg.h"
#include "dialogs/change_dlg.h"
#include "frame/file_open_dialog.h"
#include "frame/main_frame.h"
#include "shot_context.h"
#include "ui/command_ids.h"
#include "views/download_wnd.h"
#include "views/status_wnd.h"

#include <QApplication>
#include <QFile>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>

#include <vector>

namespace zandrel {

namespace {
// Picks the scene's object file in place of the user.
class SceneFileDialog : public FileOpenDialog {
public:
    explicit SceneFileDialog(QString path) : m_path(std::move(path)) {
        FileOpenDialog::Install(this);
    }
    ~SceneFileDialog() override { FileOpenDialog::Install(nullptr); }
    SceneFileDialog(const SceneFileDialog&) = delete;
    SceneFileDialog& operator=(const SceneFileDialog&) = delete;

    bool Run(const FileOpenRequest&, QString& path) override {
        path = m_path;
        return true;
    }
    QString m_path;
};

// Eight records of 16 bytes and the end record.
QString WriteProgram(const QString& dir) {
    const QString path = dir + QStringLiteral("BLINK.HEX");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return path;
    }
    for (int record = 0; record < 8; ++record) {
        const int address = 0x8000 + 16 * record;
        int sum = 16 + (address >> 8) + (address & 0xFF);
        QByteArray line = QByteArray(":10") + QByteArray::number(address, 16).toUpper() + "00";
        for (int i = 0; i < 16; ++i) {
            const int byte = (record * 16 + i) * 7 & 0xFF;
            sum += byte;
            line += QByteArray::number(byte + 0x100, 16).right(2).toUpper();
        }
        line += QByteArray::number(((-sum) & 0xFF) + 0x100, 16).right(2).toUpper() + "\r\n";
        file.write(line);
    }
    file.write(":00000001FF\r\n");
    return path;
}

std::vector<int> Registers(int psw) {
    return {0x5A, 0x03, 0x2F, 0x80, 0x40, psw, 0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77};
}

void DebugCycle(ShotContext& c) {
    CMainFrame& frame = c.Frame();
    FakeSerialChannel& line = c.Line();
    const QString dir = QString::fromStdString(frame.ProgramDirectory());
    SceneFileDialog files(WriteProgram(dir));

    line.Answer(1, Registers(0x00));
    frame.RunCommand(ID_FILE_OPEN);
    if (frame.StatusWndOpen() == 0) {
        return;
    }
    c.Save(&frame, QStringLiteral("debug_opened"));
    c.SaveBare(frame.StatusWnd(), QStringLiteral("debug_status_window_opened"));

    // The download window is taken when half of the records are acknowledged.
    bool taken = false;
    line.SetSendHook([&](std::uint8_t) {
        for (QMdiSubWindow* child : frame.MdiArea()->subWindowList()) {
            auto* window = dynamic_cast<CDownloadWnd*>(child);
            if (window != nullptr && !taken && window->m_sent == 64) {
                taken = true;
                c.Save(&frame, QStringLiteral("debug_downloading"));
                c.SaveBare(window, QStringLiteral("debug_download_window"));
            }
        }
    });
    for (int record = 0; record < 8; ++record) {
        line.Answer(21, {'1'});
    }
    line.Answer(1, Registers(0x00));
    frame.RunCommand(ID_FILE_DOWNLOAD);
    line.SetSendHook({});

    // Two breakpoints planted through the dialog.
    c.NextDialog(QStringLiteral("debug_breakpoint_dialog_empty"), [](CDialogTemplate& dialog) {
        dialog.SetItemText(CBreakpointDlg::kAddressEdit, QStringLiteral("8010"));
        dialog.ClickButton(CBreakpointDlg::kAddButton);
        dialog.SetItemText(CBreakpointDlg::kAddressEdit, QStringLiteral("8040"));
        dialog.ClickButton(CBreakpointDlg::kAddButton);
        dialog.ClickButton(IDOK);
    });
    line.Answer(3, {0x02, 0x80, 0x50});
    line.Answer(3, {0x74, 0x01, 0xF5});
    frame.RunCommand(ID_PROGRAM_BREAKPOINTS);

    // Opened again on them; an address too close is refused.
    c.NextDialog(QStringLiteral("debug_breakpoint_dialog"), [&c](CDialogTemplate& dialog) {
        // The list's menu on a planted breakpoint.
        auto& breakpoints = static_cast<CBreakpointDlg&>(dialog);
        QListWidget* list = breakpoints.AddressList();
        const QPoint point = list->visualItemRect(list->item(0)).center();
        QMenu* menu = breakpoints.MakeListMenu(point);
        menu->adjustSize();
        c.SaveWithPopup(&dialog, menu, list->viewport()->mapTo(&dialog, point),
                        QStringLiteral("debug_breakpoint_list_menu"));
        delete menu;
        dialog.SetItemText(CBreakpointDlg::kAddressEdit, QStringLiteral("8011"));
        c.NextBox(QStringLiteral("debug_breakpoint_spacing_box"));
        dialog.ClickButton(CBreakpointDlg::kAddButton);
        dialog.ClickButton(IDCANCEL);
    });
    frame.RunCommand(ID_PROGRAM_BREAKPOINTS);

    line.Answer(3, {'U'});
    frame.RunCommand(ID_PROGRAM_CONTINUE);
    c.SaveBare(frame.StatusWnd(), QStringLiteral("debug_status_window_running"));

    // The program reaches the breakpoint at 8040h.
    line.Incoming({0xBB, 0x80, 0x43});
    line.Answer(1, Registers(0x81));
    for (int i = 0; i < 50 && frame.Running() != 0; ++i) {
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    c.Save(&frame, QStringLiteral("debug_breakpoint_reached"));
    c.SaveBare(frame.StatusWnd(), QStringLiteral("debug_status_window_breakpoint"));

    // A click on the accumulator's cell.
    const int h = frame.StatusWnd()->LineHeight();
    c.NextDialog(QStringLiteral("debug_change_dialog"),
                 [](CDialogTemplate& dialog) { dialog.ClickButton(IDCANCEL); });
    frame.StatusWnd()->OnLButtonDown(QPoint(15, 7 * h));

    // A file that is no object file.
    QFile notes(dir + QStringLiteral("notes.txt"));
    if (notes.open(QIODevice::WriteOnly)) {
        notes.write("no records\n");
        notes.close();
    }
    files.m_path = notes.fileName();
    c.NextBox(QStringLiteral("debug_open_failed_box"));
    frame.RunCommand(ID_FILE_OPEN);
}

const ShotRegistrar kDebugCycle("debug_cycle", &DebugCycle);
} // namespace

} // namespace zandrel
