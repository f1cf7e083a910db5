#pragma once

#include "dialogs/dialog_template.h"
#include "emu/memory_watch.h"

#include <vector>

class QListWidget;

namespace zandrel {

/// "Datenbreakpoints": the data breakpoints of the session, to see, add and delete on a copy.
/// It never touches the engine; the caller sets the edited list after OK.
class CDataBreakpointsDlg : public CDialogTemplate {
    Q_OBJECT

public:
    static constexpr int kList = 180;
    static constexpr int kNewButton = 181;
    static constexpr int kDeleteButton = 182;
    static constexpr int kDeleteAllButton = 183;

    /// parent null: the main window owns the dialog.
    CDataBreakpointsDlg(QWidget* parent, std::vector<MemoryWatch> watches);

    /// The list as edited (taken after OK).
    const std::vector<MemoryWatch>& Watches() const { return m_watches; }
    QListWidget* List() const { return m_list; }

    // "&Neu..." (the data breakpoint dialog), "&Löschen", "&Alle löschen".
    void OnNew();
    void OnDelete();
    void OnDeleteAll();

    /// The line of a watch: "Schreiben IDATA 30h-31h".
    static QString Line(const MemoryWatch& watch);

protected:
    void OnInitDialog() override;

private:
    std::vector<MemoryWatch> m_watches;
    QListWidget* m_list = nullptr;
};

} // namespace zandrel
