#include "frame/source_views.h"

#include "debug/call_stack.h"
#include "debug/debug_engine.h"
#include "debug/debug_result.h"
#include "debug/expression_evaluator.h"
#include "debug/line_breakpoint.h"
#include "debug/source_session.h"
#include "debug/variable_reader.h"
#include "ui/error_box.h"
#include "ui/message_boxes.h"
#include "views/call_stack_wnd.h"
#include "views/source_wnd.h"
#include "views/variables_wnd.h"
#include "views/watch_wnd.h"

#include <QMdiArea>

#include <filesystem>

#include <set>

namespace zandrel {

CSourceViews::CSourceViews(CDebugEngine& engine, const std::uint16_t& pc, QMdiArea* area,
                           QWidget* owner)
    : QObject(owner), m_engine(engine), m_pc(pc), m_area(area), m_owner(owner),
      m_access(std::make_unique<CValueAccess>(engine.Source().Info(), engine)),
      m_reader(std::make_unique<CVariableReader>(*m_access)) {}

const CSourceSession& CSourceViews::Session() const {
    return m_engine.Source();
}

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

void CSourceViews::ProgramOpened() {
    m_note = m_engine.SourceNote();
    m_shownFile.clear();
    m_frames.clear();
    Refresh();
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
        connect(m_sourceWnd, &CSourceWnd::RunToLineRequested, this, [this](int line) {
            std::uint16_t address = 0;
            if (AddressOfLine(line, address)) {
                emit RunToAddressRequested(address);
            }
        });
        connect(m_sourceWnd, &CSourceWnd::DisassemblyRequested, this, [this](int line) {
            std::uint16_t address = 0;
            if (AddressOfLine(line, address)) {
                emit DisassemblyRequested(address);
            }
        });
        connect(m_sourceWnd, &CSourceWnd::ConditionRequested, this, [this](int line) {
            std::uint16_t address = 0;
            if (AddressOfLine(line, address)) {
                const std::string file = std::filesystem::path(m_shownFile).filename().string();
                emit ConditionRequested(address, file + ":" + std::to_string(line));
            }
        });
        connect(m_sourceWnd, &CSourceWnd::WatchRequested, this,
                [this](const std::string& e) { AddWatch(e, m_engine.IsRunning()); });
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
        connect(m_variablesWnd, &CVariablesWnd::DataBreakpointRequested, this,
                &CSourceViews::DataBreakpointRequested);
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
    m_watchWnd->SetLines(m_watches.Lines(m_engine.Source().Info(), m_engine, m_engine.Previous()));
}

void CSourceViews::ShowSourceFile(const std::string& file) {
    if (m_sourceWnd == nullptr || file == m_shownFile) {
        return;
    }
    std::string path;
    std::string error;
    const std::vector<std::string>* lines = m_engine.Source().Source(file, path, error);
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
    if (!m_engine.Source().Where(pc, file, line)) {
        if (m_shownFile.empty()) {
            const auto files = m_engine.Source().Info().SourceFiles();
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
    for (const UserBreakpoint& b : m_engine.Breakpoints()) {
        addresses.push_back(b.m_address);
    }
    m_sourceWnd->SetBreakpointLines(m_engine.Source().LinesAt(m_shownFile, addresses));
    std::set<int> unplanted;
    for (const SourceBreakpoint& b : m_engine.SourceBreakpoints()) {
        if (!b.m_planted && b.m_file == m_shownFile) {
            unplanted.insert(b.m_line);
        }
    }
    m_sourceWnd->SetUnplantedBreakpointLines(unplanted);
}

void CSourceViews::Refresh() {
    ShowLine(m_pc);
    if (m_running) {
        return;
    }
    if (m_variablesWnd != nullptr) {
        m_variablesWnd->SetDataBreakpointsAllowed(m_engine.Capabilities().m_dataBreakpoints);
        if (!m_engine.Source().HasLines() && m_engine.Source().Info().symbols.empty()) {
            m_variablesWnd->SetMessage(NoteText());
        } else {
            std::vector<VariableNode> locals = m_reader->Locals(m_pc, false);
            std::vector<VariableNode> globals = m_reader->Globals(false);
            CWatchList::MarkChanged(m_engine.Source().Info(), m_engine.Previous(), locals);
            CWatchList::MarkChanged(m_engine.Source().Info(), m_engine.Previous(), globals);
            m_variablesWnd->SetVariables(locals, globals);
        }
    }
    if (m_callStackWnd != nullptr) {
        std::string note;
        const LinkResult r = CCallStack::Build(m_engine.Source().Info(), m_engine, m_frames, note);
        std::vector<std::string> lines;
        for (const StackFrame& f : m_frames) {
            lines.push_back(CCallStack::FrameText(f));
        }
        m_callStackWnd->SetFrames(lines, r == 1 ? note : "Stapel nicht lesbar");
    }
    RefreshWatch();
}

bool CSourceViews::AddressOfLine(int line, std::uint16_t& address) {
    std::string error;
    if (!CLineBreakpoint::Resolve(m_engine.Source().Info(), m_shownFile, line, address, error)) {
        Error(error);
        return false;
    }
    return true;
}

void CSourceViews::ShowAddress(std::uint16_t address) {
    std::string file;
    int line = 0;
    if (!m_engine.Source().Where(address, file, line)) {
        Error("Zu dieser Adresse gibt es keine Zeile im Quelltext.");
        return;
    }
    OpenSource(m_engine.IsRunning());
    ShowSourceFile(file);
    m_sourceWnd->ShowLine(line);
}

void CSourceViews::OnBreakpointToggle(int line) {
    if (!m_engine.MayChangeBreakpoints()) {
        Error("Breakpoints lassen sich nur bei angehaltenem Programm setzen.");
        return;
    }
    // Under the engine's rules for every breakpoint: a line whose code starts within 3 bytes
    // of another breakpoint is refused, as in the dialog and the disassembly.
    if (const DebugResult r = m_engine.ToggleLineBreakpoint(m_shownFile, line); !r.Ok()) {
        ShowError(m_owner, r);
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
    CWatchList::MarkChanged(m_engine.Source().Info(), m_engine.Previous(), children);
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

} // namespace zandrel
