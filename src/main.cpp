#include "frame/zandrel_app.h"
#include "logic/info_option.h"
#include "zandrel_version.h"

#include <cstdio>
#include <string_view>

namespace zandrel {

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
// Qt's own command-line options, which QApplication takes out of argv; the first group takes a
// value in the next argument (or after '=').
constexpr std::string_view kQtValueOptions[] = {"platform",
                                                "platformpluginpath",
                                                "platformtheme",
                                                "plugin",
                                                "qwindowgeometry",
                                                "geometry",
                                                "qwindowtitle",
                                                "title",
                                                "qwindowicon",
                                                "icon",
                                                "session",
                                                "style",
                                                "stylesheet",
                                                "display",
                                                "name",
                                                "visual",
                                                "ncols",
                                                "cmap",
                                                "qmljsdebugger"};
constexpr std::string_view kQtFlagOptions[] = {"reverse", "testability", "widgetcount",
                                               "nograb",  "dograb",      "sync"};

// The first argument that is neither one of Qt's options nor its value, or nullptr. It is found
// before QApplication starts, which without a display aborts before it gets to the arguments.
const char* FirstUnknownArgument(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        if (arg.size() < 2 || arg[0] != '-') {
            return argv[i];
        }
        arg.remove_prefix(arg.starts_with("--") ? 2 : 1);
        const std::string_view name = arg.substr(0, arg.find('='));
        const bool has_value = name.size() < arg.size();
        bool known = false;
        for (const std::string_view option : kQtValueOptions) {
            if (name == option) {
                if (!has_value && i + 1 == argc) {
                    return argv[i]; // its value is missing
                }
                known = true;
                i += has_value ? 0 : 1;
            }
        }
        for (const std::string_view option : kQtFlagOptions) {
            known = known || (!has_value && name == option);
        }
        if (!known) {
            return argv[i];
        }
    }
    return nullptr;
}

int RefuseArgument(const char* arg) {
    std::fprintf(stderr, "zandrel: unbekanntes Argument „%s“ (Hilfe mit --help)\n", arg);
    return 2;
}
} // namespace

} // namespace zandrel

using namespace zandrel;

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
    if (const char* unknown = FirstUnknownArgument(argc, argv)) {
        return RefuseArgument(unknown);
    }
    CZandrelApp app(argc, argv);
    // Qt has taken its own options out; whatever is left is no option of zandrel's.
    if (argc > 1) {
        return RefuseArgument(argv[1]);
    }
    if (!app.InitInstance()) {
        return 1;
    }
    return app.Run();
}
