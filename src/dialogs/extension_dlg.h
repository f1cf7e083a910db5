#pragma once

#include "dialogs/dialog_template.h"

#include <string>

namespace zandrel {

/// "Extension der Objektdateien": the extension the file-open dialog offers.
class CExtensionDlg : public CDialogTemplate {
    Q_OBJECT

public:
    static constexpr int IDC_EXTENSION = 141;

    /// parent null: the main window owns the dialog.
    explicit CExtensionDlg(QWidget* parent);

    /// The text of the field, code page 1252; taken back on OK whatever it holds.
    std::string m_extension;

protected:
    bool DoDataExchange(bool save) override;
};

} // namespace zandrel
