#pragma once

#include "dialogs/dialog_template.h"
#include "logic/value_logic.h"

#include <cstdint>

namespace zandrel {

/// "Wert eingeben": one byte in four fields (hexadecimal, decimal, binary, character); after
/// OK the field the user changed decides the byte.
class CValueDlg : public CDialogTemplate {
    Q_OBJECT

public:
    static constexpr int IDC_DECIMAL = 113;
    static constexpr int IDC_BINARY = 114;
    static constexpr int IDC_HEX = 115;
    static constexpr int IDC_CHARACTER = 149;

    /// parent null: the main window owns the dialog.
    explicit CValueDlg(QWidget* parent);

    /// The byte the fields show when the dialog opens.
    void SetValue(std::uint8_t v);

    /// After OK: the resolved byte, or the start value after "Ungültiger Wert" or
    /// "Bitte nur ein Zeichen eingeben".
    std::uint8_t GetValue();

    /// The fields as the data exchange left them.
    const ValueFields& Fields() const { return m_fields; }

protected:
    bool DoDataExchange(bool save) override;

private:
    ValueFields m_fields;
};

} // namespace zandrel
