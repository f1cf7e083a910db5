/*
 * Runs the board program as a child process, with its output in a pipe and its link in a session
 * directory. Start launches it and waits until it is ready; Stop undoes each part that exists, so
 * it also cleans up after a start that failed halfway. ReadOutput collects the board's text in
 * m_output, where Start looks for the ready line and TakeOutputLines later picks up complete
 * lines.
 */
#include "debug/virtual_board.h"

#include "debug/session_dir.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zandrel {

namespace {
// A loaded machine may take a while to start the board; a board that is not up by then is
// taken as failed.
constexpr auto kStartTimeout = std::chrono::seconds(15);

std::string TempBase() {
    const char* tmp = std::getenv("TMPDIR");
    return tmp && *tmp ? tmp : "/tmp";
}
} // namespace

CVirtualBoard::~CVirtualBoard() {
    Stop();
}

std::string CVirtualBoard::Start(const std::string& boardPath, ChipType chip, int baud,
                                 const std::vector<std::string>& extra) {
    Stop();
    if (::access(boardPath.c_str(), X_OK) != 0) {
        return "Virtuelle Platine nicht gefunden: " + boardPath;
    }
    m_dir = CSessionDir::Create();
    if (m_dir.empty()) {
        return "Kein Verzeichnis für die virtuelle Platine in " + TempBase();
    }
    // The directory is passed without its trailing '/': "/tmp/x/" becomes "/tmp/x".
    std::string pattern = m_dir.substr(0, m_dir.size() - 1);

    std::vector<std::string> args{boardPath,
                                  "--dir",
                                  pattern,
                                  "--port",
                                  "COM1",
                                  "--type",
                                  std::string(Describe(chip).m_name),
                                  "--baud",
                                  std::to_string(baud)};
    args.insert(args.end(), extra.begin(), extra.end());
    // The pointers refer to the strings in args, so args must not change from here until execv.
    // The closing null pointer is how execv finds the end.
    std::vector<char*> argv;
    for (auto& a : args) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);

    // Both pipe ends close themselves at exec. The copies that dup2 makes on 1 and 2 do not carry
    // that flag, so the board keeps just those.
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) {
        Stop();
        return "Virtuelle Platine kann nicht gestartet werden";
    }
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid == 0) {
        // The board must not outlive the adapter, even one that is killed.
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        // If the parent died between fork and prctl, the death signal would never come. A changed
        // parent pid reveals that case.
        if (::getppid() != parent) {
            ::_exit(127);
        }
        const int devNull = ::open("/dev/null", O_RDONLY);
        ::dup2(devNull, 0);
        ::dup2(pipeFds[1], 1);
        ::dup2(pipeFds[1], 2);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(pipeFds[1]);
    // The read end is not yet in m_outputFd, so Stop would not close it and it has to be closed
    // here.
    if (pid < 0) {
        ::close(pipeFds[0]);
        Stop();
        return "Virtuelle Platine kann nicht gestartet werden";
    }
    m_pid = pid;
    // The read end must be non-blocking, because ReadOutput reads until nothing is left and would
    // otherwise hang on a quiet board.
    m_outputFd = pipeFds[0];
    ::fcntl(m_outputFd, F_SETFL, ::fcntl(m_outputFd, F_GETFL) | O_NONBLOCK);

    // The board prints its "COM1 -> /dev/pts/N" line once the link points at its terminal.
    const std::filesystem::path link = m_dir + "COM1";
    const auto deadline = std::chrono::steady_clock::now() + kStartTimeout;
    while (std::chrono::steady_clock::now() < deadline) {
        ReadOutput();
        std::error_code ec;
        if (std::filesystem::is_symlink(link, ec) &&
            m_output.find(" -> /dev/") != std::string::npos) {
            return {};
        }
        if (!IsRunning()) {
            break;
        }
        // Wakes at once when the board prints something, and after 20 ms at the latest to look at
        // the link and the process again.
        pollfd p{m_outputFd, POLLIN, 0};
        ::poll(&p, 1, 20);
    }
    // Picks up what the board printed just before it ended. The text is copied because Stop clears
    // m_output.
    ReadOutput();
    std::string said = m_output;
    while (!said.empty() && (said.back() == '\n' || said.back() == '\r')) {
        said.pop_back();
    }
    Stop();
    return said.empty() ? "Virtuelle Platine startet nicht"
                        : "Virtuelle Platine startet nicht: " + said;
}

void CVirtualBoard::Stop() {
    if (m_pid > 0) {
        ::kill(m_pid, SIGTERM);
        int status = 0;
        bool ended = false;
        // Waits up to 200 times 10 ms, about 2 seconds, for the board to end by itself before
        // SIGKILL.
        for (int i = 0; i < 200 && !ended; ++i) {
            ended = ::waitpid(m_pid, &status, WNOHANG) == m_pid;
            if (!ended) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        }
        if (!ended) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, &status, 0);
        }
        m_pid = -1;
    }
    if (m_outputFd >= 0) {
        ::close(m_outputFd);
        m_outputFd = -1;
    }
    if (!m_dir.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(m_dir, ec);
        m_dir.clear();
    }
    m_output.clear();
}

// Also reaps a board that has ended. m_pid is then -1, so Stop sends no signal to a pid the system
// may have given to another process.
bool CVirtualBoard::IsRunning() {
    if (m_pid <= 0) {
        return false;
    }
    int status = 0;
    if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
        m_pid = -1;
        return false;
    }
    return true;
}

void CVirtualBoard::ReadOutput() {
    if (m_outputFd < 0) {
        return;
    }
    char chunk[4096];
    for (;;) {
        const ssize_t n = ::read(m_outputFd, chunk, sizeof chunk);
        if (n > 0) {
            m_output.append(chunk, static_cast<std::size_t>(n));
            continue;
        }
        // An interrupted read is repeated. End of output, an empty pipe and other errors all
        // finish the loop.
        if (n < 0 && errno == EINTR) {
            continue;
        }
        return;
    }
}

std::vector<std::string> CVirtualBoard::TakeOutputLines() {
    ReadOutput();
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = m_output.find('\n', start)) != std::string::npos;
         start = end + 1) {
        lines.push_back(m_output.substr(start, end - start));
    }
    // An unfinished last line stays for the next call: "ab\ncd" yields "ab" and keeps "cd".
    m_output.erase(0, start);
    return lines;
}

} // namespace zandrel
