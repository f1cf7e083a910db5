#pragma once

#include "dialogs/dialog_template.h"
#include "logic/breakpoint_address_list.h"
#include "logic/breakpoint_list_edit.h"

#include <functional>
#include <string>
#include <vector>

class QLineEdit;
class QListWidget;
class QMenu;
class QPoint;

namespace zandrel {

/// The dialog "Breakpoint": shows the breakpoint addresses and lets the user add, delete and
/// clear them on a copy. It never touches the link; the caller plants the edited list after OK.
class CBreakpointDlg : public CDialogTemplate {
    Q_OBJECT

public:
    static constexpr int kDeleteAllButton = 125;
    static constexpr int kAddressEdit = 126;
    static constexpr int kAddressList = 127;
    static constexpr int kDeleteButton = 128;
    static constexpr int kAddButton = 129;

    /// parent null: the main window owns the dialog.
    explicit CBreakpointDlg(QWidget* parent = nullptr);

    /// The list shown at opening (only read) and the list the dialog edits; both are the
    /// caller's and must outlive the run.
    void SetLists(const BreakpointAddressList* current, BreakpointAddressList* edited);

    /// The session's names: lookup turns a typed name into its address, name gives the label
    /// shown beside an address in the list (empty: the address alone, as without names).
    void SetNames(SymbolLookup lookup, std::function<std::string(std::uint16_t)> name);

    /// How near and how many: the monitor's rules unless the target's breakpoints are no
    /// patches.
    void SetRules(const BreakpointListRules& rules) { m_rules = rules; }

    /// Returns the list box (tests, screenshots).
    QListWidget* AddressList() const { return m_list; }
    /// Who edits the condition of a planted breakpoint (the same dialog as the disassembly's);
    /// without one the list's menu offers none.
    void SetConditionEditor(std::function<void(std::uint16_t)> edit) {
        m_editCondition = std::move(edit);
    }
    /// The list's context menu at point (in the list's coordinates): "Bedingung..." for the
    /// entry there, where it stood planted when the dialog opened. The caller deletes it.
    QMenu* MakeListMenu(const QPoint& point);

    /// The names the user typed for entries still in the list (not those given as addresses),
    /// so that such a breakpoint can go with its routine.
    const std::vector<std::string>& TypedNames() const { return m_typedNames; }

    // Button handlers: "&Hinzufügen" (also Enter), "&Löschen", "&Alle löschen".
    void OnAdd();
    void OnDelete();
    void OnDeleteAll();

protected:
    void OnInitDialog() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    int SelectedIndex() const;
    QString AddressLine(std::int32_t entry) const;

    QLineEdit* m_address = nullptr;
    QListWidget* m_list = nullptr;
    QSize m_templateSize;
    const BreakpointAddressList* m_current = nullptr;
    BreakpointAddressList* m_edited = nullptr;
    SymbolLookup m_lookup;
    BreakpointListRules m_rules;
    std::function<std::string(std::uint16_t)> m_name;
    std::vector<std::string> m_typedNames;
    std::function<void(std::uint16_t)> m_editCondition;
};

} // namespace zandrel
