#pragma once

#include "main/frame_fixture.h"
#include "picked_file.h"

#include <QString>
#include <QStringList>

#include <memory>

namespace zandrel {

class CStatusWnd;
class ModalScript;

inline const QString kAtBreakpoint = QStringLiteral("Programm an Breakpoint angehalten");
inline constexpr int kStopTimeoutMs = 20000;

/// The path of an example program built for the tests.
QString Example(const char* name);

/// The port dialog's next run: notes which buttons are checked, clicks idc, OK.
void ChoosePort(ModalScript& script, int idc, QStringList* checked = nullptr);

/// The main window's tests on the simulator: a fixture per test function (Setup in init,
/// Teardown in cleanup) and the steps every session takes.
class SimFrameBase {
protected:
    void Setup();
    void Teardown();

    /// Starts the main window and moves it onto the simulator through the port dialog.
    CMainFrame& StartOnSimulator();
    /// Opens and downloads an example.
    void OpenAndDownload(const char* name);
    void PlantBreakpoint(const QString& text);
    /// Continues and waits for the stop at a breakpoint.
    void ContinueToBreakpoint();
    CStatusWnd* Status();

    std::unique_ptr<FrameFixture> m_f;
    std::unique_ptr<PickedFile> m_file;
};

} // namespace zandrel
