/*
 * Keeps the console and the cycle counter of a session together and feeds both from the debug
 * engine. Output is fetched from the engine by TakeOutput and goes to the console, or into a
 * backlog while there is none. SetEngine starts and ends a session; without an engine no window
 * opens and nothing is fetched. Refresh brings both windows up to date.
 */
#include "frame/simulator_views.h"

#include "debug/debug_engine.h"
#include "views/console_wnd.h"
#include "views/cycles_wnd.h"

#include <QMdiArea>
#include <QPlainTextEdit>

namespace zandrel {

CSimulatorViews::CSimulatorViews(QMdiArea* area, QObject* owner) : QObject(owner), m_area(area) {}

CSimulatorViews::~CSimulatorViews() = default;

// Deleting the windows sets their QPointers to null, so the next opening builds new ones. The
// backlog is emptied so that output of the old session cannot appear in the new one.
void CSimulatorViews::SetEngine(CDebugEngine* engine) {
    m_engine = engine;
    m_backlog.clear();
    delete m_console;
    delete m_cycles;
}

CConsoleWnd* CSimulatorViews::Console() const {
    return m_console;
}

CCyclesWnd* CSimulatorViews::Cycles() const {
    return m_cycles;
}

void CSimulatorViews::Place(QWidget* window) {
    m_area->addSubWindow(window);
    window->show();
}

CConsoleWnd* CSimulatorViews::OpenConsole() {
    if (m_engine == nullptr) {
        return nullptr;
    }
    if (m_console == nullptr) {
        m_console = new CConsoleWnd;
        connect(m_console, &CConsoleWnd::InputTyped, this, [this](const std::string& bytes) {
            if (m_engine != nullptr) {
                m_engine->SendProgramInput(bytes);
            }
        });
        Place(m_console);
    }
    // Runs once the console exists, so that the backlog moves into it at once.
    TakeOutput();
    m_area->setActiveSubWindow(m_console);
    m_console->TextEdit()->setFocus();
    return m_console;
}

CCyclesWnd* CSimulatorViews::OpenCycles(const QPoint& where) {
    if (m_engine == nullptr) {
        return nullptr;
    }
    if (m_cycles == nullptr) {
        m_cycles = new CCyclesWnd;
        connect(m_cycles, &CCyclesWnd::StopwatchResetRequested, this, [this] {
            if (m_engine != nullptr && m_engine->ResetStopwatch() > 0) {
                Refresh();
            }
        });
        Place(m_cycles);
        // The frame is the client area's to add: sized once it is in place.
        m_cycles->adjustSize();
        m_cycles->move(where);
    }
    Refresh();
    return m_cycles;
}

void CSimulatorViews::TakeOutput() {
    if (m_engine == nullptr) {
        return;
    }
    std::string bytes = m_engine->TakeProgramOutput();
    if (m_console == nullptr) {
        m_backlog += bytes;
        if (m_backlog.size() > kBacklogBytes) {
            // Drops the oldest bytes. The limit is 65536, so a backlog of 65636 bytes loses its
            // first 100.
            m_backlog.erase(0, m_backlog.size() - kBacklogBytes);
        }
        return;
    }
    if (!m_backlog.empty()) {
        // The backlog is older than the bytes just taken and therefore goes in front of them.
        bytes.insert(0, m_backlog);
        m_backlog.clear();
    }
    m_console->AppendOutput(bytes);
}

void CSimulatorViews::Refresh() {
    TakeOutput();
    // The conditions are tested from left to right, so the counts are read only for an open
    // window. If they cannot be read, the window keeps the last ones.
    if (CycleCounts counts;
        m_engine != nullptr && m_cycles != nullptr && m_engine->ReadCycleCounts(counts) > 0) {
        m_cycles->SetCounts(counts);
    }
}

} // namespace zandrel
