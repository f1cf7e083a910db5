#include "frame/main_frame.h"

#include "debug/debug_engine.h"
#include "debug/debug_result.h"
#include "debug/monitor_target.h"
#include "debug/target_connection.h"

#include "files/baud_setting.h"
#include "files/config_record.h"
#include "files/history_setting.h"
#include "files/program_dir.h"
#include "files/target_setting.h"
#include "frame/busy_event_gate.h"
#include "frame/command_rules.h"
#include "frame/zandrel_app.h"
#include "link/target_link.h"
#include "ui/command_ids.h"
#include "ui/crisp_icon_engine.h"
#include "ui/message_boxes.h"
#include "ui/program_icon.h"
#include "ui/wait_cursor.h"
#include "ui/window_messages.h"
#include "views/disasm_wnd.h"

#include <QAction>
#include <QCloseEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QPointer>
#include <QShortcut>
#include <QStatusBar>
#include <QStringList>
#include <QToolBar>
#include <QToolButton>

#include <array>

#include "frame/res/toolbar.xpm"

namespace zandrel {

namespace {
// The toolbar bitmap: nine 16x15 pictures side by side.
constexpr int kButtonImageWidth = 16;
constexpr int kButtonImageHeight = 15;
constexpr int kButtonWidth = 24;
constexpr int kButtonHeight = 22;

constexpr std::array<int, 13> kToolbarSlots = {
    ID_FILE_OPEN,
    ID_FILE_DOWNLOAD,
    0,
    ID_PROGRAM_RUN,
    0,
    ID_PROGRAM_RESTART,
    ID_PROGRAM_STOP,
    ID_PROGRAM_CONTINUE,
    ID_PROGRAM_STEP,
    0,
    ID_PROGRAM_BREAKPOINTS,
    0,
    ID_APP_ABOUT,
};

const QString kIdleText = QStringLiteral("OK");
} // namespace

std::span<const int> CMainFrame::ToolbarSlots() {
    return kToolbarSlots;
}

CMainFrame::CMainFrame(const std::string& linkDir, const std::string& configDir)
    : m_link(std::make_unique<CTargetLink>(linkDir, configDir)), m_configDir(configDir) {
    Construct();
}

CMainFrame::CMainFrame(SerialChannel& channel, TickClock& clock, const std::string& configDir)
    : m_link(std::make_unique<CTargetLink>(channel, clock)), m_configDir(configDir) {
    Construct();
}

void CMainFrame::Construct() {
    m_target = std::make_unique<CMonitorTarget>(*m_link);
    m_engine = std::make_unique<CDebugEngine>(*m_target, CommObserver());
    m_busyGate = std::make_unique<BusyEventGate>();
    m_engine->SetBusyObserver(this);
    m_pc = 0x8000;
    m_memoryAddress = 0;
    LoadConfig();
    m_statusWndRect = WndRect{0, 0, 0, 0};
    m_sfrWndRect = WndRect{249, 0, 0, 200};
    OnCreate();
    MessageBoxes::SetMainWindow(this);
    if (!m_sessionNote.empty()) {
        m_statusBar->showMessage(QString::fromUtf8(m_sessionNote.c_str()));
    }
    if (StoredSimulator(m_settings)) {
        UseSimulator(true);
    }
}

CMainFrame::~CMainFrame() {
    // The places of the windows are noted while they stand.
    RememberSession();
    // The child windows go first, so that their open flags are clear in the saved record.
    if (m_mdiArea != nullptr) {
        for (QMdiSubWindow* child : m_mdiArea->subWindowList()) {
            delete child;
        }
    }
    SaveConfig();
    m_engine->SetBusyObserver(nullptr);
    if (MessageBoxes::MainWindow() == this) {
        MessageBoxes::SetMainWindow(nullptr);
    }
}

void CMainFrame::LoadConfig() {
    m_configPath = ConfigReadPath(m_configDir);
    // Missing, unreadable or not a regular file: every field takes its default, silently.
    ConfigRecord record;
    LoadConfigFile(m_configPath, record);
    m_settings.Load(SettingsPathBeside(m_configPath));
    switch (m_sessions.Load(SessionPathBeside(m_configPath))) {
    case CSessionStore::LoadResult::kDamaged:
        m_sessionNote = "Gemerkte Sitzungen nicht lesbar: zandrel.sessions ist beschädigt und "
                        "wird beim Beenden neu geschrieben";
        break;
    case CSessionStore::LoadResult::kNotOurs:
        m_sessionNote = "Gemerkte Sitzungen nicht lesbar: zandrel.sessions ist keine lesbare "
                        "Datei; es wird nichts gemerkt";
        break;
    case CSessionStore::LoadResult::kRead:
    case CSessionStore::LoadResult::kMissing:
        break;
    }
    m_port = record.m_port;
    m_baudIndex = StoredBaudIndex(record, m_settings);
    m_historyMb = StoredHistoryMb(m_settings, m_historyNote);
    m_chip = ChipOfCode(record.m_controllerType).value_or(ChipType::k8051);
    m_target->SetChip(m_chip);
    m_extension = record.m_extension;
    // A port that does not open is not reported: every later command fails on the closed link.
    // The simulator opens once the window is there (Construct).
    if (!StoredSimulator(m_settings)) {
        m_engine->OpenPort(m_port, m_baudIndex);
    }
}

void CMainFrame::SaveConfig() {
    ConfigRecord record;
    record.m_port = m_port;
    StoreBaudIndex(m_baudIndex, record, m_settings);
    StoreSimulator(Simulator() != nullptr, record, m_settings);
    StoreHistoryMb(m_historyMb, m_settings);
    record.m_statusWndOpen = m_statusWndOpen;
    record.m_sfrWndOpen = m_sfrWndOpen;
    record.m_controllerType = static_cast<std::int16_t>(m_chip);
    record.m_extension = m_extension;
    m_configPath = ConfigWritePath(m_programDir, m_configDir);
    if (!m_configDir.empty()) {
        MakeDirs(m_configDir);
    }
    // Each file is replaced only once the new one is complete, so a failure keeps the old.
    QStringList unsaved;
    if (SaveConfigFile(m_configPath, record) < 0) {
        unsaved << QString::fromStdString(m_configPath);
    }
    const std::string settingsPath = SettingsPathBeside(m_configPath);
    if (m_settings.Save(settingsPath) < 0) {
        unsaved << QString::fromStdString(settingsPath);
    }
    // A session file that was no file of ours was said at the start already.
    const std::string sessionPath = SessionPathBeside(m_configPath);
    if (m_sessionsChanged && m_sessions.Save(sessionPath) < 0 && m_sessionNote.empty()) {
        unsaved << QString::fromStdString(sessionPath);
    }
    if (!unsaved.isEmpty()) {
        // The window is going: the box has no owner.
        ShowMessageBox(nullptr,
                       QStringLiteral("Die Einstellungen konnten nicht gespeichert werden:\n") +
                           unsaved.join(QLatin1Char('\n')) +
                           QStringLiteral("\nDie bisherige Datei bleibt unverändert."),
                       QStringLiteral("Fehler"), BoxIcon::Stop);
    }
}

void CMainFrame::OnCreate() {
    setWindowTitle(QString::fromUtf8(kMainTitle));
    setWindowIcon(ProgramIcon());
    m_mdiArea = new QMdiArea(this);
    setCentralWidget(m_mdiArea);
    CreateActions();
    CreateMenus();
    AttachWindowList();
    CreateToolBars();
    CreateStatusBar();
    CreateAccelerators();
    UpdateCommands();
}

void CMainFrame::CreateActions() {
    for (const CommandRow& row : CommandTable()) {
        if (row.m_kind != CommandRow::kCommand) {
            continue;
        }
        auto* action = new QAction(QString::fromUtf8(row.m_text), this);
        action->setData(row.m_id);
        action->setStatusTip(QString::fromUtf8(row.m_prompt));
        action->setMenuRole(QAction::NoRole);
        // The toolbar pictures belong to the toolbar; the menus show text only.
        action->setIconVisibleInMenu(false);
        action->setCheckable(row.m_id == ID_VIEW_TOOLBAR || row.m_id == ID_VIEW_STATUS_BAR ||
                             row.m_id == ID_TYPE_8031 || row.m_id == ID_TYPE_8032 ||
                             row.m_id == ID_TYPE_80535);
        const int id = row.m_id;
        connect(action, &QAction::triggered, this, [this, id] { RunCommand(id); });
        m_actions[id] = action;
        m_handlers[id] = row.m_handler;
    }
}

void CMainFrame::CreateMenus() {
    QMenu* menu = nullptr;
    for (const CommandRow& row : CommandTable()) {
        switch (row.m_kind) {
        case CommandRow::kMenu:
            menu = menuBar()->addMenu(QString::fromUtf8(row.m_text));
            connect(menu, &QMenu::aboutToShow, this, &CMainFrame::UpdateCommands);
            break;
        case CommandRow::kSeparator:
            menu->addSeparator();
            break;
        case CommandRow::kCommand:
            menu->addAction(m_actions.at(row.m_id));
            break;
        }
    }
}

void CMainFrame::CreateToolBars() {
    m_toolBar = new QToolBar(this);
    m_toolBar->setObjectName(QStringLiteral("toolBar"));
    m_toolBar->setMovable(false);
    m_toolBar->setFloatable(false);
    m_toolBar->setIconSize(QSize(kButtonImageWidth, kButtonImageHeight));
    m_toolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    m_toolBar->toggleViewAction()->setVisible(false);
    addToolBar(Qt::TopToolBarArea, m_toolBar);

    // The light grey of the pictures is the button face: it takes the toolbar's own colour.
    QPixmap strip(toolbar_xpm);
    strip.setMask(strip.createMaskFromColor(QColor(192, 192, 192), Qt::MaskInColor));
    int image = 0;
    for (const int id : kToolbarSlots) {
        if (id == 0) {
            m_toolBar->addSeparator();
            continue;
        }
        QAction* action = m_actions.at(id);
        action->setIcon(CrispIconEngine::Icon(
            strip.copy(image * kButtonImageWidth, 0, kButtonImageWidth, kButtonImageHeight)));
        ++image;
        m_toolBar->addAction(action);
        if (auto* button = qobject_cast<QToolButton*>(m_toolBar->widgetForAction(action))) {
            button->setFixedSize(kButtonWidth, kButtonHeight);
            button->installEventFilter(this);
            connect(button, &QToolButton::pressed, this,
                    [this, action] { m_statusBar->showMessage(action->statusTip()); });
            connect(button, &QToolButton::released, this, [this] { m_statusBar->clearMessage(); });
        }
    }
}

void CMainFrame::CreateStatusBar() {
    m_statusBar = statusBar();
    m_statusBar->setObjectName(QStringLiteral("statusBar"));
    m_statusBar->setSizeGripEnabled(false);
    // A normal pane: the status bar hides it while a prompt is shown.
    m_idlePane = new QLabel(kIdleText, m_statusBar);
    // The bar draws its prompts 6 pixels in; the pane sits 2 in, so "OK" keeps its place
    // when a prompt replaces it.
    m_idlePane->setIndent(4);
    m_statusBar->addWidget(m_idlePane, 1);
}

void CMainFrame::CreateAccelerators() {
    for (const CommandRow& row : CommandTable()) {
        if (row.m_kind != CommandRow::kCommand || row.m_key == QKeyCombination()) {
            continue;
        }
        auto* shortcut = new QShortcut(QKeySequence(row.m_key), this);
        shortcut->setContext(Qt::WindowShortcut);
        shortcut->setAutoRepeat(false);
        const int id = row.m_id;
        connect(shortcut, &QShortcut::activated, this, [this, id] { OnAccelerator(id); });
        connect(shortcut, &QShortcut::activatedAmbiguously, this,
                [this, id] { OnAccelerator(id); });
        m_accelerators[id] = shortcut;
    }
}

void CMainFrame::OnAccelerator(int id) {
    RunCommand(id);
}

bool CMainFrame::RunCommand(int id) {
    UpdateCommands();
    const auto action = m_actions.find(id);
    const auto handler = m_handlers.find(id);
    if (action == m_actions.end() || handler == m_handlers.end() || handler->second == nullptr ||
        !action->second->isEnabled()) {
        return false;
    }
    // The window may close inside the handler (exit); guard what follows.
    QPointer<CMainFrame> self(this);
    (this->*(handler->second))();
    if (self) {
        UpdateCommands();
    }
    return true;
}

bool CMainFrame::IsCommandEnabled(int id) const {
    const auto handler = m_handlers.find(id);
    return handler != m_handlers.end() && handler->second != nullptr &&
           CommandEnabled(id, CurrentCommandState());
}

CommandState CMainFrame::CurrentCommandState() const {
    CommandState s;
    s.m_programOpened = m_fileOpened != 0;
    s.m_downloaded = m_downloaded != 0;
    s.m_running = m_engine->IsRunning();
    s.m_freeRunning = m_engine->IsFreeRunning();
    s.m_sourceLines = m_engine->Source().HasLines();
    s.m_cursorSet = m_disasmWnd && m_disasmWnd->SelectedAddress().has_value();
    s.m_stepBack = m_engine->Capabilities().m_stepBack;
    s.m_cycles = m_engine->Capabilities().m_cycles;
    s.m_simulator = Simulator() != nullptr;
    s.m_dataBreakpoints = m_engine->Capabilities().m_dataBreakpoints;
    return s;
}

bool CMainFrame::IsCommandChecked(int id) const {
    switch (id) {
    case ID_VIEW_TOOLBAR:
        return m_toolBar != nullptr && !m_toolBar->isHidden();
    case ID_VIEW_STATUS_BAR:
        return m_statusBar != nullptr && !m_statusBar->isHidden();
    case ID_TYPE_8031:
        return m_chip == ChipType::k8051;
    case ID_TYPE_8032:
        return m_chip == ChipType::k8052;
    case ID_TYPE_80535:
        return m_chip == ChipType::k80535;
    default:
        return false;
    }
}

void CMainFrame::UpdateCommands() {
    for (const auto& [id, action] : m_actions) {
        const bool enabled = IsCommandEnabled(id);
        action->setEnabled(enabled);
        if (action->isCheckable()) {
            action->setChecked(IsCommandChecked(id));
        }
        if (const auto key = m_accelerators.find(id); key != m_accelerators.end()) {
            key->second->setEnabled(enabled);
        }
    }
}

QAction* CMainFrame::Action(int id) const {
    const auto it = m_actions.find(id);
    return it == m_actions.end() ? nullptr : it->second;
}

long CMainFrame::SendMessage(unsigned message) {
    switch (message) {
    case WM_SFR_CHANGED:
        OnSfrChanged();
        break;
    case WM_MEMORY_READ:
        OnMemoryRead();
        break;
    case WM_MEMORY_WRITE:
        OnMemoryWrite();
        break;
    case WM_REGISTERS_CHANGED:
        OnRegistersChanged();
        break;
    case WM_PSW_CHANGED:
        OnPswChanged();
        break;
    default:
        break;
    }
    return 0;
}

void CMainFrame::OnBusyBegin() {
    WaitCursor::Begin();
    m_busyGate->Begin();
}

void CMainFrame::OnBusyEnd() {
    m_busyGate->End();
    WaitCursor::End();
}

void CMainFrame::OnBusyWait() {
    m_busyGate->Pump();
}

bool CMainFrame::CancelRequested() {
    m_busyGate->Pump();
    return m_busyGate->EscapePressed();
}

void CMainFrame::closeEvent(QCloseEvent* event) {
    const int answer =
        ShowMessageBox(this, QStringLiteral("Programm beenden"),
                       QStringLiteral("ZANDREL Version 1.0"), BoxIcon::Question, BoxButtons::YesNo);
    if (answer == IDYES) {
        RememberPlace();
        event->accept();
    } else {
        event->ignore();
    }
}

QMenu* CMainFrame::createPopupMenu() {
    return nullptr;
}

bool CMainFrame::eventFilter(QObject* watched, QEvent* event) {
    if (auto* button = qobject_cast<QToolButton*>(watched)) {
        if (event->type() == QEvent::ToolTip) {
            return true;
        }
        if (event->type() == QEvent::StatusTip && !button->isDown()) {
            return true;
        }
        // Released outside the button, it gives no released signal of its own.
        if (event->type() == QEvent::MouseButtonRelease) {
            m_statusBar->clearMessage();
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void CMainFrame::OnAppExit() {
    close();
}

void CMainFrame::OnViewToolbar() {
    m_toolBar->setVisible(m_toolBar->isHidden());
}

void CMainFrame::OnViewStatusBar() {
    m_statusBar->setVisible(m_statusBar->isHidden());
}

void CMainFrame::OnAppAbout() {
    CZandrelApp::OnAppAbout();
}

} // namespace zandrel
