// The "&Einstellungen" menu: serial port, object-file extension, controller type.
#include "frame/main_frame.h"

#include "debug/debug_engine.h"
#include "debug/monitor_target.h"

#include "dialogs/extension_dlg.h"
#include "dialogs/port_dlg.h"
#include "dialogs/simulator_dlg.h"
#include "files/history_setting.h"
#include "frame/frame_place.h"
#include "link/target_link.h"
#include "logic/extension_check.h"
#include "ui/command_ids.h"
#include "ui/error_box.h"
#include "ui/message_boxes.h"

#include <QStatusBar>

#include <QGuiApplication>
#include <QScreen>
#include <optional>
#include <string>

namespace zandrel {

void CMainFrame::OnSettingsPort() {
    CPortDlg dialog(nullptr);
    dialog.m_portIndex =
        Simulator() != nullptr ? CPortDlg::kSimulatorIndex : static_cast<std::int16_t>(m_port - 1);
    dialog.m_baudIndex = static_cast<std::int16_t>(m_baudIndex - 1);
    if (dialog.DoModal() != IDOK) {
        return;
    }
    if (dialog.m_portIndex == CPortDlg::kSimulatorIndex) {
        // The rate stays chosen for the next port; the simulator has no line.
        if (dialog.m_baudIndex >= 0) {
            m_baudIndex = static_cast<std::int16_t>(dialog.m_baudIndex + 1);
        }
        UseSimulator(true);
        return;
    }
    if (Simulator() != nullptr) {
        UseSimulator(false);
    }
    // A group left without a checked button gives index -1, which no port or rate accepts.
    const int port = dialog.m_portIndex + 1;
    const int baudIndex = dialog.m_baudIndex + 1;
    if (m_engine->OpenPort(port, baudIndex) == 1) {
        m_port = static_cast<std::int16_t>(port);
        m_baudIndex = static_cast<std::int16_t>(baudIndex);
        return;
    }
    ShowError(this, link_code::kCannotOpenPort);
}

void CMainFrame::OnSettingsExtension() {
    CExtensionDlg dialog(nullptr);
    dialog.m_extension = m_extension;
    if (dialog.DoModal() != IDOK) {
        return;
    }
    std::string upper;
    if (!CheckExtension(dialog.m_extension, upper)) {
        ShowMessageBox(this, QStringLiteral("Ungültige Extension"), QStringLiteral("Fehler"),
                       BoxIcon::Stop);
        return;
    }
    m_extension = upper;
}

void CMainFrame::OnSettingsSimulator() {
    CSimulatorDlg dialog(nullptr);
    dialog.m_historyMb = std::to_string(m_historyMb);
    if (dialog.DoModal() != IDOK) {
        return;
    }
    const std::optional<long> mb = HistoryMbOf(dialog.m_historyMb);
    if (!mb) {
        ShowMessageBox(this,
                       QString::fromStdString("Ungültiger Wert: bitte eine Zahl von 1 bis " +
                                              std::to_string(kMaxHistoryMb) + " MB"),
                       QStringLiteral("Fehler"), BoxIcon::Stop);
        return;
    }
    m_historyMb = *mb;
    // The running machine keeps its history; the next one takes the budget.
    if (Simulator() != nullptr) {
        m_statusBar->showMessage(
            QString::fromUtf8("Gilt für die nächste Maschine des Simulators (neuer Controllertyp "
                              "oder neuer Start)"));
    }
}

void CMainFrame::SetControllerType(ChipType chip) {
    const bool changed = chip != m_chip;
    m_chip = chip;
    m_target->SetChip(m_chip);
    if (changed && Simulator() != nullptr) {
        // The simulated controller is the type: a new machine of it.
        UseSimulator(true);
    }
    ReopenSfrWindow();
}

void CMainFrame::OnType8031() {
    SetControllerType(ChipType::k8051);
}

void CMainFrame::OnType8032() {
    SetControllerType(ChipType::k8052);
}

void CMainFrame::OnType80535() {
    SetControllerType(ChipType::k80535);
}

void CMainFrame::RememberPlace() {
    StoreFramePlace({normalGeometry(), isMaximized()}, m_settings);
}

bool CMainFrame::RestorePlace() {
    const std::optional<FramePlace> place = StoredFramePlace(m_settings);
    if (!place) {
        return false;
    }
    QList<QRect> screens;
    for (const QScreen* screen : QGuiApplication::screens()) {
        screens << screen->availableGeometry();
    }
    if (!ReachableOnScreens(place->m_rect, screens)) {
        return false;
    }
    setGeometry(place->m_rect);
    if (place->m_maximized) {
        setWindowState(windowState() | Qt::WindowMaximized);
    }
    return true;
}

} // namespace zandrel
