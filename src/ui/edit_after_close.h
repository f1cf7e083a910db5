#pragma once

#include <QObject>

#include <functional>

class QAbstractItemView;

namespace zandrel {

/// Hands an item view's edit on once its editor has closed. The answer to an edit re-reads and
/// refills the view, which must not happen while the editor is still committing (the view
/// warns about closeEditor and loses its current line).
class CEditAfterClose : public QObject {
    Q_OBJECT

public:
    explicit CEditAfterClose(QAbstractItemView* view);

    /// The view opened an editor (a double click, a key): edits wait for its end from now on.
    void Begin() { m_editing = true; }
    /// Runs handOn now when no editor is open, else when it closes.
    void Take(std::function<void()> handOn);

private:
    bool m_editing = false;
    std::function<void()> m_pending;
};

} // namespace zandrel
