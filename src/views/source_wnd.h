#pragma once

#include <QMdiSubWindow>

#include <set>
#include <string>
#include <vector>

class QMenu;
class QPlainTextEdit;
class QPaintEvent;

namespace zandrel {

/// The child window "Quelltext": a C or assembly source with line numbers, the line of the PC
/// marked and scrolled into view, and breakpoint marks in the margin. A click in the margin
/// asks the main window to plant or lift a breakpoint on that line; the window itself decides
/// nothing and talks to no one else.
class CSourceWnd : public QMdiSubWindow {
    Q_OBJECT

public:
    CSourceWnd();
    ~CSourceWnd() override;

    CSourceWnd(const CSourceWnd&) = delete;
    CSourceWnd& operator=(const CSourceWnd&) = delete;

    /// Shows the lines (UTF-8, tabs already expanded) of the file path; the caption names it.
    void SetSource(const std::string& path, const std::vector<std::string>& lines);
    /// Shows a message instead of a source (a missing file).
    void SetMessage(const std::string& utf8);
    /// Marks line (1-based) as the PC's and scrolls it into view; 0 takes the mark away.
    void SetPcLine(int line);
    void SetBreakpointLines(const std::set<int>& lines);
    /// Breakpoints kept for lines where they are not planted now: drawn grey.
    void SetUnplantedBreakpointLines(const std::set<int>& lines);

    const std::string& Path() const { return m_path; }
    int PcLine() const { return m_pcLine; }
    const std::set<int>& BreakpointLines() const { return m_breakpoints; }
    const std::set<int>& UnplantedBreakpointLines() const { return m_unplanted; }
    int LineCount() const;
    /// The line at y of the margin (widget coordinates), 0 below the last.
    int LineAtY(int y) const;
    /// True if line is in the visible part of the text.
    bool IsLineVisible(int line) const;
    QPlainTextEdit* TextEdit() const;
    QWidget* MarginWidget() const { return m_margin; }
    /// Scrolls line into view and puts the cursor on it (the PC's mark stays where it is).
    void ShowLine(int line);
    /// The context menu at point of the text's viewport: breakpoint, run to the line, go to
    /// the PC, show in the disassembly, watch the selection or the word there, copy. The
    /// caller owns it.
    QMenu* MakeContextMenu(const QPoint& point);

signals:
    /// The user clicked the margin beside line.
    void BreakpointToggleRequested(int line);
    /// From the context menu.
    void RunToLineRequested(int line);
    void DisassemblyRequested(int line);
    void WatchRequested(const std::string& expression);
    /// The condition of the breakpoint on line.
    void ConditionRequested(int line);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class Editor;
    class Margin;
    void PaintMargin(QPaintEvent* event);
    void UpdateMarginWidth();
    /// Width for columns of code beside the margin, height for kDefaultLines.
    void FitColumns(int columns);
    static constexpr int kDefaultColumns = 64;
    static constexpr int kMaxColumns = 100;
    static constexpr int kDefaultLines = 24;
    void Highlight();

    Editor* m_editor = nullptr;
    QWidget* m_margin = nullptr;
    std::string m_path;
    int m_pcLine = 0;
    bool m_fitted = false; // sized for the first source's lines
    std::set<int> m_breakpoints;
    std::set<int> m_unplanted;
};

} // namespace zandrel
