#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>

#include <string>

class QMdiArea;

namespace zandrel {

class CConsoleWnd;
class CCyclesWnd;
class CDebugEngine;

/// The main window's windows of a session on a target whose program has its own UART and whose
/// cycles are counted (the simulator): the console and the cycle counts, both through the
/// engine. Without such a target neither is open, and what the program sent while the console
/// was closed waits for it (the newest kBacklogBytes).
class CSimulatorViews : public QObject {
    Q_OBJECT

public:
    static constexpr std::size_t kBacklogBytes = 64 * 1024;

    CSimulatorViews(QMdiArea* area, QObject* owner);
    ~CSimulatorViews() override;

    /// The session's engine where its target has the program's UART, else null: the windows
    /// close and the backlog goes.
    void SetEngine(CDebugEngine* engine);
    bool HasTarget() const { return m_engine != nullptr; }

    /// Opens the console (or brings it to the front) with what waited for it.
    CConsoleWnd* OpenConsole();
    /// Opens the cycles window at where in the client area (or brings it to the front).
    CCyclesWnd* OpenCycles(const QPoint& where);
    CConsoleWnd* Console() const;
    CCyclesWnd* Cycles() const;

    /// Takes what the program sent since the last call into the console.
    void TakeOutput();
    /// The output and the cycle counts as the machine stands.
    void Refresh();

private:
    void Place(QWidget* window);

    QMdiArea* m_area;
    CDebugEngine* m_engine = nullptr;
    QPointer<CConsoleWnd> m_console;
    QPointer<CCyclesWnd> m_cycles;
    std::string m_backlog;
};

} // namespace zandrel
