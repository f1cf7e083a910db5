#include "s51_process.h"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zandrel {

namespace {

// A scratch file that removes itself; s51 reads its commands from one and writes to another.
class TempFile {
public:
    explicit TempFile(const char* stem) {
        const char* dir = std::getenv("TMPDIR");
        m_path = std::string(dir && *dir ? dir : "/tmp") + "/" + stem + "XXXXXX";
        m_fd = mkstemp(m_path.data());
    }
    ~TempFile() {
        if (m_fd >= 0) {
            close(m_fd);
            unlink(m_path.c_str());
        }
    }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    int fd() const { return m_fd; }
    const std::string& path() const { return m_path; }

private:
    std::string m_path;
    int m_fd = -1;
};

bool WriteAll(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n <= 0) {
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

} // namespace

std::string S51Process::Program() {
    const char* env = std::getenv("S51");
    return env && *env ? env : "/usr/bin/s51";
}

int S51Process::Run(const std::string& cpu, const std::vector<std::string>& commands,
                    const std::vector<std::string>& extraOptions, std::string& output) {
    output.clear();
    TempFile script("s51cmd");
    TempFile result("s51out");
    if (script.fd() < 0 || result.fd() < 0) {
        return -1;
    }
    std::string text;
    for (const std::string& c : commands) {
        text += c;
        text += '\n';
    }
    text += "quit\n";
    if (!WriteAll(script.fd(), text)) {
        return -1;
    }
    std::string program = Program();
    std::vector<std::string> args = {program, "-b", "-q", "-t", cpu};
    args.insert(args.end(), extraOptions.begin(), extraOptions.end());
    args.push_back("-C");
    args.push_back(script.path());
    std::vector<char*> argv;
    for (std::string& a : args) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);

    pid_t pid = fork();
    if (pid < 0) {
        return -1;
    }
    if (pid == 0) {
        int in = open("/dev/null", O_RDONLY);
        if (in >= 0) {
            dup2(in, 0);
        }
        dup2(result.fd(), 1);
        dup2(result.fd(), 2);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return -1;
    }
    FILE* f = std::fopen(result.path().c_str(), "rb");
    if (!f) {
        return -1;
    }
    char buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) {
        output.append(buffer, n);
    }
    std::fclose(f);
    return 0;
}

} // namespace zandrel
