// The "&Datei" and "&Programm" commands, the refresh command, the board's breakpoint report,
// the re-reading of the views and the register window's requests.

#include "frame/main_frame.h"

#include "debug/debug_engine.h"
#include "dialogs/breakpoint_dlg.h"
#include "frame/comm_notifier.h"
#include "frame/file_open_dialog.h"
#include "frame/memory_views.h"
#include "frame/simulator_views.h"
#include "frame/source_views.h"
#include "link/target_link.h"
#include "logic/breakpoint_address_list.h"
#include "logic/changed_values.h"
#include "logic/hex_file_ranges.h"
#include "ui/command_ids.h"
#include "ui/cp1252_qstring.h"
#include "ui/error_box.h"
#include "ui/message_boxes.h"
#include "ui/window_messages.h"
#include "views/download_wnd_factory.h"
#include "views/status_wnd.h"

#include <QFile>
#include <QFileInfo>
#include <QStatusBar>
#include <QTimer>

#include <algorithm>
#include <cstddef>
#include <new>

namespace zandrel {

namespace {
constexpr std::uint16_t kStartPc = CTargetLink::kProgramStart;
constexpr std::uint8_t kPswAddress = 0xD0;

QString Text(const char* utf8) {
    return QString::fromUtf8(utf8);
}
} // namespace

std::int16_t CMainFrame::Running() const {
    return m_engine->IsRunning() ? 1 : 0;
}

std::int16_t CMainFrame::FreeRunning() const {
    return m_engine->IsFreeRunning() ? 1 : 0;
}

void CMainFrame::ShowInterruptLevelWarning() {
    if (m_engine->InterruptLevelPending()) {
        m_statusBar->showMessage(Text("Das Programm stand in einer Interrupt-Routine: deren "
                                      "Interrupts bleiben gesperrt bis zum Neustart (F5)"));
    }
}

void CMainFrame::ShowTimerHint() {
    const std::string routine = m_engine->EnteredInterruptRoutine();
    if (!routine.empty()) {
        m_statusBar->showMessage(
            QString::fromStdString("Angehalten in der Interrupt-Routine " + routine) +
            Text(": die Timer laufen weiter, während das Programm steht. Ein Breakpoint hinter "
                 "der Routine oder ein gesperrter Interrupt hilft (F1)"));
    }
}

void CMainFrame::TakeBoardReset() {
    if (!m_engine->TakeBoardReset()) {
        return;
    }
    if (!m_engine->ImageOnBoard()) {
        m_downloaded = 0;
    }
    m_pc = kStartPc;
    SetStatusLine("Zielsystem neu gestartet");
    ShowPc();
    UpdateCommands();
}

RxNotifyObserver* CMainFrame::CommObserver() {
    if (m_commNotifier == nullptr) {
        // A child of the window, so it outlives the link, which says goodbye to it on its end.
        m_commNotifier = new CommNotifier(this, [this] { OnCommNotify(); });
    }
    return m_commNotifier;
}

void CMainFrame::SetStatusLine(const char* utf8) {
    if (m_statusWndOpen != 0) {
        m_statusWnd->SetStatusText(Text(utf8));
    }
}

void CMainFrame::ShowPc() {
    if (m_statusWndOpen != 0) {
        m_statusWnd->SetPC(m_pc);
    }
}

void CMainFrame::TakePcFromStatusWnd() {
    if (m_statusWndOpen != 0) {
        m_pc = m_statusWnd->GetPC();
    }
}

void CMainFrame::OnFileOpen() {
    const QString pattern = QStringLiteral("*.") + Cp1252ToQString(m_extension);
    FileOpenRequest request;
    request.m_owner = this;
    request.m_initialName = pattern;
    request.m_filter = Text("Objektdatei (") + pattern + QStringLiteral(")|") + pattern +
                       QStringLiteral("|Alle (*.*)|*.*||");
    QString chosen;
    if (!FileOpenDialog::Show(request, chosen)) {
        return;
    }
    RememberSession();
    m_objectPath = QFile::encodeName(chosen).toStdString();
    m_sessionKey = QFile::encodeName(QFileInfo(chosen).absoluteFilePath()).toStdString();
    const QString displayName = QFileInfo(chosen).fileName();

    std::uint32_t total = 0;
    if (CTargetLink::CheckHexFile(m_objectPath, total) != 1) {
        ShowMessageBox(this, Text("Datei kann nicht geöffnet werden"), Text("Fehler"));
        if (m_statusWndOpen != 0) {
            // Deleting the child takes it out of the client area; its open flag clears.
            delete m_statusWnd;
            m_statusWnd = nullptr;
        }
        m_objectPath.clear();
        m_fileOpened = 0;
        m_engine->ForgetProgram();
    } else {
        if (m_statusWndOpen == 0) {
            auto* window = new (std::nothrow) CStatusWnd();
            if (window == nullptr || !window->Create(m_statusWndRect, m_mdiArea)) {
                delete window;
                ShowError(this, link_code::kOutOfMemory);
                return;
            }
            m_statusWndOpen = 1;
            connect(window, &CStatusWnd::Closed, this, [this] { m_statusWndOpen = 0; });
            // The window's requests, answered before its emit returns.
            connect(window, &CStatusWnd::RegistersChanged, this,
                    [this] { SendMessage(WM_REGISTERS_CHANGED); });
            connect(window, &CStatusWnd::PswChanged, this, [this] { SendMessage(WM_PSW_CHANGED); });
            m_statusWnd = window;
        }
        m_pc = kStartPc;
        m_engine->LoadProgram(m_objectPath);
        LoadSessionNames();
        m_statusWnd->SetFileName(displayName.toLower());
        m_statusWnd->SetFileSize(static_cast<std::int32_t>(total));
        m_statusWnd->SetStatusText(Text("Objektdatei geöffnet"));
        m_statusWnd->SetPC(m_pc);
        SourceViews().ProgramOpened();
        if (Simulator() != nullptr) {
            OnWatchCycles();
        }
        RefreshViews();
        m_fileOpened = 1;
        m_downloaded = 0;
    }
    m_engine->ForgetBreakpoints();
    if (m_fileOpened != 0) {
        RestoreSession();
    } else {
        m_sessionKey.clear();
    }
}

bool CMainFrame::ConfirmLoadAddresses() {
    HexFileRanges ranges;
    if (!ranges.Read(m_objectPath) || !ranges.LinkedBelowProgramStart()) {
        return true;
    }
    // The common slip: a program linked at 0000h would land in the data RAM and never run.
    const QString text =
        Text("Die Objektdatei belegt die Adressen ") + QString::fromStdString(ranges.Text(6)) +
        Text(".\n\nProgramme laufen ab 8000h im RAM des Zielsystems. Was unterhalb von 8000h "
             "liegt, landet im Datenspeicher und wird nicht ausgeführt; beim Linken fehlt wohl "
             "die Code-Adresse 8000h.\n\nTrotzdem downloaden?");
    return ShowMessageBox(this, text, Text("Achtung"), BoxIcon::Exclamation, BoxButtons::YesNo) ==
           IDYES;
}

void CMainFrame::OnFileDownload() {
    if (!ConfirmLoadAddresses()) {
        return;
    }
    DownloadWndFactory windows(m_mdiArea);
    const LinkResult r = m_engine->Download(m_objectPath, &windows);
    if (r == link_code::kDownloadCancelled) {
        // A failed download as any other: the flags stay, the board holds part of the file.
        ShowMessageBox(this,
                       Text("Download abgebrochen (Esc).\nNur ein Teil der Objektdatei steht im "
                            "Zielsystem; vor dem Starten erneut downloaden."),
                       Text("Fehler"), BoxIcon::Stop);
        return;
    }
    if (r < 0) {
        ShowError(this, r);
        return;
    }
    m_downloaded = 1;
    m_pc = kStartPc;
    SetStatusLine("Datei downgeladen");
    ShowPc();
    RefreshViews();
    ShowSourceBreakpoints();
    ShowInterruptLevelWarning();
    ReopenWaitingWindows();
    ShowBreakpointNotes();
    for (const SourceBreakpoint& b : m_engine->SourceBreakpoints()) {
        if (!b.m_planted) {
            // Kept grey in the margin; the status bar says why for the first one.
            m_statusBar->showMessage(QString::fromStdString("Breakpoint " + b.m_file + ":" +
                                                            std::to_string(b.m_line) +
                                                            " nicht gesetzt: " + b.m_reason));
            break;
        }
    }
}

void CMainFrame::OnProgramRun() {
    const LinkResult r = m_engine->StartPlain();
    if (r < 0) {
        ShowError(this, r);
        return;
    }
    SetStatusLine("Programm gestartet");
}

void CMainFrame::OnProgramRestart() {
    const LinkResult r = m_engine->Restart();
    if (r < 0) {
        ShowError(this, r);
        return;
    }
    SetStatusLine("Programm läuft");
}

void CMainFrame::OnProgramStop() {
    StopEvent stop;
    const LinkResult r = m_engine->Pause(stop);
    if (r < 0) {
        ShowError(this, r);
        return;
    }
    m_pc = stop.m_pc;
    SetStatusLine(m_engine->StopMetBreakpoint() ? "Programm an Breakpoint angehalten"
                                                : "Programm angehalten");
    ShowPc();
    RefreshViews();
    // The register and SFR windows' reads may show a monitor in its reset state.
    m_engine->NoteReadsAtStop();
    TakeBoardReset();
    if (stop.m_error < 0) {
        ShowError(this, stop.m_error); // a temporary breakpoint could not be lifted
    }
}

void CMainFrame::OnProgramContinue() {
    TakePcFromStatusWnd();
    const LinkResult r = m_engine->Continue(m_pc);
    if (r < 0) {
        ShowError(this, r);
        return;
    }
    SetStatusLine("Programm läuft");
    ShowInterruptLevelWarning();
}

void CMainFrame::OnProgramStep() {
    TakePcFromStatusWnd();
    StopEvent stop;
    const LinkResult r = m_engine->StepInstruction(m_pc, stop);
    if (r < 0) {
        ShowError(this, r);
        return;
    }
    m_pc = stop.m_pc;
    ShowPc();
    SetStatusLine("Single-Step");
    RefreshViews();
    ShowDataHits(stop);
    ShowTimerHint();
}

void CMainFrame::OnProgramBreakpoints() {
    CBreakpointDlg dialog(nullptr);
    // A target whose breakpoints are no patches takes any number of them, anywhere.
    const bool patches = !m_engine->Capabilities().m_unlimitedBreakpoints;
    const std::vector<UserBreakpoint> planted = m_engine->Breakpoints();
    BreakpointAddressList current = EmptyBreakpointAddressList();
    current.resize(std::max(current.size(), planted.size() + 1), kBreakpointListEnd);
    for (std::size_t i = 0; i < planted.size(); ++i) {
        current[i] = planted[i].m_address;
    }
    BreakpointAddressList edited = EmptyBreakpointAddressList();
    dialog.SetLists(&current, &edited);
    dialog.SetRules(patches ? BreakpointListRules{} : kUnlimitedBreakpointRules);
    const CSymbolTable& names = m_engine->Symbols();
    // Only a name as it stands: a blank or a stray character stays an invalid entry.
    dialog.SetNames(
        [&names](std::string_view text) -> std::optional<std::uint16_t> {
            const Symbol* symbol = names.Find(text);
            return symbol ? std::optional<std::uint16_t>(symbol->m_address) : std::nullopt;
        },
        [&names](std::uint16_t address) {
            const Symbol* label = names.CodeLabelAt(address);
            return label ? label->m_name : std::string();
        });
    dialog.SetConditionEditor([this](std::uint16_t address) { OnAddressCondition(address); });
    if (dialog.DoModal() != IDOK) {
        return;
    }
    std::vector<std::uint16_t> addresses;
    for (std::size_t i = 0; i < edited.size() && edited[i] != kBreakpointListEnd; ++i) {
        addresses.push_back(static_cast<std::uint16_t>(edited[i] & 0xFFFF));
    }
    if (const LinkResult r = m_engine->ReplaceBreakpoints(addresses, dialog.TypedNames()); r < 0) {
        ShowError(this, r);
    }
    RefreshDisassembly();
    ShowSourceBreakpoints();
}

void CMainFrame::OnViewRefresh() {
    SetStatusLine("");
    m_engine->NoteStop(StopReason::kPause, m_pc);
    RefreshViews();
    // The notification stays as it was: a program started under debugging may still report.
}

void CMainFrame::OnCommNotify() {
    // The simulator's descriptor also tells of the program's UART output.
    if (m_simViews != nullptr) {
        m_simViews->TakeOutput();
    }
    // A line step that runs through a call goes on inside the engine until it ends.
    const std::optional<StopEvent> stop = m_engine->OnBreakReport();
    ShowBreakpointNotes();
    if (!stop) {
        // The board that ran the program is gone: the engine stands as after a failed
        // command, and the next board takes a download at once.
        if (m_engine->TakeLostBoard()) {
            SetStatusLine("");
            UpdateCommands();
            ShowError(this, link_code::kNoAnswer);
        }
        KeepStepping();
        return;
    }
    TakeStop(*stop);
    // Not a command: nobody else brings the menus and buttons up to date.
    UpdateCommands();
}

void CMainFrame::KeepStepping() {
    if (!m_engine->IsStepping() || m_sliceQueued) {
        return;
    }
    m_sliceQueued = true;
    QTimer::singleShot(0, this, [this] {
        m_sliceQueued = false;
        if (m_engine->IsStepping()) {
            OnCommNotify();
        }
    });
}

void CMainFrame::RefreshViews() {
    if (m_statusWndOpen != 0) {
        const LinkResult r = m_engine->FetchRegisters(m_registers);
        if (r < 0) {
            ShowError(this, r);
        } else {
            m_statusWnd->SetChangedFields(
                ChangedRegisterFields(m_engine->Previous().m_registers, m_registers));
            m_statusWnd->SetRegisters(m_registers);
        }
    }
    RefreshSfrView();
    if (m_sourceViews != nullptr) {
        m_sourceViews->Refresh();
    }
    if (m_memoryViews != nullptr) {
        m_memoryViews->Refresh();
    }
    if (m_simViews != nullptr) {
        m_simViews->Refresh();
    }
    RefreshDisassembly();
}

void CMainFrame::OnRegistersChanged() {
    if (m_statusWndOpen == 0) {
        return;
    }
    m_statusWnd->GetRegisters(m_registers);
    const LinkResult r = m_engine->StoreRegisters(m_registers);
    if (r < 0) {
        ShowError(this, r);
        return;
    }
    RefreshViews();
}

void CMainFrame::OnPswChanged() {
    if (m_statusWndOpen == 0) {
        return;
    }
    TargetRegisters edited;
    m_statusWnd->GetRegisters(edited);
    LinkResult r = m_engine->StoreSfr(kPswAddress, edited.m_psw);
    if (r >= 0) {
        // PSW selects the bank that R0 to R7 show.
        r = m_engine->FetchRegisters(m_registers);
    }
    if (r < 0) {
        ShowError(this, r);
        return;
    }
    RefreshViews();
}

} // namespace zandrel
