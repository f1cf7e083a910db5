// The SFR window for each controller type, its messages and value entry, and the memory dialog
// with its change dialog and refusals.
#include "dialogs/change_dlg.h"
#include "dialogs/memory_dlg.h"
#include "frame/main_frame.h"
#include "gui/sfrmem/mini_board.h"
#include "logic/sfr_view_logic.h"
#include "shot_context.h"
#include "ui/command_ids.h"
#include "views/sfr_wnd.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QListWidget>

namespace zandrel {

namespace {
// The shipped definition files, copied from beside the executables into the scene's program
// directory (the main window writes its configuration there, not into the build).
void CopySfrFiles(CMainFrame& frame) {
    const QString bin = QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/");
    const QString dir = QString::fromStdString(frame.ProgramDirectory());
    for (const char* name : {"k8031.sfr", "k8032.sfr", "k80535.sfr"}) {
        QFile::remove(dir + QLatin1String(name));
        QFile::copy(bin + QLatin1String(name), dir + QLatin1String(name));
    }
}

// Values a stopped program might leave: the reset values with a few registers in use.
void FillSfrs(MiniBoard& board) {
    board.m_sfr.fill(0);
    for (const int port : {0x80, 0x90, 0xA0, 0xB0}) {
        board.m_sfr[port - 0x80] = 0xFF;
    }
    board.m_sfr[0x81 - 0x80] = 0x2F; // SP
    board.m_sfr[0x82 - 0x80] = 0x34; // DPL
    board.m_sfr[0x83 - 0x80] = 0x12; // DPH
    board.m_sfr[0x89 - 0x80] = 0x21; // TMOD
    board.m_sfr[0x88 - 0x80] = 0x50; // TCON
    board.m_sfr[0x8D - 0x80] = 0xFD; // TH1
    board.m_sfr[0x98 - 0x80] = 0x52; // SCON
    board.m_sfr[0xD0 - 0x80] = 0x81; // PSW
    board.m_sfr[0xE0 - 0x80] = 0x5A; // ACC
    board.m_sfr[0xA8 - 0x80] = 0x90; // IE
}

void SfrWindow(ShotContext& c) {
    CMainFrame& frame = c.Frame();
    MiniBoard board(c.Line());
    FillSfrs(board);
    CopySfrFiles(frame);
    const struct {
        int m_command;
        const char* m_name;
    } types[] = {{ID_TYPE_8031, "8031"}, {ID_TYPE_8032, "8032"}, {ID_TYPE_80535, "80535"}};
    for (const auto& type : types) {
        frame.RunCommand(type.m_command);
        if (frame.SfrWndOpen() == 0) {
            frame.RunCommand(ID_WATCH_SFR);
        }
        if (frame.SfrWndOpen() == 0) {
            continue;
        }
        c.Save(&frame, QStringLiteral("sfr_window_%1").arg(QLatin1String(type.m_name)));
        c.SaveBare(frame.SfrWnd(),
                   QStringLiteral("sfr_window_%1_alone").arg(QLatin1String(type.m_name)));
    }
    if (frame.SfrWndOpen() != 0) {
        frame.SfrWnd()->OnVScroll(sfr_scroll::kPageDown, 0);
        c.SaveBare(frame.SfrWnd(), QStringLiteral("sfr_window_80535_page_down"));
        frame.SfrWnd()->OnVScroll(sfr_scroll::kBottom, 0);
        c.SaveBare(frame.SfrWnd(), QStringLiteral("sfr_window_80535_bottom"));
        frame.SfrWnd()->OnVScroll(sfr_scroll::kTop, 0);
    }
}

void SfrValueEntry(ShotContext& c) {
    CMainFrame& frame = c.Frame();
    MiniBoard board(c.Line());
    FillSfrs(board);
    CopySfrFiles(frame);
    frame.RunCommand(ID_TYPE_8031);
    frame.RunCommand(ID_WATCH_SFR);
    if (frame.SfrWndOpen() == 0) {
        return;
    }
    CSfrWnd* window = frame.SfrWnd();
    c.NextDialog(QStringLiteral("dialog_sfr_value"), [](CDialogTemplate& d) {
        d.SetItemText(115, QStringLiteral("A5"));
        d.ClickButton(IDOK);
    });
    window->OnLButtonDown(QPoint(10, window->LineHeight() / 2));
    c.Save(&frame, QStringLiteral("sfr_window_after_entry"));

    // The board falls silent: the write fails and the window shows the entry until a refresh.
    board.SetRepliesLeft(0);
    c.NextDialog(QStringLiteral("dialog_sfr_value_again"), [](CDialogTemplate& d) {
        d.SetItemText(115, QStringLiteral("00"));
        d.ClickButton(IDOK);
    });
    c.NextBox(QStringLiteral("box_sfr_write_failed"));
    window->OnLButtonDown(QPoint(10, window->LineHeight() + window->LineHeight() / 2));
}

void SfrMessages(ShotContext& c) {
    CMainFrame& frame = c.Frame();
    const QString dir = QString::fromStdString(frame.ProgramDirectory());
    frame.RunCommand(ID_TYPE_8032);
    c.NextBox(QStringLiteral("box_sfr_file_missing"));
    frame.RunCommand(ID_WATCH_SFR);

    const struct {
        const char* m_content;
        const char* m_name;
    } files[] = {
        {"P0 80H\r\nPSW 0D0\r\n", "box_sfr_bad_expression"},
        {"TIMERCONTROL 88H\r\n", "box_sfr_name_too_long"},
    };
    for (const auto& file : files) {
        QFile out(dir + QStringLiteral("k8032.sfr"));
        if (out.open(QIODevice::WriteOnly)) {
            out.write(file.m_content);
            out.close();
        }
        c.NextBox(QLatin1String(file.m_name));
        frame.RunCommand(ID_WATCH_SFR);
    }
}

void MemoryDialog(ShotContext& c) {
    CMainFrame& frame = c.Frame();
    MiniBoard board(c.Line());
    c.NextDialog(QStringLiteral("dialog_memory"), [&c](CDialogTemplate& d) {
        auto& dialog = static_cast<CMemoryDlg&>(d);
        dialog.SetItemText(CMemoryDlg::kAddressId, QStringLiteral("FC"));
        dialog.ClickButton(CMemoryDlg::kRefreshId);
        c.Save(&dialog, QStringLiteral("dialog_memory_00fc"));

        dialog.List(CMemoryDlg::kExternalListId)->setCurrentRow(2);
        c.NextDialog(QStringLiteral("dialog_memory_change"), [](CDialogTemplate& change) {
            change.SetItemText(CChangeDlg::kValueEdit, QStringLiteral("5A"));
            change.ClickButton(IDOK);
        });
        dialog.OnExternDblClk();
        c.Save(&dialog, QStringLiteral("dialog_memory_changed"));

        dialog.SetItemText(CMemoryDlg::kAddressId, QString());
        c.NextBox(QStringLiteral("box_memory_address_empty"));
        dialog.ClickButton(CMemoryDlg::kRefreshId);
        dialog.SetItemText(CMemoryDlg::kAddressId, QStringLiteral("12G"));
        c.NextBox(QStringLiteral("box_memory_address_invalid"));
        dialog.ClickButton(CMemoryDlg::kRefreshId);

        dialog.SetItemText(CMemoryDlg::kAddressId, QStringLiteral("FFFC"));
        dialog.ClickButton(CMemoryDlg::kRefreshId);
        c.Save(&dialog, QStringLiteral("dialog_memory_fffc"));
        dialog.ClickButton(IDOK);
    });
    frame.RunCommand(ID_WATCH_MEMORY);
}

const ShotRegistrar kSfrWindow("sfr_window", &SfrWindow);
const ShotRegistrar kSfrValueEntry("sfr_value_entry", &SfrValueEntry);
const ShotRegistrar kSfrMessages("sfr_messages", &SfrMessages);
const ShotRegistrar kMemoryDialog("memory_dialog", &MemoryDialog);
} // namespace

} // namespace zandrel
