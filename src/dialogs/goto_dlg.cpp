#include "dialogs/goto_dlg.h"

#include "ui/command_ids.h"

namespace zandrel {

CGoToDlg::CGoToDlg(QWidget* parent) : CDialogTemplate(parent, QStringLiteral("Gehe zu"), 160, 62) {
    AddStatic(QStringLiteral("Adresse (hex.) oder Name"), DlgUnits{7, 7, 146, 8});
    AddEdit(kTargetEdit, DlgUnits{7, 18, 146, 13});
    AddPushButton(IDOK, QStringLiteral("OK"), DlgUnits{23, 40, 50, 14}, true);
    AddPushButton(IDCANCEL, QStringLiteral("Abbrechen"), DlgUnits{87, 40, 50, 14});
}

bool CGoToDlg::DoDataExchange(bool save) {
    return DdxText(save, kTargetEdit, m_target);
}

} // namespace zandrel
