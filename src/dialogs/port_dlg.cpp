#include "dialogs/port_dlg.h"

#include "ui/command_ids.h"

namespace zandrel {

CPortDlg::CPortDlg(QWidget* parent)
    : CDialogTemplate(parent, QStringLiteral("Schnittstelle"), 185, 148) {
    AddPushButton(IDOK, QStringLiteral("OK"), DlgUnits{125, 15, 50, 14}, true);
    AddPushButton(IDCANCEL, QStringLiteral("Abbrechen"), DlgUnits{125, 46, 50, 14});
    // Taller than the four ports need: the simulator follows them.
    AddGroupBox(QStringLiteral("COM-Port"), DlgUnits{5, 10, 48, 110});
    AddRadio(IDC_COM1, QStringLiteral("COM 1"), DlgUnits{10, 25, 35, 10}, true);
    AddRadio(IDC_COM2, QStringLiteral("COM 2"), DlgUnits{10, 45, 35, 10}, false);
    AddRadio(IDC_COM3, QStringLiteral("COM 3"), DlgUnits{10, 65, 35, 10}, false);
    AddRadio(IDC_COM4, QStringLiteral("COM 4"), DlgUnits{10, 85, 35, 10}, false);
    AddRadio(IDC_SIMULATOR, QStringLiteral("Simulator"), DlgUnits{10, 105, 41, 10}, false);
    AddGroupBox(QStringLiteral("Baudrate"), DlgUnits{60, 10, 48, 125});
    AddRadio(IDC_1200, QStringLiteral("1200"), DlgUnits{65, 25, 35, 10}, true);
    AddRadio(IDC_2400, QStringLiteral("2400"), DlgUnits{65, 40, 35, 10}, false);
    AddRadio(IDC_4800, QStringLiteral("4800"), DlgUnits{65, 55, 35, 10}, false);
    AddRadio(IDC_9600, QStringLiteral("9600"), DlgUnits{65, 70, 35, 10}, false);
    AddRadio(IDC_19200, QStringLiteral("19200"), DlgUnits{65, 85, 35, 10}, false);
    AddRadio(IDC_57600, QStringLiteral("57600"), DlgUnits{65, 100, 35, 10}, false);
    AddRadio(IDC_115200, QStringLiteral("115200"), DlgUnits{65, 115, 40, 10}, false);
}

bool CPortDlg::DoDataExchange(bool save) {
    return DdxRadio(save, IDC_1200, m_baudIndex) && DdxRadio(save, IDC_COM1, m_portIndex);
}

} // namespace zandrel
