/*
 * Picks the icon that fits a failed command's result and shows its text through ShowMessageBox.
 */
#include "ui/error_box.h"

#include "ui/message_boxes.h"

#include <QString>

namespace zandrel {

int ShowError(QWidget* owner, const DebugResult& result) {
    BoxIcon icon = BoxIcon::None;
    // The reason is tested first, so it decides the icon even when the code has a text too.
    if (!result.Reason().empty()) {
        icon = BoxIcon::Exclamation;
    } else if (HasErrorText(result.Code())) {
        icon = BoxIcon::Stop;
    }
    return ShowMessageBox(owner, QString::fromStdString(result.Text()), QStringLiteral("Fehler"),
                          icon);
}

} // namespace zandrel
