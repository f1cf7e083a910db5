#include "frame/zandrel_app.h"

#include "dialogs/about_dlg.h"
#include "files/program_dir.h"
#include "frame/main_frame.h"
#include "ui/program_icon.h"

#include <QLibraryInfo>
#include <QPalette>
#include <QPixmap>
#include <QScreen>
#include <QStyle>
#include <QStyleFactory>
#include <QTranslator>

namespace zandrel {

CZandrelApp::CZandrelApp(int& argc, char** argv) : QApplication(argc, argv) {
    setApplicationName(QStringLiteral("zandrel"));
    setApplicationDisplayName(QString());
    // Lets the desktop match the window with the installed menu entry and its icon.
    setDesktopFileName(QStringLiteral("org.zandrel.zandrel"));
}

CZandrelApp::~CZandrelApp() = default;

QPalette CZandrelApp::LightPalette() {
    // Every role in every group: a dark desktop theme leaves nothing of its own behind.
    const QColor grey(192, 192, 192);
    const QColor shade(128, 128, 128);
    QPalette palette;
    for (const QPalette::ColorGroup group :
         {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        const bool disabled = group == QPalette::Disabled;
        const QColor text = disabled ? shade : QColor(Qt::black);
        palette.setColor(group, QPalette::Window, grey);
        palette.setColor(group, QPalette::WindowText, text);
        palette.setColor(group, QPalette::Base, disabled ? grey : QColor(Qt::white));
        palette.setColor(group, QPalette::AlternateBase, QColor(224, 224, 224));
        palette.setColor(group, QPalette::ToolTipBase, QColor(255, 255, 225));
        palette.setColor(group, QPalette::ToolTipText, Qt::black);
        palette.setColor(group, QPalette::PlaceholderText, shade);
        palette.setColor(group, QPalette::Text, text);
        palette.setColor(group, QPalette::Button, grey);
        palette.setColor(group, QPalette::ButtonText, text);
        palette.setColor(group, QPalette::BrightText, Qt::white);
        palette.setColor(group, QPalette::Light, Qt::white);
        palette.setColor(group, QPalette::Midlight, QColor(224, 224, 224));
        palette.setColor(group, QPalette::Mid, QColor(160, 160, 160));
        palette.setColor(group, QPalette::Dark, shade);
        palette.setColor(group, QPalette::Shadow, Qt::black);
        palette.setColor(group, QPalette::Highlight, disabled ? shade : QColor(0, 0, 128));
        palette.setColor(group, QPalette::HighlightedText, Qt::white);
        palette.setColor(group, QPalette::Link, QColor(0, 0, 255));
        palette.setColor(group, QPalette::LinkVisited, QColor(128, 0, 128));
    }
    return palette;
}

void CZandrelApp::SetDialogBkColor() {
    // One palette for the whole program, so edit fields, lists, menus and the toolbar follow
    // the light grey dialogs whatever the desktop's colours.
    QApplication::setPalette(LightPalette());
}

void CZandrelApp::OnAppAbout() {
    CAboutDlg dialog(nullptr);
    dialog.DoModal();
}

bool CZandrelApp::LoadQtTexts() {
    // Qt's own dialogs, menus and prompts in German like the rest; dates and sizes in the
    // system locale's formats, which QLocale follows by itself.
    static QTranslator* translator = nullptr;
    if (translator != nullptr) {
        return true;
    }
    auto* loaded = new QTranslator(QCoreApplication::instance());
    if (!loaded->load(QStringLiteral("qt_de"),
                      QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete loaded;
        return false;
    }
    QCoreApplication::installTranslator(loaded);
    translator = loaded;
    return true;
}

void CZandrelApp::SetUpLook() {
    LoadQtTexts();
    // The classic style draws group boxes, radio buttons and push buttons at the sizes the
    // dialog templates were laid out for.
    if (QStyle* style = QStyleFactory::create(QStringLiteral("Windows"))) {
        QApplication::setStyle(style);
    }
    SetDialogBkColor();
    QApplication::setWindowIcon(zandrel::ProgramIcon());
}

bool CZandrelApp::InitInstance() {
    SetUpLook();
    const ProgramDirs dirs = ProgramDirsOf(ExecutableDir());
    const std::string& programDir = dirs.m_program;
    m_mainFrame = std::make_unique<CMainFrame>(programDir, dirs.m_config);
    // A generous first size, as the system's default placement of a new main window gives.
    const QScreen* screen = m_mainFrame->screen();
    if (!m_mainFrame->RestorePlace() && screen != nullptr) {
        const QSize room = screen->availableGeometry().size() * 3 / 4;
        m_mainFrame->resize(
            room.expandedTo(QSize(640, 480)).boundedTo(screen->availableGeometry().size()));
    }
    m_mainFrame->show();
    m_mainFrame->repaint();
    m_mainFrame->SetProgramDir(programDir);
    return true;
}

int CZandrelApp::Run() {
    const int code = exec();
    m_mainFrame.reset();
    return code;
}

} // namespace zandrel
