/*
 * Builds the whole about box in the constructor: its position, the icon, the version line and the
 * OK button.
 */
#include "dialogs/about_dlg.h"

#include "ui/command_ids.h"

namespace zandrel {

CAboutDlg::CAboutDlg(QWidget* parent)
    : CDialogTemplate(parent, QStringLiteral("Über ZANDREL"), 151, 83) {
    SetTemplatePos(34, 22);
    AddIcon(DlgUnits{11, 17, 18, 20});
    AddStatic(QStringLiteral("ZANDREL Version 1.0"), DlgUnits{40, 10, 80, 8});
    AddPushButton(IDOK, QStringLiteral("OK"), DlgUnits{105, 45, 32, 14}, true);
}

} // namespace zandrel
