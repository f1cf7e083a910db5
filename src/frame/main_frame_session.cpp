// Remembered sessions: what the debugger keeps of each program between runs.

#include "frame/main_frame.h"

#include "debug/data_watch_text.h"
#include "debug/debug_engine.h"
#include "dialogs/condition_dlg.h"
#include "frame/memory_views.h"
#include "frame/source_views.h"
#include "ui/command_ids.h"
#include "ui/message_boxes.h"
#include "views/call_stack_wnd.h"
#include "views/disasm_wnd.h"
#include "views/help_wnd.h"
#include "views/memory_wnd.h"
#include "views/sfr_wnd.h"
#include "views/source_wnd.h"
#include "views/status_wnd.h"
#include "views/variables_wnd.h"
#include "views/watch_wnd.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStatusBar>

#include <cstdio>
#include <map>
#include <utility>

namespace zandrel {

namespace {

// The kinds of child windows a session keeps, by the names of the file. The download window
// comes and goes with its command.
const char* KindOf(QMdiSubWindow* window) {
    // The strings returned here are what a session stores and what ShowsTheBoard and PlaceWindow
    // compare with. Changing one leaves the places saved under the old name without a match.
    if (qobject_cast<CStatusWnd*>(window) != nullptr) {
        return "status";
    }
    if (qobject_cast<CSfrWnd*>(window) != nullptr) {
        return "sfr";
    }
    if (qobject_cast<CSourceWnd*>(window) != nullptr) {
        return "source";
    }
    if (qobject_cast<CDisasmWnd*>(window) != nullptr) {
        return "disassembly";
    }
    if (qobject_cast<CVariablesWnd*>(window) != nullptr) {
        return "variables";
    }
    if (qobject_cast<CCallStackWnd*>(window) != nullptr) {
        return "callstack";
    }
    if (qobject_cast<CWatchWnd*>(window) != nullptr) {
        return "watch";
    }
    if (qobject_cast<CMemoryWnd*>(window) != nullptr) {
        return "memory";
    }
    if (qobject_cast<CHelpWnd*>(window) != nullptr) {
        return "help";
    }
    // Null makes CaptureSession leave the window out and PlaceWindow pass over it.
    return nullptr;
}

// Before the download the board holds another program: what shows its values waits for it.
bool ShowsTheBoard(const std::string& kind) {
    // The test names the kinds that need not wait. A kind added to KindOf counts as showing the
    // board, and so waits for the download, until it is named here too.
    return kind != "source" && kind != "help" && kind != "status" && kind != "sfr";
}

} // namespace

ProgramSession CMainFrame::CaptureSession() const {
    ProgramSession session;
    // The order matters: PlaceWindow counts the windows of a kind in creation order as well, so
    // the second saved "memory" place goes to the second memory window.
    for (QMdiSubWindow* window : m_mdiArea->subWindowList(QMdiArea::CreationOrder)) {
        const char* kind = KindOf(window);
        if (kind == nullptr || window->isHidden()) {
            continue;
        }
        const QRect g = window->geometry();
        session.m_windows.push_back({kind, g.x(), g.y(), g.width(), g.height()});
    }
    // Windows still waiting for the download keep their places.
    session.m_windows.insert(session.m_windows.end(), m_waitingWindows.begin(),
                             m_waitingWindows.end());
    session.m_breakpoints = m_engine->SessionBreakpoints();
    session.m_dataBreakpoints = m_keptDataBreakpoints; // on a board: kept, not set
    // On a target that has data breakpoints the engine's list replaces the kept one, so those
    // removed during the session do not come back.
    if (m_engine->Capabilities().m_dataBreakpoints) {
        session.m_dataBreakpoints.clear();
        for (const MemoryWatch& w : m_engine->DataBreakpoints()) {
            // The access kind is written as a decimal number. RestoreDataBreakpoints takes back a
            // single digit from 1 to 3.
            session.m_dataBreakpoints.push_back(
                {DataWatchId(w), std::to_string(static_cast<int>(w.access))});
        }
    }
    if (m_sourceViews != nullptr) {
        session.m_watches = m_sourceViews->Watches().Expressions();
    }
    return session;
}

void CMainFrame::RememberSession() {
    // OnFileOpen calls this before it changes m_sessionKey, so the state is stored under the
    // program being left. With no program open there is no key to store it under.
    if (m_fileOpened == 0 || m_sessionKey.empty()) {
        return;
    }
    m_sessions.Put(m_sessionKey, CaptureSession());
    m_sessionsChanged = true;
}

void CMainFrame::RestoreSession() {
    // Both lists are emptied before the lookup: a program without a session must not inherit the
    // waiting windows or data breakpoints of the one before it.
    m_waitingWindows.clear();
    m_keptDataBreakpoints.clear();
    const ProgramSession* session = m_sessions.Find(m_sessionKey);
    if (session == nullptr) {
        return;
    }
    m_engine->RestoreBreakpoints(session->m_breakpoints);
    RestoreDataBreakpoints(session->m_dataBreakpoints);
    CWatchList& watches = SourceViews().Watches();
    watches.Clear();
    for (const std::string& expression : session->m_watches) {
        watches.Add(expression);
    }
    std::map<std::string, int> seen;
    for (const WindowPlace& place : session->m_windows) {
        // Numbers the places of each kind from 0: of two "source" entries the first gets 0 and the
        // second 1. A name not seen before starts at 0 because the map creates its counter zeroed.
        const int nth = seen[place.m_name]++;
        if (ShowsTheBoard(place.m_name)) {
            m_waitingWindows.push_back(place);
        } else {
            PlaceWindow(place, nth);
        }
    }
    ShowSourceBreakpoints();
    m_statusBar->showMessage(QString::fromUtf8("Sitzung der Objektdatei wiederhergestellt"));
}

void CMainFrame::ReopenWaitingWindows() {
    std::map<std::string, int> seen;
    // The list is emptied as it is taken. CaptureSession appends m_waitingWindows to the open
    // windows, so a place left in it would be saved twice, and the next download would move the
    // window again.
    for (const WindowPlace& place : std::exchange(m_waitingWindows, {})) {
        PlaceWindow(place, seen[place.m_name]++);
    }
}

// Gives the nth window of the kind, counted from 0, the saved place. A window that is already open
// is moved; otherwise the kind's own menu handler is called to open one.
void CMainFrame::PlaceWindow(const WindowPlace& place, int nth) {
    const auto find = [this, &place, nth]() -> QMdiSubWindow* {
        int n = 0;
        for (QMdiSubWindow* window : m_mdiArea->subWindowList(QMdiArea::CreationOrder)) {
            const char* kind = KindOf(window);
            // The counter moves on only when the kind matches, because it stands last in the
            // condition. With status, memory, memory open and nth 1, the second memory window is
            // returned.
            if (kind != nullptr && place.m_name == kind && n++ == nth) {
                return window;
            }
        }
        return nullptr;
    };
    QMdiSubWindow* window = find();
    if (window == nullptr) {
        // The status and SFR windows open with their own commands only; the others open here.
        const std::map<std::string, Handler> opens = {
            {"source", &CMainFrame::OnWatchSource},
            {"help", &CMainFrame::OnHelpIndex},
            {"disassembly", &CMainFrame::OnWatchDisassembly},
            {"variables", &CMainFrame::OnWatchVariables},
            {"callstack", &CMainFrame::OnWatchCallStack},
            {"watch", &CMainFrame::OnWatchExpressions},
            {"memory", &CMainFrame::OnWatchMemoryWindow},
        };
        const auto open = opens.find(place.m_name);
        if (open == opens.end()) {
            return;
        }
        (this->*open->second)();
        // The handler's outcome is learned by searching again. If there is still no nth window of
        // the kind, the place is dropped.
        window = find();
    }
    if (window != nullptr) {
        window->setGeometry(place.m_x, place.m_y, place.m_width, place.m_height);
    }
}

void CMainFrame::ShowBreakpointNotes() {
    const std::vector<std::string> notes = m_engine->TakeBreakpointNotes();
    // Without notes the status bar keeps the message it has.
    if (!notes.empty()) {
        // The latest first: a logpoint's message of this stop, or what a session left out.
        m_statusBar->showMessage(QString::fromStdString(notes.back()));
    }
}

void CMainFrame::OnAddressCondition(std::uint16_t address) {
    // Room for four hex digits, the "h" and the closing zero: address 0x8000 gives "8000h", six of
    // the eight bytes.
    char where[8];
    std::snprintf(where, sizeof where, "%04Xh", address);
    OnBreakpointCondition(address, where);
}

void CMainFrame::OnBreakpointCondition(std::uint16_t address, const std::string& where) {
    CConditionDlg dialog(nullptr, QString::fromStdString(where));
    // An address without a condition leaves the three fields as the dialog sets them up.
    if (const CBreakpointCondition* c = m_engine->BreakpointConditionAt(address)) {
        dialog.m_condition = QString::fromStdString(c->Condition());
        dialog.m_hitCondition = QString::fromStdString(c->HitCondition());
        dialog.m_logMessage = QString::fromStdString(c->LogMessage());
    }
    if (dialog.DoModal() != IDOK) {
        return;
    }
    const std::string error = m_engine->SetBreakpointCondition(
        address, dialog.m_condition.toStdString(), dialog.m_hitCondition.toStdString(),
        dialog.m_logMessage.toStdString());
    if (!error.empty()) {
        ShowMessageBox(this, QString::fromStdString(error), QStringLiteral("Fehler"),
                       BoxIcon::Stop);
    }
}

void CMainFrame::RestoreDataBreakpoints(const std::vector<SessionDataBreakpoint>& kept) {
    // Kept before the capability test, since CaptureSession saves this list again on a target
    // without data breakpoints. Opening a program there does not lose them.
    m_keptDataBreakpoints = kept;
    if (!m_engine->Capabilities().m_dataBreakpoints) {
        return;
    }
    // One that does not read or that the target refuses is left out, as a breakpoint whose
    // line is gone.
    std::vector<MemoryWatch> watches;
    for (const SessionDataBreakpoint& d : kept) {
        std::optional<MemoryWatch> watch = ParseDataWatchId(d.m_range);
        // "2" gives 2. An empty or longer text gives 0, which the range check below refuses like
        // any other bad digit.
        const int access = d.m_access.size() == 1 ? d.m_access[0] - '0' : 0;
        if (!watch || access < 1 || access > 3) {
            continue;
        }
        watch->access = static_cast<WatchAccess>(access);
        watches.push_back(*watch);
        // Each try hands over the whole list so far. A refused entry is taken off again, so that
        // it does not spoil the tries after it.
        if (m_engine->SetDataBreakpoints(watches) < 0) {
            watches.pop_back();
        }
    }
    // Ends with the accepted entries alone, also when the last try was refused or nothing was
    // kept.
    m_engine->SetDataBreakpoints(watches);
}

} // namespace zandrel
