/*
 * Lays out three edit fields and moves their texts, unparsed, between the controls and the public
 * strings that the caller fills before the run and reads after OK.
 */
#include "dialogs/condition_dlg.h"

#include "ui/command_ids.h"

namespace zandrel {

CConditionDlg::CConditionDlg(QWidget* parent, const QString& where)
    : CDialogTemplate(parent, QStringLiteral("Bedingung - ") + where, 220, 118) {
    AddStatic(QStringLiteral("Bedingung (C-Ausdruck, leer: immer)"), DlgUnits{7, 7, 206, 8});
    AddEdit(kConditionEdit, DlgUnits{7, 17, 206, 13});
    AddStatic(QStringLiteral("Trefferzahl (N, >= N, == N oder % N)"), DlgUnits{7, 35, 206, 8});
    AddEdit(kHitEdit, DlgUnits{7, 45, 206, 13});
    AddStatic(QStringLiteral("Logmeldung mit {Ausdruck}: hält nicht an"), DlgUnits{7, 63, 206, 8});
    AddEdit(kLogEdit, DlgUnits{7, 73, 206, 13});
    AddPushButton(IDOK, QStringLiteral("OK"), DlgUnits{53, 96, 50, 14}, true);
    AddPushButton(IDCANCEL, QStringLiteral("Abbrechen"), DlgUnits{117, 96, 50, 14});
}

bool CConditionDlg::DoDataExchange(bool save) {
    // A false result would end the chain and keep the dialog open, but DdxText returns true in
    // both directions, so the three texts are transferred together.
    return DdxText(save, kConditionEdit, m_condition) && DdxText(save, kHitEdit, m_hitCondition) &&
           DdxText(save, kLogEdit, m_logMessage);
}

} // namespace zandrel
