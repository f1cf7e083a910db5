#pragma once

#include "debug/variable_node.h"

#include <QMdiSubWindow>

#include <string>
#include <vector>

class QLabel;
class QMenu;
class QTreeWidget;
class QTreeWidgetItem;

namespace zandrel {

class CEditAfterClose;

/// The child window "Variablen": the locals of the function at the PC and the globals as a
/// tree of name, value and type. Arrays, structures and pointers open one level at a time; the
/// window asks the main window for the parts (ChildrenRequested, answered at once with
/// SetChildren). A value edited in place goes to the main window as text (ValueEdited).
class CVariablesWnd : public QMdiSubWindow {
    Q_OBJECT

public:
    CVariablesWnd();
    ~CVariablesWnd() override;

    CVariablesWnd(const CVariablesWnd&) = delete;
    CVariablesWnd& operator=(const CVariablesWnd&) = delete;

    /// Shows a stop's variables; branches that were open stay open (asked for anew).
    void SetVariables(const std::vector<VariableNode>& locals,
                      const std::vector<VariableNode>& globals);
    /// The parts below the line of expression.
    void SetChildren(const std::string& expression, const std::vector<VariableNode>& children);
    /// Shows one line of text in place of the variables (no debug information).
    void SetMessage(const std::string& utf8);

    QTreeWidget* Tree() const { return m_tree; }
    /// The note shown above the tree, empty while there is none.
    QString Note() const;
    /// The line of expression, or null.
    QTreeWidgetItem* Find(const std::string& expression) const;

    /// Whether "Datenbreakpoint..." is offered (the target watches data).
    void SetDataBreakpointsAllowed(bool allowed) { m_dataBreakpoints = allowed; }
    /// The context menu at a point of the tree's viewport (the caller deletes it).
    QMenu* MakeContextMenu(const QPoint& point);

signals:
    void ChildrenRequested(const std::string& expression);
    void ValueEdited(const std::string& expression, const std::string& text);
    /// "Datenbreakpoint..." on the line of expression, whose name column is name.
    void DataBreakpointRequested(const std::string& expression, const std::string& name);

private:
    void Fill(QTreeWidgetItem* parent, const std::vector<VariableNode>& nodes);
    void OnExpanded(QTreeWidgetItem* item);
    void FitColumns();
    void OnChanged(QTreeWidgetItem* item, int column);

    QTreeWidget* m_tree = nullptr;
    QLabel* m_note = nullptr;
    QString m_noteText;
    QTreeWidgetItem* m_locals = nullptr;
    QTreeWidgetItem* m_globals = nullptr;
    bool m_filling = false;
    bool m_dataBreakpoints = false;
    CEditAfterClose* m_edits = nullptr;
};

} // namespace zandrel
