/*
 * Keeps the program-wide choice of who shows message boxes and which window owns them by default.
 * ShowMessageBox fills a request and hands it to the installed boxes, or to the Qt ones when none
 * are installed.
 */
#include "ui/message_boxes.h"

#include "ui/qt_message_boxes.h"

#include <QPointer>
#include <QWidget>

namespace zandrel {

namespace {
MessageBoxes* g_installed = nullptr;
// Becomes null by itself when the window is destroyed, so no box gets a dangling owner from here.
QPointer<QWidget> g_mainWindow;
} // namespace

MessageBoxes& MessageBoxes::Current() {
    static QtMessageBoxes qtBoxes;
    return g_installed != nullptr ? *g_installed : qtBoxes;
}

void MessageBoxes::Install(MessageBoxes* boxes) {
    g_installed = boxes;
}

QWidget* MessageBoxes::MainWindow() {
    return g_mainWindow.data();
}

void MessageBoxes::SetMainWindow(QWidget* window) {
    g_mainWindow = window;
}

int ShowMessageBox(QWidget* owner, const QString& text, const QString& caption, BoxIcon icon,
                   BoxButtons buttons) {
    MessageBoxRequest box;
    box.m_owner = owner != nullptr ? owner : MessageBoxes::MainWindow();
    box.m_text = text;
    box.m_caption = caption;
    box.m_icon = icon;
    box.m_buttons = buttons;
    return MessageBoxes::Current().Show(box);
}

} // namespace zandrel
