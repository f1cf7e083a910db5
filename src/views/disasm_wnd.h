#pragma once

#include "debug/disassembly.h"

#include <QMdiSubWindow>

#include <cstdint>
#include <optional>
#include <set>
#include <vector>

class QMenu;
class QPainter;
class QFontMetrics;
class QScrollBar;

namespace zandrel {

/// The child window "Disassembler": code memory as instructions, with the labels of the
/// session, the PC's line and the breakpoints marked. It shows what the main window hands it
/// and only asks: for other lines when it scrolls, for a breakpoint when a line is
/// double-clicked. A single click selects the line that run to cursor goes to.
class CDisasmWnd : public QMdiSubWindow {
    Q_OBJECT

public:
    CDisasmWnd();
    ~CDisasmWnd() override;

    CDisasmWnd(const CDisasmWnd&) = delete;
    CDisasmWnd& operator=(const CDisasmWnd&) = delete;

    /// The lines from the top of the window down; the first one's address is the top.
    void SetLines(std::vector<DisasmLine> lines);
    void SetPc(std::optional<std::uint16_t> pc);
    void SetBreakpoints(std::set<std::uint16_t> addresses);
    /// A text in place of the lines (the board did not answer).
    void SetMessage(const QString& text);

    /// Returns the number of whole lines that fit.
    int VisibleLines() const;
    std::uint16_t Top() const { return m_lines.empty() ? m_top : m_lines.front().m_address; }
    const std::vector<DisasmLine>& Lines() const { return m_lines; }
    /// Returns true if address starts one of the lines shown.
    bool Shows(std::uint16_t address) const;
    std::optional<std::uint16_t> SelectedAddress() const { return m_selected; }
    std::optional<std::uint16_t> Pc() const { return m_pc; }

    // The window's handlers, public so that tests reach them as the mouse does.

    /// The line under point (client coordinates), or -1.
    int LineAt(const QPoint& point) const;
    void OnLButtonDown(const QPoint& point);
    void OnLButtonDblClk(const QPoint& point);
    /// Scrolls by lines (negative: up).
    void ScrollLines(int lines);
    /// The context menu of the line under point (which it selects): breakpoint, run to it,
    /// go to the PC or an address, show the source line, copy. The caller owns it.
    QMenu* MakeContextMenu(const QPoint& point);
    /// The selected line as text, as the window shows it.
    QString SelectedText() const;
    QWidget* Client() const { return m_client; }
    QScrollBar* ScrollBar() const { return m_scrollBar; }
    /// Shown while the lines are wider than the window.
    QScrollBar* HorizontalScrollBar() const { return m_hScrollBar; }
    /// The width the lines shown take, marks' column included.
    int ContentWidth() const;

signals:
    /// Show lines from top on (the scroll bar was moved to it).
    void TopRequested(std::uint16_t top);
    /// Scroll by lines from the current top (negative: up).
    void ScrollRequested(int lines);
    /// A double click on the line of address.
    void BreakpointToggleRequested(std::uint16_t address);
    /// A click chose another line (the run to cursor's target).
    void LineSelected();
    /// The window's height changed: it has room for more or fewer lines.
    void LinesWanted();
    /// From the context menu: run to the selected line, show the PC, ask for an address,
    /// show the source line of address.
    void RunToCursorRequested();
    void PcRequested();
    void GoToRequested();
    void SourceRequested(std::uint16_t address);
    /// The condition of the breakpoint at address, from the context menu.
    void ConditionRequested(std::uint16_t address);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Paint(QPainter& painter);
    void OnKey(int key);
    void Select(std::size_t index);
    void UpdateHorizontalBar();
    /// Where the instructions start, unscrolled.
    int TextColumn(const QFontMetrics& metrics) const;

    QWidget* m_client = nullptr;
    QScrollBar* m_scrollBar = nullptr;
    QScrollBar* m_hScrollBar = nullptr;
    std::vector<DisasmLine> m_lines;
    std::uint16_t m_top = 0;
    std::optional<std::uint16_t> m_pc;
    std::optional<std::uint16_t> m_selected;
    std::set<std::uint16_t> m_breakpoints;
    QString m_message;
    int m_lineHeight = 16;
    int m_margin = 20; // the column of the PC arrow and the breakpoint dots
    bool m_settingScroll = false;
};

} // namespace zandrel
