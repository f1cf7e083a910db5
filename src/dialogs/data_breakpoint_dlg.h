#pragma once

#include "dialogs/dialog_template.h"
#include "emu/memory_watch.h"

#include <QString>

namespace zandrel {

/// "Datenbreakpoint": a range of one memory and the accesses that stop the program there. The
/// caller fills it from a variable or a byte of the memory dialog and takes the watch on OK.
class CDataBreakpointDlg : public CDialogTemplate {
    Q_OBJECT

public:
    static constexpr int kIdataRadio = 170; // then SFR, XDATA, CODE
    static constexpr int kFirstEdit = 174;
    static constexpr int kLastEdit = 175;
    static constexpr int kReadRadio = 176; // then write, either
    static constexpr int kWhatText = 179;

    /// parent null: the main window owns the dialog. what names the object ("Variable zaehler"),
    /// empty for a bare address.
    CDataBreakpointDlg(QWidget* parent, const QString& what, const MemoryWatch& watch);

    /// The range and access on OK.
    const MemoryWatch& Watch() const { return m_watch; }

protected:
    bool DoDataExchange(bool save) override;

private:
    MemoryWatch m_watch;
};

} // namespace zandrel
