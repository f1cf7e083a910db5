#pragma once

#include "dialogs/dialog_template.h"

#include <string>

namespace zandrel {

/// "Simulator": the memory the simulator's history may take, in MB.
class CSimulatorDlg : public CDialogTemplate {
    Q_OBJECT

public:
    static constexpr int IDC_HISTORY_MB = 160;

    /// parent null: the main window owns the dialog.
    explicit CSimulatorDlg(QWidget* parent);

    /// The text of the field; taken back on OK whatever it holds.
    std::string m_historyMb;

protected:
    bool DoDataExchange(bool save) override;
};

} // namespace zandrel
