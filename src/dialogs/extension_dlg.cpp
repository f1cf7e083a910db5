#include "dialogs/extension_dlg.h"

#include "ui/command_ids.h"

namespace zandrel {

CExtensionDlg::CExtensionDlg(QWidget* parent)
    : CDialogTemplate(parent, QStringLiteral("Extension der Objektdateien"), 159, 68) {
    AddPushButton(IDOK, QStringLiteral("OK"), DlgUnits{10, 40, 50, 14}, true);
    AddPushButton(IDCANCEL, QStringLiteral("Abbrechen"), DlgUnits{100, 40, 50, 14});
    AddEdit(IDC_EXTENSION, DlgUnits{67, 15, 25, 13});
}

bool CExtensionDlg::DoDataExchange(bool save) {
    return DdxText(save, IDC_EXTENSION, m_extension);
}

} // namespace zandrel
