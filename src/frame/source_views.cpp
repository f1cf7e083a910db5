#include "frame/source_views.h"

#include "debug/call_stack.h"
#include "debug/expression_evaluator.h"
#include "debug/line_breakpoint.h"
#include "debug/source_session.h"
#include "debug/variable_reader.h"
#include "link/target_link.h"
#include "ui/message_boxes.h"
#include "views/call_stack_wnd.h"
#include "views/source_wnd.h"
#include "views/variables_wnd.h"
#include "views/watch_wnd.h"

#include <QMdiArea>

CSourceViews::CSourceViews(CTargetLink& link, TargetMemory& memory, const StopState& previous,
                           const std::uint16_t& pc, const std::int16_t& running, QMdiArea* area,
                           QWidget* owner)
    : QObject(owner), m_link(link), m_pc(pc), m_programRuns(running), m_area(area), m_owner(owner),
      m_session(std::make_unique<CSourceSession>()), m_memory(memory), m_previous(previous),
      m_access(std::make_unique<CValueAccess>(m_session->Info(), m_memory)),
      m_reader(std::make_unique<CVariableReader>(*m_access)) {}

CSourceViews::~CSourceViews() = default;

CSourceWnd* CSourceViews::SourceWnd() const {
    return m_sourceWnd;
}
CVariablesWnd* CSourceViews::VariablesWnd() const {
    return m_variablesWnd;
}
CCallStackWnd* CSourceViews::CallStackWnd() const {
    return m_callStackWnd;
}
CWatchWnd* CSourceViews::WatchWnd() const {
    return m_watchWnd;
}

std::string CSourceViews::ProgramOpened(const std::string& objectPath) {
    std::string note;
    m_session->Load(objectPath, note);
    m_note = note;
    m_shownFile.clear();
    m_frames.clear();
    Refresh();
    return note;
}

std::string CSourceViews::NoteText() const {
    return m_note.empty() ? std::string("Keine Quelltextinformation.") : m_note;
}

void CSourceViews::Error(const std::string& text) {
    ShowMessageBox(m_owner, QString::fromStdString(text), QStringLiteral("Fehler"),
                   BoxIcon::Exclamation);
}

void CSourceViews::Place(QWidget* window) {
    m_area->addSubWindow(window);
    window->show();
}

void CSourceViews::OpenSource(bool running) {
    m_running = running;
    if (m_sourceWnd == nullptr) {
        m_sourceWnd = new CSourceWnd;
        connect(m_sourceWnd, &CSourceWnd::BreakpointToggleRequested, this,
                &CSourceViews::OnBreakpointToggle);
        Place(m_sourceWnd);
        m_shownFile.clear();
    }
    Refresh();
    m_running = false;
}

void CSourceViews::OpenVariables(bool running) {
    m_running = running;
    if (m_variablesWnd == nullptr) {
        m_variablesWnd = new CVariablesWnd;
        connect(m_variablesWnd, &CVariablesWnd::ChildrenRequested, this, &CSourceViews::OnChildren);
        connect(m_variablesWnd, &CVariablesWnd::ValueEdited, this, &CSourceViews::OnEdited);
        Place(m_variablesWnd);
    }
    Refresh();
    m_running = false;
}

void CSourceViews::OpenCallStack(bool running) {
    m_running = running;
    if (m_callStackWnd == nullptr) {
        m_callStackWnd = new CCallStackWnd;
        connect(m_callStackWnd, &CCallStackWnd::FrameActivated, this, &CSourceViews::OnFrame);
        Place(m_callStackWnd);
    }
    Refresh();
    m_running = false;
}

void CSourceViews::OpenWatch(bool running) {
    m_running = running;
    if (m_watchWnd == nullptr) {
        m_watchWnd = new CWatchWnd;
        connect(m_watchWnd, &CWatchWnd::ExpressionAdded, this, [this](const std::string& e) {
            m_watches.Add(e);
            RefreshWatch();
        });
        connect(m_watchWnd, &CWatchWnd::ExpressionChanged, this,
                [this](int index, const std::string& e) {
                    m_watches.Replace(static_cast<std::size_t>(index), e);
                    RefreshWatch();
                });
        connect(m_watchWnd, &CWatchWnd::ExpressionRemoved, this, [this](int index) {
            m_watches.Remove(static_cast<std::size_t>(index));
            RefreshWatch();
        });
        connect(m_watchWnd, &CWatchWnd::ValueEdited, this, &CSourceViews::OnEdited);
        Place(m_watchWnd);
    }
    RefreshWatch();
    m_running = false;
}

void CSourceViews::AddWatch(const std::string& expression, bool running) {
    m_watches.Add(expression);
    OpenWatch(running);
}

void CSourceViews::RefreshWatch() {
    if (m_watchWnd == nullptr || m_running) {
        return;
    }
    m_watchWnd->SetLines(m_watches.Lines(m_session->Info(), m_memory, m_previous));
}

void CSourceViews::ShowSourceFile(const std::string& file) {
    if (m_sourceWnd == nullptr || file == m_shownFile) {
        return;
    }
    std::string path;
    std::string error;
    const std::vector<std::string>* lines = m_session->Source(file, path, error);
    if (lines == nullptr) {
        m_sourceWnd->SetMessage(error);
    } else {
        m_sourceWnd->SetSource(path, *lines);
    }
    m_shownFile = file;
}

void CSourceViews::ShowLine(std::uint16_t pc) {
    if (m_sourceWnd == nullptr) {
        return;
    }
    std::string file;
    int line = 0;
    if (!m_session->Where(pc, file, line)) {
        if (m_shownFile.empty()) {
            const auto files = m_session->Info().SourceFiles();
            if (!files.empty()) {
                ShowSourceFile(files.front());
            } else {
                m_sourceWnd->SetMessage(NoteText());
            }
        }
        m_sourceWnd->SetPcLine(0);
    } else {
        ShowSourceFile(file);
        m_sourceWnd->SetPcLine(line);
    }
    ShowBreakpoints();
}

void CSourceViews::ShowBreakpoints() {
    if (m_sourceWnd == nullptr) {
        return;
    }
    std::vector<std::uint16_t> addresses;
    for (int i = 0; i < m_link.GetBreakpointCount(); ++i) {
        addresses.push_back(m_link.GetBreakpointAddress(i));
    }
    m_sourceWnd->SetBreakpointLines(m_session->LinesAt(m_shownFile, addresses));
}

void CSourceViews::Refresh() {
    ShowLine(m_pc);
    if (m_running) {
        return;
    }
    if (m_variablesWnd != nullptr) {
        if (!m_session->HasLines() && m_session->Info().symbols.empty()) {
            m_variablesWnd->SetMessage(NoteText());
        } else {
            std::vector<VariableNode> locals = m_reader->Locals(m_pc, false);
            std::vector<VariableNode> globals = m_reader->Globals(false);
            CWatchList::MarkChanged(m_session->Info(), m_previous, locals);
            CWatchList::MarkChanged(m_session->Info(), m_previous, globals);
            m_variablesWnd->SetVariables(locals, globals);
        }
    }
    if (m_callStackWnd != nullptr) {
        std::string note;
        const LinkResult r = CCallStack::Build(m_session->Info(), m_memory, m_frames, note);
        std::vector<std::string> lines;
        for (const StackFrame& f : m_frames) {
            lines.push_back(CCallStack::FrameText(f));
        }
        m_callStackWnd->SetFrames(lines, r == 1 ? note : "Stapel nicht lesbar");
    }
    RefreshWatch();
}

void CSourceViews::OnBreakpointToggle(int line) {
    std::uint16_t address = 0;
    std::string error;
    if (m_programRuns != 0) {
        Error("Breakpoints lassen sich nur bei angehaltenem Programm setzen.");
        return;
    }
    if (!CLineBreakpoint::Resolve(m_session->Info(), m_shownFile, line, address, error)) {
        Error(error);
        return;
    }
    for (int i = 0; i < m_link.GetBreakpointCount(); ++i) {
        if (m_link.GetBreakpointAddress(i) == address) {
            if (m_link.RemoveBreakpoint(i) != 1) {
                Error("Der Breakpoint ließ sich nicht entfernen.");
            }
            ShowBreakpoints();
            emit BreakpointsChanged();
            return;
        }
    }
    const LinkResult r = m_link.SetBreakpoint(address);
    if (r == link_code::kTooManyBreakpoints) {
        Error("Alle 20 Breakpoints sind belegt.");
    } else if (r < 0) {
        Error("Der Breakpoint ließ sich nicht setzen.");
    }
    ShowBreakpoints();
    emit BreakpointsChanged();
}

void CSourceViews::OnChildren(const std::string& expression) {
    if (m_variablesWnd == nullptr) {
        return;
    }
    CExpressionEvaluator evaluator(*m_access);
    DebugValue value;
    std::string error;
    VariableNode node;
    if (!evaluator.Evaluate(expression, value, error)) {
        return;
    }
    node = m_reader->Node(expression, expression, value, false);
    std::vector<VariableNode> children = m_reader->Children(node, false);
    CWatchList::MarkChanged(m_session->Info(), m_previous, children);
    m_variablesWnd->SetChildren(expression, children);
}

void CSourceViews::OnEdited(const std::string& expression, const std::string& text) {
    CExpressionEvaluator evaluator(*m_access);
    DebugValue value;
    std::string error;
    if (!evaluator.Evaluate(expression, value, error) ||
        m_reader->SetValue(value, text, error) != 1) {
        Error(error.empty() ? "Der Wert ließ sich nicht schreiben." : error);
    }
    emit ValuesChanged(); // the main window reads every view again, this one included
}

CLineStepper::Outcome CSourceViews::BeginLineStep(CLineStepper::Kind kind, StepControl& control,
                                                  std::uint16_t& pc) {
    m_stepper = std::make_unique<CLineStepper>(m_session->Info(), m_memory, control);
    return m_stepper->Begin(kind, pc);
}

CLineStepper::Outcome CSourceViews::ResumeLineStep(std::uint16_t& pc) {
    if (m_stepper == nullptr) {
        return CLineStepper::Outcome::Stopped;
    }
    return m_stepper->Resume(pc);
}

void CSourceViews::CancelLineStep() {
    if (m_stepper != nullptr) {
        m_stepper->Cancel();
    }
}

std::string CSourceViews::LineStepError() const {
    return m_stepper != nullptr ? m_stepper->Error() : std::string();
}

void CSourceViews::OnFrame(int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= m_frames.size()) {
        return;
    }
    OpenSource(false);
    const StackFrame& f = m_frames[static_cast<std::size_t>(index)];
    if (f.line != nullptr && m_sourceWnd != nullptr) {
        ShowSourceFile(f.line->file);
        m_sourceWnd->SetPcLine(f.line->line);
    }
}
