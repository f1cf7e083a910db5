#include "dialogs/value_dlg.h"

#include "ui/command_ids.h"
#include "ui/message_boxes.h"

namespace zandrel {

CValueDlg::CValueDlg(QWidget* parent)
    : CDialogTemplate(parent, QStringLiteral("Wert eingeben"), 137, 78) {
    AddPushButton(IDOK, QStringLiteral("OK"), DlgUnits{10, 55, 50, 14}, true);
    AddPushButton(IDCANCEL, QStringLiteral("Abbrechen"), DlgUnits{75, 55, 50, 14});
    AddStatic(QStringLiteral("hex"), DlgUnits{10, 15, 15, 8});
    AddStatic(QStringLiteral("dez"), DlgUnits{33, 15, 15, 8});
    AddStatic(QStringLiteral("bin"), DlgUnits{67, 15, 15, 8});
    AddEdit(IDC_HEX, DlgUnits{10, 25, 15, 13});
    AddEdit(IDC_DECIMAL, DlgUnits{30, 25, 20, 13});
    AddEdit(IDC_BINARY, DlgUnits{55, 25, 40, 13});
    AddEdit(IDC_CHARACTER, DlgUnits{105, 25, 15, 13});
    AddStatic(QStringLiteral("Zeichen"), DlgUnits{100, 15, 30, 8});
}

void CValueDlg::SetValue(std::uint8_t v) {
    m_fields = ValueFieldsOf(v);
}

bool CValueDlg::DoDataExchange(bool save) {
    return DdxInt(save, IDC_DECIMAL, m_fields.m_decimal) &&
           DdvMinMaxInt(save, IDC_DECIMAL, m_fields.m_decimal, 0, 255) &&
           DdxText(save, IDC_HEX, m_fields.m_hex) &&
           DdvMaxChars(save, IDC_HEX, m_fields.m_hex, 2) &&
           DdxText(save, IDC_BINARY, m_fields.m_binary) &&
           DdvMaxChars(save, IDC_BINARY, m_fields.m_binary, 8) &&
           DdxText(save, IDC_CHARACTER, m_fields.m_character);
}

std::uint8_t CValueDlg::GetValue() {
    ValueProblem problem = ValueProblem::kNone;
    const std::uint8_t value = ResolveValue(m_fields, problem);
    if (problem == ValueProblem::kInvalidValue) {
        ShowMessageBox(nullptr, QStringLiteral("Ungültiger Wert"), QStringLiteral("Fehler"),
                       BoxIcon::Stop);
    } else if (problem == ValueProblem::kMoreThanOneCharacter) {
        ShowMessageBox(nullptr, QStringLiteral("Bitte nur ein Zeichen eingeben"),
                       QStringLiteral("Fehler"), BoxIcon::Stop);
    }
    return value;
}

} // namespace zandrel
