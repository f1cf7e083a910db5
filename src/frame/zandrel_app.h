#pragma once

#include <QApplication>
#include <QIcon>
#include <QPalette>

#include <memory>

namespace zandrel {

class CMainFrame;

/// The application: sets up the dialog colours, creates and shows the main window, notes the
/// program directory and runs the message loop.
class CZandrelApp : public QApplication {
    Q_OBJECT

public:
    CZandrelApp(int& argc, char** argv);
    ~CZandrelApp() override;

    /// The start-up before the message loop. Returns false if the main window cannot be made.
    bool InitInstance();

    /// Runs the message loop, then destroys the main window (which saves the settings).
    /// Returns the loop's exit code.
    int Run();

    /// Light grey RGB(192,192,192) with black text for every dialog and message box, and the
    /// same light colours for everything else of the program.
    static void SetDialogBkColor();

    /// That palette: every colour role in every colour group.
    static QPalette LightPalette();

    /// The program's look: the classic widget style, the dialog colours, the program icon.
    static void SetUpLook();

    /// Loads Qt's German texts once. Returns false when they are not installed.
    static bool LoadQtTexts();

    /// Shows the about box, owned by the main window.
    static void OnAppAbout();

private:
    std::unique_ptr<CMainFrame> m_mainFrame;
};

} // namespace zandrel
