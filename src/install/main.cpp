#include "install/install_wnd.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("zandrel-install"));
    QApplication::setApplicationDisplayName(QStringLiteral("Installation von Zandrel"));
    TInstallWnd installWnd;
    installWnd.show();
    return app.exec();
}
