// The main window, its menus, the about box, the Test and Settings dialogs and every message
// box of those commands.
#include "frame/main_frame.h"
#include "link/target_link.h"
#include "shot_context.h"
#include "ui/command_ids.h"
#include "ui/error_box.h"

#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QRadioButton>

namespace zandrel {

namespace {
void Press(CDialogTemplate& dialog, int id) {
    dialog.ClickButton(id);
}

void MainWindow(ShotContext& c) {
    CMainFrame& frame = c.Frame();
    c.Save(&frame, QStringLiteral("main_window"));
    int n = 0;
    for (QAction* title : frame.menuBar()->actions()) {
        QMenu* menu = title->menu();
        emit menu->aboutToShow();
        frame.menuBar()->setActiveAction(title);
        QApplication::processEvents();
        c.SaveBare(menu, QStringLiteral("menu_%1_%2")
                             .arg(++n)
                             .arg(title->text().remove(QLatin1Char('&')).toLower()));
        if (title->text() == QStringLiteral("&Test")) {
            // The first item highlighted: its prompt stands in the status bar.
            menu->setActiveAction(menu->actions().front());
            QApplication::processEvents();
            const QPoint at =
                frame.menuBar()->mapTo(&frame, frame.menuBar()->actionGeometry(title).bottomLeft());
            c.SaveWithPopup(&frame, menu, at, QStringLiteral("main_window_test_menu"));
        }
        menu->hide();
    }
    frame.menuBar()->setActiveAction(nullptr);
}

void About(ShotContext& c) {
    CMainFrame& frame = c.Frame();
    c.NextDialog(QStringLiteral("about_box"), [](CDialogTemplate& d) { Press(d, IDOK); });
    frame.RunCommand(ID_APP_ABOUT);
}

void Exit(ShotContext& c) {
    CMainFrame& frame = c.Frame();
    c.NextBox(QStringLiteral("box_exit"), IDNO);
    frame.RunCommand(ID_APP_EXIT);
}

void LinkErrors(ShotContext& c) {
    CMainFrame& frame = c.Frame();
    c.NextBox(QStringLiteral("box_link_error"));
    ShowError(&frame, -10);
    c.NextBox(QStringLiteral("box_internal_error"));
    ShowError(&frame, 0);
}

void TestMenu(ShotContext& c) {
    CMainFrame& frame = c.Frame();
    FakeSerialChannel& line = c.Line();

    line.Answer(1, {'K'});
    c.NextBox(QStringLiteral("box_connection_ok"));
    frame.RunCommand(ID_TEST_CONNECTION);

    line.Answer(1, {'K'});
    line.Answer(1, {'U'});
    c.NextBox(QStringLiteral("box_ram_question"), IDYES);
    c.NextBox(QStringLiteral("box_ram_ok"));
    frame.RunCommand(ID_TEST_RAM);

    line.Answer(1, {'K'});
    line.Answer(1, {0x8A, 0x0F});
    c.NextBox(QStringLiteral("box_ram_question_again"), IDYES);
    c.NextBox(QStringLiteral("box_ram_fault"));
    frame.RunCommand(ID_TEST_RAM);

    line.Answer(1, {'K'});
    line.Answer(1, {0xA0});
    c.NextBox(QStringLiteral("box_ram_size_question"), IDYES);
    c.NextBox(QStringLiteral("box_ram_size"));
    frame.RunCommand(ID_TEST_RAM_SIZE);

    line.SetSendHook([&line](std::uint8_t byte) { line.Incoming({byte}); });
    c.NextBox(QStringLiteral("box_level_connect"));
    c.NextBox(QStringLiteral("box_level_ok"));
    frame.RunCommand(ID_TEST_LEVEL_CONVERTER);
    line.SetSendHook({});
    c.NextBox(QStringLiteral("box_level_connect_again"));
    c.NextBox(QStringLiteral("box_level_broken"));
    frame.RunCommand(ID_TEST_LEVEL_CONVERTER);

    c.NextBox(QStringLiteral("box_receive_empty"));
    frame.RunCommand(ID_TEST_RECEIVE_BYTE);
    line.Incoming({0x41});
    c.NextBox(QStringLiteral("box_receive_byte"));
    frame.RunCommand(ID_TEST_RECEIVE_BYTE);

    c.NextDialog(QStringLiteral("dialog_value"), [](CDialogTemplate& d) {
        d.SetItemText(113, QStringLiteral("65"));
        Press(d, IDOK);
    });
    line.SetWriteRefused(true);
    c.NextBox(QStringLiteral("box_send_refused"));
    frame.RunCommand(ID_TEST_SEND_BYTE);
    line.SetWriteRefused(false);

    c.NextDialog(QStringLiteral("dialog_value_again"), [](CDialogTemplate& d) { Press(d, IDOK); });
    line.SetOpenResult(-1);
    frame.Link().OpenPort(1, 2);
    c.NextBox(QStringLiteral("box_send_closed"));
    frame.RunCommand(ID_TEST_SEND_BYTE);
    c.NextBox(QStringLiteral("box_receive_closed"));
    frame.RunCommand(ID_TEST_RECEIVE_BYTE);
}

void ValuePrompts(ShotContext& c) {
    CMainFrame& frame = c.Frame();
    c.NextDialog(QStringLiteral("dialog_value_prompts"), [&c](CDialogTemplate& d) {
        d.SetItemText(113, QString());
        c.NextBox(QStringLiteral("box_value_integer"));
        Press(d, IDOK);
        d.SetItemText(113, QStringLiteral("256"));
        c.NextBox(QStringLiteral("box_value_range"));
        Press(d, IDOK);
        d.SetItemText(113, QStringLiteral("0"));
        d.SetItemText(115, QStringLiteral("123"));
        c.NextBox(QStringLiteral("box_value_length"));
        Press(d, IDOK);
        d.SetItemText(115, QStringLiteral("1G"));
        Press(d, IDOK);
    });
    c.NextBox(QStringLiteral("box_value_invalid"));
    frame.RunCommand(ID_TEST_SEND_BYTE);
    c.NextDialog(QStringLiteral("dialog_value_character"), [](CDialogTemplate& d) {
        d.SetItemText(149, QStringLiteral("AB"));
        Press(d, IDOK);
    });
    c.NextBox(QStringLiteral("box_value_one_character"));
    frame.RunCommand(ID_TEST_SEND_BYTE);
}

void Settings(ShotContext& c) {
    CMainFrame& frame = c.Frame();
    c.NextDialog(QStringLiteral("dialog_port"), [](CDialogTemplate& d) { Press(d, IDOK); });
    frame.RunCommand(ID_SETTINGS_PORT);
    c.Line().SetOpenResult(-1);
    c.NextDialog(QStringLiteral("dialog_port_com4"), [](CDialogTemplate& d) {
        qobject_cast<QRadioButton*>(d.Item(104))->click();
        qobject_cast<QRadioButton*>(d.Item(109))->click();
        Press(d, IDOK);
    });
    c.NextBox(QStringLiteral("box_port_error"));
    frame.RunCommand(ID_SETTINGS_PORT);

    c.NextDialog(QStringLiteral("dialog_extension"), [](CDialogTemplate& d) {
        d.SetItemText(141, QStringLiteral("a.b"));
        Press(d, IDOK);
    });
    c.NextBox(QStringLiteral("box_extension_invalid"));
    frame.RunCommand(ID_SETTINGS_EXTENSION);
}

const ShotRegistrar kMainWindow("main_window", &MainWindow);
const ShotRegistrar kAbout("about", &About);
const ShotRegistrar kExit("exit", &Exit);
const ShotRegistrar kLinkErrors("link_errors", &LinkErrors);
const ShotRegistrar kTestMenu("test_menu", &TestMenu);
const ShotRegistrar kValuePrompts("value_prompts", &ValuePrompts);
const ShotRegistrar kSettings("settings", &Settings);
} // namespace

} // namespace zandrel
