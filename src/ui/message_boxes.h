#pragma once

#include <QString>

class QWidget;

namespace zandrel {

/// The icon of a message box.
enum class BoxIcon { None, Information, Question, Exclamation, Stop };

/// The buttons of a message box.
enum class BoxButtons { Ok, YesNo };

/// One message box as the program asks for it.
struct MessageBoxRequest {
    QWidget* m_owner = nullptr; // the owning window; never null when shown
    QString m_text;
    QString m_caption; // an empty caption stays empty
    BoxIcon m_icon = BoxIcon::None;
    BoxButtons m_buttons = BoxButtons::Ok;
};

/// The one way every message box of the program is shown. The program uses the Qt boxes;
/// tests install their own to record the boxes and answer them.
class MessageBoxes {
public:
    virtual ~MessageBoxes() = default;

    /// Shows the box modally. Returns IDOK, IDYES or IDNO (IDNO also when a Yes/No box is
    /// closed another way).
    virtual int Show(const MessageBoxRequest& box) = 0;

    /// Returns the boxes in use.
    static MessageBoxes& Current();

    /// Makes boxes the ones in use (not owned); nullptr returns to the Qt boxes.
    static void Install(MessageBoxes* boxes);

    /// The window that owns boxes and dialogs asked for without an owner: the main window.
    static QWidget* MainWindow();
    static void SetMainWindow(QWidget* window);
};

/// Shows a box through MessageBoxes::Current(). A null owner means the main window.
/// Returns IDOK, IDYES or IDNO.
int ShowMessageBox(QWidget* owner, const QString& text, const QString& caption,
                   BoxIcon icon = BoxIcon::None, BoxButtons buttons = BoxButtons::Ok);

} // namespace zandrel
