#include "frame/zandrel_app.h"
#include "logic/info_option.h"
#include "zandrel_version.h"

#include <cstdio>

namespace {
const char kHelp[] =
    "Aufruf: zandrel [OPTION]\n"
    "Debugger für 8051-Mikrocontrollerboards (8031/8051, 8032/8052, 80535) mit dem Monitor im\n"
    "EPROM: prüft Verbindung und RAM, lädt Programme im Intel-HEX-Format, startet, hält an,\n"
    "führt in Einzelschritten aus, setzt Breakpoints und zeigt und ändert Register, SFRs und\n"
    "Speicher. Alles Weitere im Programmfenster.\n"
    "\n"
    "  -h, --help     diese Hilfe anzeigen\n"
    "      --version  Version anzeigen\n"
    "\n"
    "Dazu die Optionen von Qt, etwa -platform offscreen.\n"
    "\n"
    "Die Einstellungen liest zandrel aus zandrel.cfg im Arbeitsverzeichnis und schreibt sie\n"
    "beim Beenden ins Programmverzeichnis; ist das nicht beschreibbar oder ist zandrel als\n"
    "Paket installiert, nach $XDG_CONFIG_HOME/zandrel/ (Vorgabe ~/.config/zandrel/), von wo\n"
    "sie gelesen werden, wenn das Arbeitsverzeichnis keine hat. COM1 bis COM4 sind die\n"
    "Verknüpfungen COM1 bis COM4 im Programmverzeichnis oder in diesem Ordner, sonst\n"
    "/dev/ttyS0 bis /dev/ttyS3.\n";
} // namespace

int main(int argc, char** argv) {
    switch (FindInfoOption(argc, argv)) {
    case InfoOption::kHelp:
        std::fputs(kHelp, stdout);
        return 0;
    case InfoOption::kVersion:
        std::printf("zandrel %s\n", kZandrelVersion);
        return 0;
    case InfoOption::kNone:
        break;
    }
    CZandrelApp app(argc, argv);
    // Qt has taken its own options out; whatever is left is no option of zandrel's.
    if (argc > 1) {
        std::fprintf(stderr, "zandrel: unbekanntes Argument „%s“ (Hilfe mit --help)\n", argv[1]);
        return 2;
    }
    if (!app.InitInstance()) {
        return 1;
    }
    return app.Run();
}
