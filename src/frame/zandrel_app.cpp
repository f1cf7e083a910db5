#include "frame/zandrel_app.h"

#include "dialoge/about_dlg.h"
#include "files/program_dir.h"
#include "frame/main_frame.h"

#include <QPalette>
#include <QPixmap>
#include <QScreen>
#include <QStyle>
#include <QStyleFactory>

#include "frame/res/zandrel_icon.xpm"

CZandrelApp::CZandrelApp(int& argc, char** argv) : QApplication(argc, argv) {
    setApplicationName(QStringLiteral("zandrel"));
    setApplicationDisplayName(QString());
    // Lets the desktop match the window with the installed menu entry and its icon.
    setDesktopFileName(QStringLiteral("org.zandrel.zandrel"));
}

CZandrelApp::~CZandrelApp() = default;

void CZandrelApp::SetDialogBkColor() {
    QPalette palette = QApplication::palette();
    const QColor grey(192, 192, 192);
    for (const QPalette::ColorGroup group :
         {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::Window, grey);
        palette.setColor(group, QPalette::Button, grey);
    }
    palette.setColor(QPalette::Active, QPalette::WindowText, Qt::black);
    palette.setColor(QPalette::Inactive, QPalette::WindowText, Qt::black);
    palette.setColor(QPalette::Active, QPalette::ButtonText, Qt::black);
    palette.setColor(QPalette::Inactive, QPalette::ButtonText, Qt::black);
    palette.setColor(QPalette::Active, QPalette::Text, Qt::black);
    palette.setColor(QPalette::Inactive, QPalette::Text, Qt::black);
    QApplication::setPalette(palette, "QDialog");
    QApplication::setPalette(palette, "QMessageBox");
}

QIcon CZandrelApp::ProgramIcon() {
    return QIcon(QPixmap(zandrel_icon_xpm));
}

void CZandrelApp::OnAppAbout() {
    CAboutDlg dialog(nullptr);
    dialog.DoModal();
}

void CZandrelApp::SetUpLook() {
    // The classic style draws group boxes, radio buttons and push buttons at the sizes the
    // dialog templates were laid out for.
    if (QStyle* style = QStyleFactory::create(QStringLiteral("Windows"))) {
        QApplication::setStyle(style);
    }
    SetDialogBkColor();
    QApplication::setWindowIcon(ProgramIcon());
}

bool CZandrelApp::InitInstance() {
    SetUpLook();
    const ProgramDirs dirs = ProgramDirsOf(ExecutableDir());
    const std::string& programDir = dirs.m_program;
    m_mainFrame = std::make_unique<CMainFrame>(programDir, dirs.m_config);
    // A generous first size, as the system's default placement of a new main window gives.
    if (const QScreen* screen = m_mainFrame->screen()) {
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
