#pragma once

#include "debug/variable_node.h"

#include <QMdiSubWindow>

#include <string>
#include <vector>

class QLineEdit;
class QTreeWidget;

namespace zandrel {

class CEditAfterClose;

/// The child window "Beobachten": C expressions the user watches, with value and type at each
/// stop, values changed since the previous stop on pale blue. A new expression is typed into
/// the field above the list; a double click on an expression changes it, on a value writes
/// it; Entf removes the chosen line. Every change goes to the main window as a signal.
class CWatchWnd : public QMdiSubWindow {
    Q_OBJECT

public:
    CWatchWnd();
    ~CWatchWnd() override;

    CWatchWnd(const CWatchWnd&) = delete;
    CWatchWnd& operator=(const CWatchWnd&) = delete;

    /// One line per watched expression, in order.
    void SetLines(const std::vector<VariableNode>& lines);

    QTreeWidget* Tree() const { return m_tree; }
    QLineEdit* NewField() const { return m_new; }

signals:
    void ExpressionAdded(const std::string& expression);
    /// An empty text asks to remove the line.
    void ExpressionChanged(int index, const std::string& expression);
    void ExpressionRemoved(int index);
    void ValueEdited(const std::string& expression, const std::string& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OnChanged(int row, int column, const QString& text);

    QLineEdit* m_new = nullptr;
    QTreeWidget* m_tree = nullptr;
    CEditAfterClose* m_edits = nullptr;
    std::vector<VariableNode> m_lines;
    bool m_filling = false;
};

} // namespace zandrel
