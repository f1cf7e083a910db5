#include "install/install_look.h"
#include "install/install_wnd.h"
#include "install/package_medium.h"
#include "zandrel_version.h"

#include <QApplication>
#include <QDir>

#include <cstdio>
#include <cstring>

namespace zandrel {

namespace {
const char kHelp[] =
    "Aufruf: zandrel-install [OPTION]\n"
    "Installation von Zandrel: kopiert zandrel, die SFR-Dateien k8031.sfr, k8032.sfr und\n"
    "k80535.sfr, die Monitor-Images mon5124.hex, mon5148.hex, mon5196.hex, mon535.hex,\n"
    "mon5112.hex, mon5119.hex, mon5157.hex und mon5211.hex und\n"
    "die Hinweise hinweise.wri aus dem Arbeitsverzeichnis (dem Installationsmedium) in ein\n"
    "Zielverzeichnis (Vorgabe ~/zandrel) und legt im Menü die Programmgruppe „Zandrel“ an.\n"
    "Liegt keine dieser Dateien im Arbeitsverzeichnis, kopiert das installierte Paket seine\n"
    "eigenen (/usr/share/zandrel).\n"
    "\n"
    "  -h, --help     diese Hilfe anzeigen\n"
    "      --version  Version anzeigen\n"
    "\n"
    "Dazu die Optionen von Qt, etwa -platform offscreen.\n";
} // namespace

} // namespace zandrel

using namespace zandrel;

int main(int argc, char* argv[]) {
    for (int i = 1; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
        if (std::strcmp(argv[i], "-h") == 0 || std::strcmp(argv[i], "--help") == 0) {
            std::fputs(kHelp, stdout);
            return 0;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("zandrel-install %s\n", kZandrelVersion);
            return 0;
        }
    }
    QApplication app(argc, argv);
    // Qt has taken its own options out; whatever is left is no option of the installer's.
    if (argc > 1) {
        std::fprintf(stderr, "zandrel-install: unbekanntes Argument „%s“ (Hilfe mit --help)\n",
                     argv[1]);
        return 2;
    }
    QApplication::setApplicationName(QStringLiteral("zandrel-install"));
    // No display name: the window system would append it to every caption, and the captions
    // are the installer's own ("Fehler", "Information", "Bestätigen").
    InstallLook::Apply();
    TInstallWnd installWnd;
    // Run from anywhere, the installed package is its own medium.
    QDir::setCurrent(MediumDir(QDir::currentPath(), QCoreApplication::applicationDirPath(),
                               installWnd.FileTable));
    installWnd.show();
    return app.exec();
}
