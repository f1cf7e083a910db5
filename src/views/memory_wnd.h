#pragma once

#include "debug/memory_page.h"

#include <QMdiSubWindow>

#include <cstdint>
#include <optional>

class QComboBox;
class QLineEdit;
class QScrollBar;
class QTableWidget;

namespace zandrel {

class CEditAfterClose;

/// The child window "Speicher n": one page of code, internal RAM, external RAM or the SFRs
/// in hex and ASCII, the bytes changed since the previous stop on pale blue. It holds the
/// page's place; the main window reads it (PageWanted) and writes what is typed into a cell
/// (ByteTyped). Several can be open at once.
class CMemoryWnd : public QMdiSubWindow {
    Q_OBJECT

public:
    explicit CMemoryWnd(int number);
    ~CMemoryWnd() override;

    CMemoryWnd(const CMemoryWnd&) = delete;
    CMemoryWnd& operator=(const CMemoryWnd&) = delete;

    /// The page's space and place, and after a read its bytes.
    CMemoryPage& Page() { return m_page; }
    /// Shows the page as read (nothing readable: "??" in every cell).
    void ShowPage();
    /// Makes the cell of address the current one, where the page shows it.
    void SelectAddress(std::uint32_t address);
    /// Chooses a space as the choice box does.
    void ChooseSpace(MemoryPageSpace space);

    QTableWidget* Table() const { return m_table; }
    QLineEdit* GoToField() const { return m_goTo; }
    QComboBox* SpaceBox() const { return m_spaceBox; }
    /// The address of a cell, none for the ASCII column or outside the page.
    std::optional<std::uint32_t> AddressAt(int row, int column) const;

signals:
    /// The page moved or changed its space: read it and call ShowPage.
    void PageWanted();
    /// The go-to field's text after Enter: an address or a name.
    void GoToRequested(const QString& text);
    /// A cell's new text, once its editor has closed.
    void ByteTyped(std::uint32_t address, const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void MovePage(std::int64_t address);
    void OnCellChanged(int row, int column);
    void SyncScrollBar();

    CMemoryPage m_page;
    QComboBox* m_spaceBox = nullptr;
    QLineEdit* m_goTo = nullptr;
    QTableWidget* m_table = nullptr;
    QScrollBar* m_scroll = nullptr;
    bool m_filling = false;
    CEditAfterClose* m_edits = nullptr;
};

} // namespace zandrel
