#pragma once

#include "dialogs/dialog_template.h"

#include <QString>

namespace zandrel {

/// "Gehe zu": asks for an address (hex) or a name of the session.
class CGoToDlg : public CDialogTemplate {
    Q_OBJECT

public:
    static constexpr int kTargetEdit = 150;

    /// parent null: the main window owns the dialog.
    explicit CGoToDlg(QWidget* parent);

    /// The text of the field, taken back on OK.
    QString m_target;

protected:
    bool DoDataExchange(bool save) override;
};

} // namespace zandrel
