/*
 * Wraps one hexadecimal text in a dialog. SetByte or SetWord must come before the run, because the
 * opening exchange copies their text into the edit field. OK takes the text back unchecked;
 * parsing waits for GetByte or GetWord, which fall back to the value set beforehand if it fails.
 */
#include "dialogs/change_dlg.h"

#include "files/number_text.h"
#include "logic/change_value.h"
#include "ui/message_boxes.h"

namespace zandrel {

CChangeDlg::CChangeDlg(QWidget* parent)
    : CDialogTemplate(parent, QString::fromUtf8("Ändern"), 91, 92) {
    AddPushButton(1, QStringLiteral("OK"), DlgUnits{20, 50, 50, 14}, true);
    AddPushButton(2, QStringLiteral("Abbrechen"), DlgUnits{20, 70, 50, 14});
    AddEdit(kValueEdit, DlgUnits{33, 20, 25, 13});
    AddStatic(QStringLiteral("Wert (hexadezimal)"), DlgUnits{13, 5, 65, 8});
}

void CChangeDlg::SetByte(std::uint16_t v) {
    // The mask keeps the fallback value in step with the two digits shown: 0x1234 leaves 0x34 in
    // both.
    m_currentValue = static_cast<std::uint16_t>(v & 0xFF);
    m_valueText = HexText(m_currentValue, 2);
}

void CChangeDlg::SetWord(std::uint16_t v) {
    m_currentValue = v;
    m_valueText = HexText(v, 4);
}

void CChangeDlg::GetByte(std::uint8_t& value) {
    if (!ParseChangeByte(m_valueText, value)) {
        ShowInvalid();
        value = static_cast<std::uint8_t>(m_currentValue & 0xFF);
    }
}

void CChangeDlg::GetWord(std::uint16_t& value) {
    if (!ParseChangeWord(m_valueText, value)) {
        ShowInvalid();
        value = m_currentValue;
    }
}

bool CChangeDlg::DoDataExchange(bool save) {
    return DdxText(save, kValueEdit, m_valueText);
}

void CChangeDlg::ShowInvalid() {
    // The dialog has closed by now; the main window owns the box.
    ShowMessageBox(nullptr, QString::fromUtf8("Ungültiger Wert"), QStringLiteral("Fehler"),
                   BoxIcon::Stop);
}

} // namespace zandrel
