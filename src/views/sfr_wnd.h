#pragma once

#include "files/sfr_entry.h"
#include "ui/wnd_rect.h"

#include <QMdiSubWindow>
#include <QPointer>

#include <bitset>
#include <cstdint>

class QMdiArea;
class QScrollBar;

namespace zandrel {

/// The child window "SFR": one line per special function register of the current controller,
/// its name and its value in hexadecimal, decimal and binary. A click on a line asks for a new
/// value, which the main window writes to the board. The main window allocates it; it deletes
/// itself when it is closed and clears the main window's open flag then.
class CSfrWnd : public QMdiSubWindow {
    Q_OBJECT

public:
    CSfrWnd();
    ~CSfrWnd() override;

    CSfrWnd(const CSfrWnd&) = delete;
    CSfrWnd& operator=(const CSfrWnd&) = delete;

    /// Copies the used entries of table, measures the text, places the window at rect (the
    /// right edge computed here) in parent's client area and shows it. Returns true if the
    /// window was created.
    bool Create(const SfrTable& table, const WndRect& rect, QMdiArea* parent);

    /// Takes the used entries of table and repaints at once; scroll range and top stay.
    void Refresh(const SfrTable& table);

    /// Marks the SFRs (by address) whose value differs from the previous stop; repaints.
    void SetChangedAddresses(std::bitset<256> changed);
    const std::bitset<256>& ChangedAddresses() const { return m_changed; }

    /// Returns the index of the entry the user changed last, with its value in value.
    std::int16_t GetEditedEntry(std::uint8_t& value) const;

    // The window's handlers, public so that tests and the scroll bar reach them alike.

    /// A new client size: the lines that fit entirely.
    void OnSize(int cx, int cy);
    /// Scroll code and thumb position as the scroll bar reports them.
    void OnVScroll(int code, int position);
    /// A left click at point of the client area: the value entry for the line under it.
    void OnLButtonDown(const QPoint& point);

    std::int16_t Count() const { return m_count; }
    const SfrEntry& Entry(int index) const { return m_entries[static_cast<std::size_t>(index)]; }
    std::int16_t Top() const { return m_top; }
    std::int16_t VisibleLines() const { return m_visibleLines; }
    std::int16_t LineHeight() const { return m_lineHeight; }
    std::int16_t MWidth() const { return m_mWidth; }
    std::int16_t NameWidth() const { return m_nameWidth; }
    std::int16_t ValueX() const { return m_valueX; }
    /// The painted client area, left of the scroll bar.
    QWidget* Client() const { return m_client; }
    QScrollBar* ScrollBar() const { return m_scrollBar; }

signals:
    /// An SFR was changed here (WM_SFR_CHANGED): write the entry GetEditedEntry names.
    void SfrChanged();
    /// The window is gone for the main window: closed by the user, or destroyed (once).
    void Closed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void OnPaint();
    void OnDestroy();
    void OnScrollAction(int action);
    void OnScrollReleased();
    void RepaintNow();

    std::int16_t m_count = 0;
    SfrTable m_entries{};
    std::int16_t m_editedIndex = 0;
    std::int16_t m_lineHeight = 1;
    std::int16_t m_mWidth = 0;
    std::int16_t m_nameWidth = 0;
    std::int16_t m_valueX = 30;
    std::int16_t m_top = 0;
    std::bitset<256> m_changed;
    std::int16_t m_visibleLines = 0;
    bool m_shown = false; ///< created and not closed yet

    QWidget* m_client = nullptr;
    QScrollBar* m_scrollBar = nullptr;
};

} // namespace zandrel
