#pragma once

#include <QMdiSubWindow>

#include <string>
#include <vector>

class QListWidget;

namespace zandrel {

/// The child window "Aufrufkette": one line per function of the call chain, the stop's first,
/// each with its source line; a frame found by scanning the stack is marked as uncertain, and
/// a note ends the list where the stack cannot be read further. A click asks the main window
/// to show that frame's line.
class CCallStackWnd : public QMdiSubWindow {
    Q_OBJECT

public:
    CCallStackWnd();
    ~CCallStackWnd() override;

    CCallStackWnd(const CCallStackWnd&) = delete;
    CCallStackWnd& operator=(const CCallStackWnd&) = delete;

    /// The lines as the frame texts say them, and the note (empty: none).
    void SetFrames(const std::vector<std::string>& lines, const std::string& note);
    QListWidget* List() const { return m_list; }

signals:
    void FrameActivated(int index);

private:
    QListWidget* m_list = nullptr;
    int m_frames = 0;
};

} // namespace zandrel
