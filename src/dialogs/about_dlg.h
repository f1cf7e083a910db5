#pragma once

#include "dialogs/dialog_template.h"

namespace zandrel {

/// "Über ZANDREL": the program icon, the version and OK.
class CAboutDlg : public CDialogTemplate {
    Q_OBJECT

public:
    /// parent null: the main window owns the box.
    explicit CAboutDlg(QWidget* parent);
};

} // namespace zandrel
