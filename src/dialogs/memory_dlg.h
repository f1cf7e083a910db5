#pragma once

#include "dialogs/dialog_template.h"
#include "link/memory_space.h"
#include "logic/memory_rows.h"

#include <cstdint>

class QListWidget;
class QMenu;

namespace zandrel {

/// The dialog "Speicher": eight bytes of internal RAM, external RAM and program memory from a
/// start address. "&Aktualisieren" reads other bytes; a double click on an internal or
/// external byte changes it. The dialog asks its owner, the main window, for every read and
/// write (WM_MEMORY_READ, WM_MEMORY_WRITE).
class CMemoryDlg : public CDialogTemplate {
    Q_OBJECT

public:
    static constexpr int kOkId = 1;
    static constexpr int kCancelId = 2;
    static constexpr int kInternalListId = 142;
    static constexpr int kExternalListId = 143;
    static constexpr int kProgramListId = 144;
    static constexpr int kRefreshId = 145;
    static constexpr int kAddressId = 146;

    /// parent null: the main window owns the dialog.
    explicit CMemoryDlg(QWidget* parent = nullptr);

    /// The rows and the start address; the main window fills them on WM_MEMORY_READ.
    MemoryRows& Rows() { return m_rows; }
    const MemoryRows& Rows() const { return m_rows; }
    std::uint16_t StartAddress() const { return m_rows.m_startAddress; }
    void SetStartAddress(std::uint16_t address) { m_rows.m_startAddress = address; }

    /// The byte changed last: space (0 internal, 1 external), its address and value. Another
    /// space is an internal error: shown, and value is left as it was. Returns true when value
    /// was written.
    bool GetPendingChange(std::int16_t& space, std::uint16_t& address, std::uint8_t& value);

    /// Rebuilds the three lists from the rows.
    void FillLists();

    // The dialog's handlers, public for the tests.
    void OnRefresh();
    void OnInternDblClk();
    void OnExternDblClk();

    QListWidget* List(int id) const;

    /// Whether the lists' context menus offer "Datenbreakpoint..." (the target watches data).
    void SetDataBreakpointsAllowed(bool allowed) { m_dataBreakpoints = allowed; }
    /// The context menu of list id at a point of its viewport (the caller deletes it).
    QMenu* MakeContextMenu(int id, const QPoint& point);

signals:
    /// Fill the rows from the start address (WM_MEMORY_READ), before the lists are rebuilt.
    void MemoryRead();
    /// Write the byte GetPendingChange names (WM_MEMORY_WRITE).
    void MemoryWrite();
    /// "Datenbreakpoint..." on the byte at address of space.
    void DataBreakpointRequested(MemorySpace space, std::uint16_t address);

protected:
    void OnInitDialog() override;

private:
    void EditByte(QListWidget* list, MemoryRows::Row& row, std::int16_t space);

    MemoryRows m_rows;
    QListWidget* m_programList = nullptr;
    QListWidget* m_internalList = nullptr;
    QListWidget* m_externalList = nullptr;
    bool m_dataBreakpoints = false;
};

} // namespace zandrel
