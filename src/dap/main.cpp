// zandrel-dap: the Debug Adapter Protocol over standard input and output, or with --port N
// over TCP on 127.0.0.1 (one client, or one after the other with --serve-on).
#include "dap/dap_channel.h"
#include "dap/dap_server.h"
#include "debug/session_dir.h"
#include "files/program_dir.h"
#include "zandrel_version.h"

#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace zandrel {

namespace {
volatile std::sig_atomic_t g_stop = 0;

void OnSignal(int) {
    g_stop = 1;
}

constexpr const char* kHelp =
    "Aufruf: zandrel-dap [--port N]\n"
    "Debug-Adapter (Debug Adapter Protocol) für zandrel: spricht über Standardein- und\n"
    "-ausgabe mit dem Editor, mit --port N über TCP auf 127.0.0.1:N (0 wählt einen freien\n"
    "Port und nennt ihn auf der Fehlerausgabe).\n"
    "\n"
    "  -p, --port=N   auf eine TCP-Verbindung warten statt Standardein- und -ausgabe;\n"
    "                 endet, wenn der Editor die Verbindung trennt\n"
    "      --serve-on mit --port: nach jeder Verbindung auf die nächste warten\n"
    "  -h, --help     diese Hilfe anzeigen\n"
    "      --version  Version anzeigen\n";

// Serves one conversation until the client disconnects or its input ends.
void Serve(int inFd, int outFd) {
    CDapChannel channel(inFd, outFd);
    bool peerGone = false;
    CDapServer server([&](const std::string& body) { peerGone |= !channel.Send(body); },
                      ProgramDir());
    bool open = true;
    while (!g_stop && !server.Finished() && !peerGone) {
        std::vector<pollfd> fds{{inFd, POLLIN, 0}};
        if (server.LinkFd() >= 0) {
            fds.push_back({server.LinkFd(), POLLIN, 0});
        }
        if (server.BoardOutputFd() >= 0) {
            fds.push_back({server.BoardOutputFd(), POLLIN, 0});
        }
        // A short timeout also notices a virtual board that ended; single steps under way
        // go on at once, between the requests.
        if (::poll(fds.data(), fds.size(), server.Stepping() ? 0 : 100) < 0 && errno != EINTR) {
            break;
        }
        if (fds[0].revents != 0) {
            open = channel.ReadAvailable();
        }
        std::string body;
        std::string error;
        for (;;) {
            const CDapChannel::Next next = channel.NextMessage(body, error);
            if (next == CDapChannel::Next::kNone) {
                break;
            }
            if (next == CDapChannel::Next::kBadHeader) {
                server.ReportBadFrame(error);
            } else {
                server.HandleMessage(body);
            }
            if (server.Finished()) {
                break;
            }
        }
        server.Poll();
        if (!open) {
            break;
        }
    }
    server.EndOfInput();
}

int ServeTcp(int port, bool serveOn) {
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listener < 0) {
        std::fprintf(stderr, "zandrel-dap: kein Socket: %s\n", std::strerror(errno));
        return 1;
    }
    const int yes = 1;
    ::setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener, 1) != 0) {
        std::fprintf(stderr, "zandrel-dap: Port %d nicht verfügbar: %s\n", port,
                     std::strerror(errno));
        ::close(listener);
        return 1;
    }
    socklen_t length = sizeof address;
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    std::fprintf(stderr, "zandrel-dap wartet auf 127.0.0.1:%d\n", ntohs(address.sin_port));
    std::fflush(stderr);
    while (!g_stop) {
        pollfd p{listener, POLLIN, 0};
        if (::poll(&p, 1, 200) <= 0) {
            continue;
        }
        const int client = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) {
            continue;
        }
        Serve(client, client);
        ::close(client);
        if (!serveOn) {
            break;
        }
    }
    ::close(listener);
    return 0;
}
} // namespace

} // namespace zandrel

using namespace zandrel;

int main(int argc, char** argv) {
    int port = -1;
    bool serveOn = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        std::string value;
        if (arg == "--serve-on") {
            serveOn = true;
            continue;
        }
        if (arg == "-h" || arg == "--help") {
            std::fputs(kHelp, stdout);
            return 0;
        }
        if (arg == "--version") {
            std::printf("zandrel-dap %s\n", kZandrelVersion);
            return 0;
        }
        if ((arg == "-p" || arg == "--port") && i + 1 < argc) {
            value = argv[++i];
        } else if (arg.starts_with("--port=")) {
            value = arg.substr(7);
        } else {
            std::fprintf(stderr, "zandrel-dap: unbekanntes Argument \"%s\" (Hilfe mit --help)\n",
                         arg.c_str());
            return 2;
        }
        char* end = nullptr;
        const long number = std::strtol(value.c_str(), &end, 10);
        if (value.empty() || *end != '\0' || number < 0 || number > 65535) {
            std::fprintf(stderr, "zandrel-dap: ungültiger Port \"%s\" (0 bis 65535)\n",
                         value.c_str());
            return 2;
        }
        port = static_cast<int>(number);
    }

    std::signal(SIGPIPE, SIG_IGN);
    struct sigaction action {};
    action.sa_handler = OnSignal;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);

    if (serveOn && port < 0) {
        std::fputs("zandrel-dap: --serve-on nur mit --port\n", stderr);
        return 2;
    }
    // Directories of adapters that were killed before they could clean up.
    CSessionDir::RemoveStale();
    if (port >= 0) {
        return ServeTcp(port, serveOn);
    }
    Serve(STDIN_FILENO, STDOUT_FILENO);
    return 0;
}
