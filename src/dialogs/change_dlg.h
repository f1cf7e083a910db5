#pragma once

#include "dialogs/dialog_template.h"

#include <cstdint>
#include <string>

namespace zandrel {

/// The dialog "Ändern": one hexadecimal value for a register or a memory byte. The caller
/// prepares it with SetByte or SetWord, runs it and, after OK, takes the value back with
/// GetByte or GetWord.
class CChangeDlg : public CDialogTemplate {
    Q_OBJECT

public:
    static constexpr int kValueEdit = 126;

    /// parent null: the main window owns the dialog.
    explicit CChangeDlg(QWidget* parent = nullptr);

    /// The current value is v's low byte, shown as two digits.
    void SetByte(std::uint16_t v);
    /// The current value is v, shown as four digits.
    void SetWord(std::uint16_t v);

    /// Stores the entered byte, or, after "Ungültiger Wert", the current value's low byte.
    void GetByte(std::uint8_t& value);
    /// Stores the entered word, or, after "Ungültiger Wert", the current value.
    void GetWord(std::uint16_t& value);

    /// The value text (code page 1252) as the data exchange left it.
    const std::string& ValueText() const { return m_valueText; }

protected:
    bool DoDataExchange(bool save) override;

private:
    void ShowInvalid();

    std::string m_valueText;
    std::uint16_t m_currentValue = 0;
};

} // namespace zandrel
