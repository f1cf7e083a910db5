#include "dialogs/simulator_dlg.h"

#include "ui/command_ids.h"

namespace zandrel {

CSimulatorDlg::CSimulatorDlg(QWidget* parent)
    : CDialogTemplate(parent, QStringLiteral("Simulator"), 200, 68) {
    AddStatic(QString::fromUtf8("Speicher für Schritte zurück (MB):"), DlgUnits{10, 17, 125, 10});
    AddEdit(IDC_HISTORY_MB, DlgUnits{140, 15, 45, 13});
    AddPushButton(IDOK, QStringLiteral("OK"), DlgUnits{30, 40, 50, 14}, true);
    AddPushButton(IDCANCEL, QStringLiteral("Abbrechen"), DlgUnits{120, 40, 50, 14});
}

bool CSimulatorDlg::DoDataExchange(bool save) {
    return DdxText(save, IDC_HISTORY_MB, m_historyMb);
}

} // namespace zandrel
