/*
 * Edits the dialog's own vector of watches next to a list box with one line for each. Row i of the
 * list stands for element i of the vector, so every handler changes both in the same way and the
 * list must stay unsorted. Cancel does not roll the vector back; the result of DoModal tells the
 * caller whether to take it.
 */
#include "dialogs/data_breakpoints_dlg.h"

#include "debug/data_watch_text.h"
#include "dialogs/data_breakpoint_dlg.h"
#include "ui/command_ids.h"
#include "ui/message_boxes.h"

#include <QListWidget>
#include <QPushButton>

#include <utility>

namespace zandrel {

CDataBreakpointsDlg::CDataBreakpointsDlg(QWidget* parent, std::vector<MemoryWatch> watches)
    : CDialogTemplate(parent, QStringLiteral("Datenbreakpoints"), 200, 112),
      m_watches(std::move(watches)) {
    AddStatic(QStringLiteral("Gesetzte Datenbreakpoints"), DlgUnits{5, 5, 130, 8});
    m_list = AddListBox(kList, DlgUnits{5, 15, 130, 92}, true);
    AddPushButton(IDOK, QStringLiteral("&OK"), DlgUnits{143, 5, 50, 14}, true);
    AddPushButton(IDCANCEL, QStringLiteral("A&bbrechen"), DlgUnits{143, 22, 50, 14});
    QPushButton* add =
        AddPushButton(kNewButton, QStringLiteral("&Neu..."), DlgUnits{143, 53, 50, 14});
    QPushButton* remove =
        AddPushButton(kDeleteButton, QString::fromUtf8("&Löschen"), DlgUnits{143, 73, 50, 14});
    QPushButton* removeAll = AddPushButton(kDeleteAllButton, QString::fromUtf8("&Alle löschen"),
                                           DlgUnits{143, 93, 50, 14});
    connect(add, &QPushButton::clicked, this, &CDataBreakpointsDlg::OnNew);
    connect(remove, &QPushButton::clicked, this, &CDataBreakpointsDlg::OnDelete);
    connect(removeAll, &QPushButton::clicked, this, &CDataBreakpointsDlg::OnDeleteAll);
}

QString CDataBreakpointsDlg::Line(const MemoryWatch& watch) {
    return QString::fromStdString(WatchAccessText(watch.access) + " " + DataWatchPlace(watch));
}

void CDataBreakpointsDlg::OnInitDialog() {
    CDialogTemplate::OnInitDialog();
    m_list->clear();
    for (const MemoryWatch& w : m_watches) {
        m_list->addItem(Line(w));
    }
}

void CDataBreakpointsDlg::OnNew() {
    MemoryWatch fresh;
    // A new watch opens with "Schreiben" already checked, since the inner dialog shows the access
    // it is given.
    fresh.access = WatchAccess::kWrite;
    CDataBreakpointDlg dialog(nullptr, QString(), fresh);
    if (dialog.DoModal() != IDOK) {
        return;
    }
    m_watches.push_back(dialog.Watch());
    m_list->addItem(Line(dialog.Watch()));
}

void CDataBreakpointsDlg::OnDelete() {
    const int row = m_list->currentRow();
    // The current row outlives the selection, for example after clearSelection below. Testing both
    // keeps a second press of the button from deleting a neighbouring entry that the user never
    // picked.
    if (row < 0 || m_list->selectedItems().isEmpty()) {
        ShowMessageBox(this, QString::fromUtf8("Kein Datenbreakpoint ausgewählt"),
                       QStringLiteral("Fehler"));
        return;
    }
    m_watches.erase(m_watches.begin() + row);
    // takeItem hands the item over to the caller, so it has to be deleted here.
    delete m_list->takeItem(row);
    m_list->clearSelection();
}

void CDataBreakpointsDlg::OnDeleteAll() {
    m_watches.clear();
    m_list->clear();
}

} // namespace zandrel
